// Shatters an obstacle's picture on its first smash: scores, cuts every piece under this object several times
// along lines through this object's position, then throws the pieces away from the smashing body.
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

    // hit_point: the world position of the body that smashed the obstacle. Only the first call does anything.
    void Hit_Action(fw::Vec3 hit_point);
    // Takes the pieces' colliders away, and a frame later gives each a body and a push away from `point`.
    fw::Routine Add_Velocity(fw::Vec3 point);

  private:
    void Collect_Slices();
    // Pieces, triangles and pieces without area, over `slices`.
    void Count(int& pieces, int& triangles, int* empty) const;
};
