// The pilot's planning from sights drawn by hand: tables of blocked height cells over the steps ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pilot/Planner.h"

using pilot::kCells;
using pilot::kFrame;
using pilot::kMoments;
using pilot::kStep;
using pilot::Plan;
using pilot::Planner;
using pilot::Sight;

namespace {

// The feathered bird as the game tunes it: a flap sets a climb of 3.7 (its rise force on a mass of 1) and it
// falls by the world's pull.
constexpr float kRise = 3.7f, kGravity = 9.81f;

// Height cells blocked from `y0` to `y1` over the steps `from` to `to` (and the half steps between them).
struct Wall {
    int from, to;
    float y0, y1;
};

std::unique_ptr<Sight> Draw(const std::vector<Wall>& walls) {
    auto s = std::make_unique<Sight>();
    s->birdX = 20.3f;
    s->speed = 5;
    s->lead = kFrame;
    for (auto& row : s->blocked) std::fill(std::begin(row), std::end(row), false);
    for (auto& row : s->near) std::fill(std::begin(row), std::end(row), false);
    std::fill(std::begin(s->aim), std::end(s->aim), 0.35f);
    for (const Wall& w : walls)
        for (int m = std::max(0, 2 * w.from - 1); m <= std::min(kMoments - 1, 2 * w.to + 1); ++m)
            for (int j = pilot::CellOf(w.y0); j <= pilot::CellOf(w.y1); ++j) s->blocked[m][j] = true;
    return s;
}

// The heights the bird passes by these flaps, at every half step.
std::vector<float> Path(float y, float vy, const std::vector<float>& flaps) {
    std::vector<float> out;
    size_t next = 0;
    float t0 = 0;
    for (int m = 1; m < kMoments; ++m) {
        float t = 0.5f * kStep * float(m);
        while (next < flaps.size() && flaps[next] <= t) {
            float d = flaps[next] - t0;
            y += vy * d - 0.5f * kGravity * d * d;
            vy = kRise;
            t0 = flaps[next++];
        }
        float d = t - t0;
        out.push_back(y + vy * d - 0.5f * kGravity * d * d);
    }
    return out;
}

}  // namespace

TEST(Planner, FindsTheWayPastWhatBlocksItOrSaysHowSoonItIsBlocked) {
    struct Case {
        const char* what;
        std::vector<Wall> walls;
        float y, vy;
        int firstFlapFrame;
        bool blocked, soon;
    };
    const Case cases[] = {
        {"open sky", {}, 0.35f, -1.2f, 0, false, false},
        {"a pillar up to 1.2 from 0.8 s to 1.04 s", {{10, 13, -7, 1.2f}}, 0.35f, -0.6f, 0, false, false},
        {"a pillar down to -0.8 from 0.72 s", {{9, 12, -0.8f, 7}}, 0.35f, 0.4f, 0, false, false},
        {"a pillar down to -0.8 from 0.48 s, too soon to fall under", {{6, 9, -0.8f, 7}}, 0.35f, 0.4f, 0, true, true},
        {"a gap from -1.5 to 0.6 between two pillars",
         {{12, 16, -7, -1.5f}, {12, 16, 0.6f, 7}},
         2.1f,
         0.9f,
         0,
         false,
         false},
        {"a gap that moves up from pillar to pillar",
         {{5, 7, -7, -2.3f}, {5, 7, 0.1f, 7}, {14, 16, -7, 0.75f}, {14, 16, 3.1f, 7}},
         -0.4f,
         -0.2f,
         0,
         false,
         false},
        {"a wall across every height at 0.64 s", {{8, 8, -7, 7}}, 0.35f, 0, 0, true, true},
        {"a wall across every height at 1.84 s", {{23, 23, -7, 7}}, 0.35f, 0, 0, true, false},
        {"falling out of the screen with no flap allowed yet", {}, -5.75f, -3.4f, 99, true, true},
        {"falling toward the screen's edge with a flap allowed", {}, -5.75f, -3.4f, 0, false, false},
    };
    auto planner = std::make_unique<Planner>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Draw(c.walls);
        Plan plan = planner->Make(*s, c.y, c.vy, kRise, kGravity, c.firstFlapFrame);
        EXPECT_EQ(plan.blocked, c.blocked);
        EXPECT_EQ(plan.blockedSoon, c.soon);
        if (c.blocked) continue;
        // The way it found is clear as the sight foresees it, keeps inside the screen, and starts with a flap at
        // a frame of the window or none.
        EXPECT_FALSE(Planner::Blocked(*s, c.y, c.vy, kRise, kGravity, plan.flaps));
        for (float y : Path(c.y, c.vy, plan.flaps)) {
            EXPECT_GT(y, -6.3f);
            EXPECT_LT(y, 6.3f);
        }
        EXPECT_LT(plan.flapFrame, Planner::kWindowFrames);
        if (plan.flapFrame >= 0) {
            ASSERT_FALSE(plan.flaps.empty());
            EXPECT_FLOAT_EQ(plan.flaps[0], float(plan.flapFrame) * kFrame);
        }
        // Flaps at least two steps apart after the window.
        for (size_t i = 2; i < plan.flaps.size(); ++i) EXPECT_GE(plan.flaps[i] - plan.flaps[i - 1], 2 * kStep - 1e-4f);
    }
}

TEST(Planner, InTheOpenItStaysNearTheHeightItAimsFor) {
    auto planner = std::make_unique<Planner>();
    auto s = Draw({});
    Plan plan = planner->Make(*s, -1.65f, -2.1f, kRise, kGravity, 0);
    ASSERT_FALSE(plan.blocked);
    std::vector<float> path = Path(-1.65f, -2.1f, plan.flaps);
    // After the first second it has climbed back and keeps within a flap's height of 0.35.
    for (size_t m = 25; m < path.size(); ++m) EXPECT_NEAR(path[m], 0.35f, 0.75f) << "half step " << m;
}

TEST(Planner, ASightOfNoNumbersPlansNothing) {
    auto planner = std::make_unique<Planner>();
    auto s = Draw({});
    for (float y : {std::nanf(""), INFINITY}) {
        Plan plan = planner->Make(*s, y, 0, kRise, kGravity, 0);
        EXPECT_EQ(plan.flapFrame, -1);
        EXPECT_TRUE(plan.flaps.empty());
    }
}

TEST(Planner, ALanternCarriesTheBirdLevelUntilItLetsGo) {
    auto planner = std::make_unique<Planner>();
    // A slot from 0 to 0.75 for a second: lower than a flap climbs (0.7) plus the fall before it, so only level
    // flight passes.
    auto s = Draw({{4, 14, -7, 0.0f}, {4, 14, 0.75f, 7}});
    Plan carried = planner->Make(*s, 0.35f, 0, kRise, kGravity, 0, true, 1.2f);
    EXPECT_FALSE(carried.blocked);
    Plan flown = planner->Make(*s, 0.35f, 0, kRise, kGravity, 0);
    EXPECT_TRUE(flown.blockedSoon);
}

namespace {

// Two walls with a gap each, the second far below the first: a way with several flaps, and many ways to weigh.
std::unique_ptr<Sight> TwoGaps() {
    return Draw({{8, 10, -7, 0.45f}, {8, 10, 1.65f, 7}, {20, 22, -7, -1.85f}, {20, 22, -0.55f, 7}});
}

constexpr float kY = -0.43f, kVy = -1.7f;

void ExpectSame(const Plan& a, const Plan& b) {
    EXPECT_EQ(a.flapFrame, b.flapFrame);
    EXPECT_EQ(a.blocked, b.blocked);
    EXPECT_EQ(a.blockedSoon, b.blockedSoon);
    EXPECT_EQ(a.flaps, b.flaps);
}

// The steps after the window at which a plan flaps, as WayCost takes them.
uint32_t StepsOf(const Plan& p) {
    uint32_t steps = 0;
    for (size_t i = p.flapFrame >= 0 ? 1 : 0; i < p.flaps.size(); ++i)
        steps |= 1u << (int(std::lround(p.flaps[i] / kStep)) + 1);
    return steps;
}

}  // namespace

TEST(Planner, APlanMadeAShareAtATimeIsThePlanMadeAtOnce) {
    auto s = TwoGaps();
    auto whole = std::make_unique<Planner>(), shared = std::make_unique<Planner>();
    for (int first : {0, 4}) {
        Plan once = whole->Make(*s, kY, kVy, kRise, kGravity, first);
        ASSERT_FALSE(once.blocked);
        for (int budget : {1, 37, 509}) {
            SCOPED_TRACE(testing::Message() << "first flap frame " << first << ", budget " << budget);
            shared->Begin(*s, kY, kVy, kRise, kGravity, first);
            int calls = 1;
            while (!shared->Advance(budget)) ++calls;
            EXPECT_GT(calls, budget == 1 ? pilot::kSteps : 1) << "the plan came in one share";
            ExpectSame(shared->Result(), once);
        }
    }
}

TEST(Planner, ABoundFromAnyWayKeepsThePlanAndOneThatLosesEveryWayIsDropped) {
    auto s = TwoGaps();
    auto planner = std::make_unique<Planner>();
    Plan free = planner->Make(*s, kY, kVy, kRise, kGravity, 0);
    const int freeWays = planner->Followed();
    planner->Begin(*s, kY, kVy, kRise, kGravity, 0);
    const float best = planner->WayCost(free.flapFrame, StepsOf(free)), straight = planner->WayCost(-1, 0);
    ASSERT_LT(best, straight) << "flying straight meets the first wall";
    struct Case {
        const char* what;
        float bound;
    } cases[] = {{"the best way's own cost", best}, {"a way that hits", straight}, {"below every way", 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        planner->Begin(*s, kY, kVy, kRise, kGravity, 0);
        planner->Bound(c.bound);
        planner->Advance(1 << 30);
        ExpectSame(planner->Result(), free);
        if (c.bound == best) {
            EXPECT_LT(planner->Followed(), freeWays) << "the bound cut no way";
        }
    }
}
