// The pilot's eye: looks at the obstacles ahead and foresees them over the planning steps (hammers mid-swing,
// crushers closing), as blocked height cells of a sight.
#pragma once

#include <array>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Math.h"
#include "game/course/ObstacleManager.h"
#include "game/course/Obstacle_Close.h"
#include "game/course/hummer_rotate.h"
#include "game/run/Game_Manager.h"
#include "pilot/Sight.h"

namespace pilot {

class Lookout {
  public:
    // Fills `s` for the bird at `bird`, flying on at `speed`, `lead` seconds from now. `visible`: only what lies in
    // this rectangle (the camera's view) is seen; otherwise everything is known.
    void Look(fw::World& w, Sight& s, fw::Vec3 bird, float speed, float radius, float lead, const fw::Rect* visible);

  private:
    struct Span {
        float y0, y1;
    };

    // The obstacles of the course, gathered again only when the generator has placed more.
    struct Known {
        fw::Ref<fw::Collider2D> collider;
        fw::Ref<hummer_rotate> hammer;  // set on a hammer's head
    };
    void Refresh(fw::World& w);

    bool Seen(const fw::Rect& r) const { return !visible_ || r.Overlaps(*visible_); }

    // How far the arm will have turned (degrees) `ahead` seconds from now.
    static float HammerTurn(fw::World& w, const hummer_rotate& h, float ahead);
    void AddHammer(fw::World& w, const hummer_rotate& h, const fw::Collider2D& head);
    // The crusher's pistons close every 3 s once it has seen the bird come near, each motion eased by its curve.
    void AddCrusher(const Obstacle_Close& c);

    std::array<std::vector<Span>, kMoments> spans_;
    std::vector<Known> known_;
    std::vector<fw::Ref<Obstacle_Close>> crushers_;
    fw::Ref<ObstacleManager> manager_;
    size_t placed_ = 0;
    Sight* sight_ = nullptr;
    const fw::Rect* visible_ = nullptr;
    float reach_ = 0, pad_ = 0.5f;
};

// Where the way runs: the corridor's middle, and the car's seat at the end of the course.
float CorridorMiddle(const Game_Manager& g, float x);

// What a person aims for who sees only the screen: the middle of the widest gap between the obstacles in view,
// the car once it is in sight, and the middle of the sky where nothing stands.
void AimBySight(Sight& s, const fw::Rect& view, const fw::Collider2D* car);

}  // namespace pilot
