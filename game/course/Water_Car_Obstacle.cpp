/*
 * Sizes, animates and breaks up an obstacle made of two counter-turning wheels on a pillar. The
 * height is turned into a pillar scale plus one shared offset for the wheel root and the circle
 * collider, so the hit area stays on the wheels. Once On_Hit is set the wheels stop turning and
 * the parts are left to physics.
 */
#include "game/course/Water_Car_Obstacle.h"

#include <cmath>

#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Log.h"

void Water_Car_Obstacle::Set_Obstacle_Height(float H) {
    if (!std::isfinite(H)) {
        fw::Log::Error("Water_Car_Obstacle: height is not a number; " + Owner().Name() + " keeps its size");
        return;
    }
    float r = Water_rool_size;
    auto* circle = dynamic_cast<fw::CircleCollider2D*>(colide.Get());
    if (colide && !circle) fw::Log::Error("Water_Car_Obstacle: the collider of " + Owner().Name() + " is not a circle");
    if (H <= r) {
        // Too low for a pillar: the wheels sit at the base.
        if (circle) circle->SetOffset({0, 0});
        if (Pillr) {
            Pillr->GetTransform().SetLocalScale({0, 0, 0});
            Pillr->GetTransform().SetLocalPosition({0, 0, 0});
        }
        if (root) root->SetLocalPosition({0, 0, 0});
    } else {
        // With H = 5 and the default size 1.9, the wheels and collider sit at 2.8 while the pillar
        // spans 3.1, so its tip reaches 0.3 past the wheels' centre. A picture 2 units tall is
        // then scaled by 1.55 and centred at 1.55.
        float top = H - r - 0.3f;
        if (circle) circle->SetOffset({0, top});
        if (Pillr) {
            float drawn = Pillr->SpriteSize().y;
            // A pillar without a picture counts as one unit tall.
            float s = fw::Clamp((H - r) / (drawn > 0 ? drawn : 1.0f), 0.3f, 99.0f);
            Pillr->GetTransform().SetLocalScale({1, s, 1});
            Pillr->GetTransform().SetLocalPosition({0, (H - r) / 2, 0});
        }
        if (root) root->SetLocalPosition({0, top, 0});
    }
}

void Water_Car_Obstacle::Take_Course_Draws(fw::RandomStream& course) {
    // The draw comes before the null test, so the course stream advances by the same amount
    // whether or not the second wheel exists. Swapping the two would shift every later draw.
    if (course.Index(2) == 0 && Secend_Water_Car) {
        fw::Vec3 p = Secend_Water_Car->LocalPosition();
        Secend_Water_Car->SetLocalPosition({-p.x, p.y, 0});
    }
}

void Water_Car_Obstacle::OnFrame() {
    ObstacleController::OnFrame();
    if (Recycled() || On_Hit) return;
    float dt = GetWorld().FrameTime();
    if (Main_Water_Car) Main_Water_Car->RotateZ(30 * dt);
    if (Secend_Water_Car) Secend_Water_Car->RotateZ(-40 * dt);
}

void Water_Car_Obstacle::Hit_Obstacle(fw::Vec3 point) {
    // A second hit must not add another body and impulse to the same parts.
    if (On_Hit) return;
    On_Hit = true;
    fw::Log::Info("Hit_Obstacle");
    ObstacleController::Hit_Obstacle(point);
    // The loose parts fly away from the smashing body, harder the farther they are from it.
    fw::Transform* parts[] = {Secend_Water_Car.Get(), Pillr ? &Pillr->GetTransform() : nullptr, centent_menue.Get()};
    for (fw::Transform* part : parts) {
        if (!part) continue;
        fw::RigidBody2D& body = part->Owner().AddComponent<fw::RigidBody2D>();
        body.AddImpulse((part->Position() - point).XY());
    }
}
