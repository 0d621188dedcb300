// What the pilot knows of the way ahead, cell by cell: the planning steps and the height cells it plans in, and
// the sight of one moment (the obstacles' heights foreseen over the steps, the heights it aims for).
#pragma once

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace pilot {

constexpr float kStep = 0.08f;  // one planning step: four physics steps
constexpr float kSub = fw::World::kFixedStep;
constexpr int kSteps = 30;  // 2.4 s ahead
constexpr int kSoonSteps = 12;
constexpr float kLow = -7.0f, kCell = 0.1f;
constexpr int kCells = 140;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = -fw::PhysicsWorld::kGravity;  // the world's pull, downwards
// The bird is lost beyond 7: plans keep its centre within 6.3 of the middle.
constexpr int kScreenLowCell = int((-6.3f - kLow) / kCell), kScreenHighCell = int((6.3f - kLow) / kCell);
// Room left between the bird's collider and an obstacle's.
constexpr float kClearance = 0.14f;

// The height cell of y: -1 below the cells, kCells above them (clamped as a float, so that no height is too far
// for an int).
inline int RawCell(float y) {
    float c = (y - kLow) * (1 / kCell);
    return c != c ? -1 : int(std::clamp(c, -1.0f, float(kCells)));
}

inline int CellOf(float y) {
    return std::clamp(RawCell(y), 0, kCells - 1);
}

constexpr int kMoments = 2 * kSteps + 1;  // every step and the middle of every step

// The heights that obstacles will take at each planning step and half step, foreseen at one moment: moment m lies
// `lead` + m × kStep / 2 seconds after it, when the bird has flown on to `BirdX(m)`.
struct Sight {
    double at = 0;
    float lead = 0;
    float birdX = 0, speed = 5;
    bool blocked[kMoments][kCells];
    bool near[kSteps + 1][kCells];  // free, but within two cells of an obstacle, at each step
    float aim[kSteps + 1];
    // What the pilot saw of itself then, and how far ahead the screen showed.
    float y = 0, vy = 0;
    float seenTo = 1e9f;
    float BirdX(int m) const { return birdX + speed * (lead + 0.5f * kStep * float(m)); }
    float StepX(int k) const { return BirdX(2 * k); }
};

}  // namespace pilot
