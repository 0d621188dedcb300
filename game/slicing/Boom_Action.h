// Shatters an obstacle's picture on its first smash: scores, cuts every piece under this object several times,
// then throws the pieces out from the smashing body as darkened, spinning shards that fade away.
#pragma once

#include <vector>

#include "engine/scene/World.h"
#include "game/slicing/SliceObject.h"

// What a shatter made of the picture.
struct Shatter_Report {
    int pieces_before = 0;
    int pieces_after = 0;
    int triangles_before = 0;
    int triangles_after = 0;
    int empty_pieces = 0;  // pieces left without any area to draw
};

class Boom_Action : public fw::Behaviour {
    FW_COMPONENT(Boom_Action)
    Boom_Action() = default;

    std::vector<fw::Ref<SliceObject>> slices;
    int Slice_count = 3;  // cutting passes
    bool onhit = false;
    Shatter_Report report;  // of the shatter, once it has happened

    // Shards are darker than the standing obstacle, so nothing broken reads as something still to dodge.
    fw::Color Debris_Tint{0.62f, 0.58f, 0.55f, 1};
    float Push_Speed = 7;      // the least speed, units a second, at which a shard leaves the smashing body
    float Lift_Speed = 4;      // added straight up or down, away from the body's height: shards leave its path
    float Fade_After = 0.25f;  // seconds of flight at full strength, then
    float Fade_Time = 0.5f;    // seconds of fading out

    // hit_point: the world position of the body that smashed the obstacle. Only the first call does anything.
    void Hit_Action(fw::Vec3 hit_point);
    // Takes the pieces' colliders away, a frame later throws each out from `point` (with the smashing body's own
    // speed), spins it and fades it out; a shard that would cover the smashing body crumbles at once.
    fw::Routine Add_Velocity(fw::Vec3 point);

    // The world box the smashing body's pictures cover, grown by `margin`; false when nothing smashed it that is
    // known (no followed body).
    bool Hitter_Box(fw::Rect& box, float margin) const;

  private:
    void Collect_Slices();
    // Pieces, triangles and pieces without area, over `slices`.
    void Count(int& pieces, int& triangles, int* empty) const;
    // Hides every shard whose picture overlaps the smashing body.
    void Crumble_Under_Hitter();
    fw::Ref<fw::Transform> hitter_;
};
