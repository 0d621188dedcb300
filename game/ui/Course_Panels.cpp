/*
 * Connects the saved scores and the planned course to the screens: the way into the day's course,
 * the board of top runs, and the result line with its share button after a run. The entry and the
 * board read the save, while the challenge panel writes to it, once, when the end panel reports
 * its end. That panel scores, ranks and shares one and the same shown figure, so these cannot
 * disagree.
 */
#include "game/ui/Course_Panels.h"

#include "engine/input/Device.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/audio/Audio_Manager.h"
#include "game/run/Daily_Course.h"
#include "game/run/Game_Manager.h"
#include "game/run/Ghost_Run.h"
#include "game/run/Run_Course.h"
#include "game/run/Temp_Data.h"
#include "game/ui/EndPanel.h"
#include "game/ui/Texts.h"
#include "game/ui/UImanager.h"

namespace {

// An index outside 0 to 2, such as -1 for no launcher, gives an empty name.
std::string Launcher_Name(int launcher) {
    return launcher >= 0 && launcher < 3 ? std::string(Texts::Get("Launcher_" + std::to_string(launcher))) : "";
}

std::string Score_Text(float s) {
    return fw::FormatFloat(s);
}

// Unpacks a date held as one number: 20250314 gives 2025, 3 and 14. The first five characters of
// its text are then cut off.
std::string Short_Date(int date) {
    Course_Date d{date / 10000, date / 100 % 100, date % 100};
    return d.Text().substr(5);
}

}  // namespace

// The stored daily list counts only while its date is today's, so yesterday's scores are ignored.
// The front entry is taken as the best, which relies on the list being kept best first.
std::optional<float> Daily_Entry::Best() {
    auto* save = Temp_Data::Instance.Get();
    if (save && save->daily_date == Local_Today().Number() && !save->daily_top.empty())
        return save->daily_top.front().score;
    return std::nullopt;
}

void Daily_Entry::OnFirstFrame() {
    if (Text_今日最佳) {
        std::optional<float> best = Best();
        if (best) Localize(*Text_今日最佳, "Text_今日最佳", {Score_Text(*best)});
        Text_今日最佳->Owner().SetActive(best.has_value());
    }
    if (Text_Notice) {
        std::string notice = Run_Course::Take_Notice();
        if (!notice.empty()) Localize(*Text_Notice, notice);
        Text_Notice->Owner().SetActive(!notice.empty());
    }
    if (!Button_今日航线) return;
    fw::World* w = &GetWorld();
    Button_今日航线->onClick.AddListener([w] {
        PlayEffect(Audio_Type::UI, "UI-按钮通用");
        // The plan is set before the scene loads, so it is in place for the new scene. The date is
        // read at the click, so a screen left open past midnight starts the new day's course.
        Run_Course::Plan(Course_Plan::Day(Local_Today()));
        w->LoadScene("Test_Game");
    });
}

void Top_Board::OnFirstFrame() {
    if (Board) Board->SetActive(false);
    // The listeners hold a reference they test before use, since a click could otherwise reach a
    // board that is gone.
    fw::Ref<Top_Board> self = this;
    if (Button_Open)
        Button_Open->onClick.AddListener([self] {
            if (!self || !self->Board) return;
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            self->Fill();
            self->Board->SetActive(true);
        });
    if (Button_Close)
        Button_Close->onClick.AddListener([self] {
            if (!self || !self->Board) return;
            PlayEffect(Audio_Type::UI, "UI-按钮通用");
            self->Board->SetActive(false);
        });
}

// Refills an open board when the texts' generation changes, because its names were fetched as
// finished strings. A closed board is filled on opening.
void Top_Board::OnFrame() {
    if (Board && Board->ActiveSelf() && shown_ != Texts::Generation()) Fill();
}

void Top_Board::Fill() {
    auto* save = Temp_Data::Instance.Get();
    // Builds one numbered line per run, ending in the launcher's name or the date; an empty list
    // gives a single dash.
    auto rows = [](const std::vector<Top_Run>& list, bool launcher) {
        std::string s;
        for (size_t i = 0; i < list.size(); ++i)
            s += std::to_string(i + 1) + ". " + Score_Text(list[i].score) + "  " +
                 (launcher ? Launcher_Name(list[i].launcher) : Short_Date(list[i].date).c_str()) + "\n";
        return s.empty() ? std::string("-") : s;
    };
    for (int i = 0; i < 3; ++i)
        if (Column[i])
            Column[i]->SetText(Launcher_Name(i) + "\n" +
                               (save ? rows(save->top_runs[size_t(i)], false) : rows({}, false)));
    if (Column[3]) {
        // A daily list from another day is shown as empty.
        bool today = save && save->daily_date == Local_Today().Number();
        Column[3]->SetText(std::string(Texts::Get("Button_今日航线")) + "\n" +
                           (today ? rows(save->daily_top, true) : rows({}, true)));
    }
    shown_ = Texts::Generation();
}

void Challenge_Panel::OnFrame() {
    // The filled_ flag matters beyond saving work: a second Fill would record the same run again.
    if (!filled_ && end_panel && end_panel->IsEnd) Fill();
}

void Challenge_Panel::Fill() {
    filled_ = true;
    auto* g = Game_Manager::Instance.Get();
    auto* ghost = Ghost_Run::Instance.Get();
    auto* save = Temp_Data::Instance.Get();
    float raw = g ? g->Cur_Scroe : 0;
    // The score as the panel shows it: a win's whole points, a loss's as it stood.
    float shown = std::string_view(end_panel->Variant()) == "win" ? float(WholeScore(raw)) : raw;
    const Course_Plan& plan = Run_Course::Planned();
    bool daily = plan.kind == Course_Plan::Kind::Daily;
    // Without a launcher chosen the run is neither ranked nor offered as a challenge.
    bool counted = g && g->Cur_shoot && g->Launcher_Index() >= 0;
    Temp_Data::Places places;
    if (save && counted) {
        // A daily run is filed under its course's date, so one that ends after midnight still
        // belongs to the day it was planned for.
        Top_Run run{shown, daily ? plan.date.Number() : Local_Today().Number(), Run_Course::Seed().value_or(0),
                    g->Launcher_Index()};
        places = save->Record_Top(run, daily);
    }
    if (ghost && counted) {
        text_ = Write_Challenge(ghost->This_Run(shown));
        ghost->Keep_If_Best(shown);
    }
    // The line's text key and what goes in its gaps.
    std::string key;
    std::vector<std::string> args;
    if (plan.kind == Course_Plan::Kind::Challenge) {
        float theirs = plan.challenge.score;
        key = shown > theirs ? "Result_Won" : shown == theirs ? "Result_Tied" : "Result_Lost";
        args = {Score_Text(shown), Score_Text(theirs)};
    } else if (daily) {
        // Places count from 0, so 0 is the day's best and 2 is shown as 3.
        dayBest_ = places.daily == 0;
        key = dayBest_ ? "Result_Day_Best" : places.daily > 0 ? "Result_Day_Place" : "Result_Day";
        // Without a lower place to name, the gap takes the course's date.
        args = {places.daily > 0 ? std::to_string(places.daily + 1) : plan.date.Text()};
    } else if (places.launcher > 0) {
        // On an ordinary course a first place leaves the key empty, so the plain score title stays
        // instead of a result line.
        key = "Result_Place_" + std::to_string(g->Launcher_Index());
        args = {std::to_string(places.launcher + 1)};
    }
    if (!key.empty()) result_ = Texts::Format(key, args);
    if (Text_Result) {
        if (!key.empty()) Localize(*Text_Result, key, args);
        Text_Result->Owner().SetActive(!key.empty());
    }
    if (Score_Title) Score_Title->SetActive(key.empty());
    // Comes after both the ranking and the ghost's update, and before the early return, so a panel
    // without a share button still saves.
    if (save) save->Save_Now();
    if (!Button_挑战好友) return;
    Button_挑战好友->Owner().SetActive(!text_.empty());
    std::string text = text_;
    float score = shown;
    // Clears earlier listeners so one tap shares once, with this run's text and score, which the
    // new listener holds as copies.
    Button_挑战好友->onGestureClick.RemoveAllListeners();
    Button_挑战好友->onGestureClick.AddListener([text, score] {
        PlayEffect(Audio_Type::UI, "UI-按钮通用");
        fw::Device::Share(Texts::Format("Share_Text", {fw::FormatFloat(score)}), "#challenge=" + text);
    });
}

// Writes the current run's challenge without recording anything. The score is made whole only when
// the end panel shows a win, matching Challenge_Panel::Fill; with no launcher chosen the text is
// empty.
std::string Run_Challenge_Text() {
    auto* g = Game_Manager::Instance.Get();
    auto* ghost = Ghost_Run::Instance.Get();
    if (!g || !ghost || g->Launcher_Index() < 0) return "";
    auto* ui = UImanager::Instance.Get();
    bool won = ui && ui->end_panel && std::string_view(ui->end_panel->Variant()) == "win";
    return Write_Challenge(ghost->This_Run(won ? float(WholeScore(g->Cur_Scroe)) : g->Cur_Scroe));
}
