// The dump's sections of the day's course, ghosts and challenges: the ghost flown against, and what the menu, the
// end panel and every share said of challenges.
#include <cmath>

#include "dump/Dump.h"
#include "engine/input/Device.h"
#include "engine/platform/StateDump.h"
#include "game/run/Ghost_Run.h"
#include "game/ui/Course_Panels.h"

namespace dump {

void RegisterCourseSections() {
    using json = nlohmann::ordered_json;
    fw::StateDump::Register("ghost", [](const fw::World&) -> json {
        auto* ghost = Ghost_Run::Instance.Get();
        if (!ghost || !ghost->Rival()) return nullptr;
        fw::Vec2 at = ghost->Position();
        // The path flown, sample by sample: another build that read the same text flies the same one.
        json path = json::array();
        for (fw::Vec2 p : ghost->Rival()->ghost.points) path.push_back(json{p.x, p.y});
        return json{{"shown", ghost->Shown()},
                    {"x", at.x},
                    {"y", at.y},
                    {"t", ghost->Seconds()},
                    {"ahead", ghost->Gap() >= 0},
                    {"by", std::fabs(ghost->Gap())},
                    {"from", ghost->From_Friend() ? "friend" : "own best"},
                    {"score", ghost->Rival()->score},
                    {"samples", ghost->Rival()->ghost.points.size()},
                    // The run flown against, written again: the same text on every build that read it alike.
                    {"rival_text", Write_Challenge(*ghost->Rival())},
                    {"path", path}};
    });
    fw::StateDump::Register("challenge", [](const fw::World& w) -> json {
        json shared = json::array();
        for (const fw::Device::Shared& s : fw::Device::Shares())
            shared.push_back(
                json{{"time", s.time}, {"text", s.text}, {"fragment", s.fragment}, {"offered", s.offered}});
        auto& world = const_cast<fw::World&>(w);
        auto* panel = world.FindObjectOfType<Challenge_Panel>();
        auto* entry = world.FindObjectOfType<Daily_Entry>();
        std::string notice = entry && entry->Text_Notice && entry->Text_Notice->Owner().ActiveSelf()
                                 ? entry->Text_Notice->GetText()
                                 : "";
        std::string run = Run_Challenge_Text();
        if (!panel && shared.empty() && notice.empty() && run.empty()) return nullptr;
        return json{{"notice", notice},
                    {"run_text", run},
                    {"filled", panel && panel->Filled()},
                    {"result", panel ? panel->Result() : ""},
                    {"day_best", panel && panel->Day_Best()},
                    {"text", panel ? panel->Run_Text() : ""},
                    {"shared", shared}};
    });
}

}  // namespace dump
