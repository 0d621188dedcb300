// The ghost on the real course: a run's path, flown again by another pilot on the same day's course.
#include <gtest/gtest.h>

#include <map>

#include "Game.h"
#include "pilot/Autopilot.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Ghost_Run.h"
#include "game/run/Run_Course.h"
#include "game/ui/Course_Panels.h"

namespace {

constexpr Course_Date kDay{2026, 12, 31};

struct Course {
    explicit Course(Course_Plan plan) {
        Run_Course::Reset();
        Run_Course::Plan(std::move(plan));
        seed = Run_Course::Begin_Run(0);
    }
    ~Course() { Run_Course::Reset(); }
    uint64_t seed;
};

}  // namespace

TEST(Ghost, AGhostFliesWhereItsRunFlewWhenTheCourseIsFlownAgainWithOtherInput) {
    // The pilot's run: where the bird was at each tenth of a second after the handover, as the dump would say.
    std::map<long long, fw::Vec2> flown;
    std::string text;
    {
        Course day(Course_Plan::Day(kDay));
        ct::Game a("Test_Game", true, day.seed);
        for (int i = 0; i < 4200 && !(Game_Manager::Instance && Game_Manager::Instance->Over()); ++i) {
            a.Frames(1);
            Ghost_Run& g = *Ghost_Run::Instance;
            if (g.Steps() > 0 && g.Steps() % 5 == 0)
                flown[g.Steps()] = Game_Manager::Instance->Player->GetTransform().Position().XY();
        }
        ASSERT_GT(flown.size(), 300u) << "the pilot flew for at least 30 s";
        text = Write_Challenge(Ghost_Run::Instance->This_Run(Game_Manager::Instance->Cur_Scroe));
    }
    Challenge_Read read = Read_Challenge(text);
    ASSERT_TRUE(read.challenge) << read.error;

    // The human-like pilot on the same course, against that ghost: it hands over and flaps at other moments.
    Course rival(Course_Plan::Friend(*read.challenge));
    ct::Game b("Test_Game", false, rival.seed);
    pilot::EnableAutopilot(b.world, {true, 77});
    size_t compared = 0;
    float apart = 0;
    for (int i = 0; i < 4200 && !(Game_Manager::Instance && Game_Manager::Instance->Over()); ++i) {
        b.Frames(1);
        Ghost_Run& g = *Ghost_Run::Instance;
        auto it = flown.find(g.Steps());
        if (it == flown.end() || !g.Shown()) continue;
        fw::Vec2 at = g.Position();
        EXPECT_NEAR(at.x, it->second.x, 0.01f) << "step " << g.Steps();
        EXPECT_NEAR(at.y, it->second.y, 0.01f) << "step " << g.Steps();
        fw::Vec2 bird = Game_Manager::Instance->Player->GetTransform().Position().XY();
        apart = std::max(apart, std::fabs(bird.y - at.y));
        ++compared;
    }
    EXPECT_GT(compared, 100u);
    EXPECT_GT(apart, 0.5f) << "the second flight went its own way";
}
