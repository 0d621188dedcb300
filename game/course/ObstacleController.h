// The obstacles of the course. The plain obstacle is a pillar stretched to the height the generator gives;
// every kind removes itself once it is far enough behind the bird, and shatters with a sound when smashed.
#pragma once

#include "engine/physics/Collider2D.h"
#include "engine/scene/Random.h"
#include "engine/scene/World.h"

class Boom_Action;

class ObstacleController : public fw::Behaviour {
    FW_COMPONENT(ObstacleController)
    ObstacleController() = default;

    float Height = 1;
    float Width = 1;
    float recycleOffset = 20;
    fw::Ref<fw::Transform> player;
    fw::Ref<Boom_Action> boom;
    // A box collider on the plain obstacle, a circle collider on the water wheel.
    fw::Ref<fw::Collider2D> colide;
    fw::Ref<fw::Transform> model;

    // The start step: takes the bird's transform, and an obstacle that the generator did not place makes its
    // own draws from the shared generator. Overrides run this first.
    void OnFirstFrame() override;
    // Called by the generator as it places the obstacle: what of it is left to chance comes from the course.
    void Place_On_Course(fw::RandomStream& course);
    // Smashed by a body at world position `point`: no further contacts, the picture shatters, a sound plays.
    virtual void Hit_Obstacle(fw::Vec3 point);
    // Stretches the obstacle to `height`, standing on its own origin and growing along its local +y.
    virtual void Set_Obstacle_Height(float height);
    // The frame step: recycling behind the bird. Overrides run this first.
    void OnFrame() override;
    // Which kind of obstacle this is part of, as the state dump names it.
    virtual const char* Kind() const { return "pillar"; }
    // The whole obstacle a part belongs to: the outermost obstacle behaviour at or above it (a hammer's post
    // belongs to the hammer, a crusher's half to the crusher); null for a part of no obstacle.
    static ObstacleController* Whole_Of(const fw::Transform& part);

  protected:
    // What the kind leaves to chance (a swing's speed, where the jaws meet, which side a wheel turns on).
    virtual void Take_Course_Draws(fw::RandomStream& /*course*/) {}

    // True once this object has been handed to destruction (by recycling or otherwise).
    bool Recycled() const { return Owner().PendingDestroy(); }

  private:
    bool drawn_ = false;
};
