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

namespace {

const char* Launcher_Name(int launcher) {
    static const char* names[] = {"弹弓", "弩床", "投弹器"};
    return launcher >= 0 && launcher < 3 ? names[launcher] : "";
}

std::string Score_Text(float s) {
    return fw::FormatFloat(s);
}

std::string Short_Date(int date) {
    Course_Date d{date / 10000, date / 100 % 100, date % 100};
    return d.Text().substr(5);
}

}  // namespace

std::string Daily_Entry::Best_Text() {
    auto* save = Temp_Data::Instance.Get();
    if (save && save->daily_date == Local_Today().Number() && !save->daily_top.empty())
        return "今日最佳：" + Score_Text(save->daily_top.front().score);
    return "";
}

void Daily_Entry::OnFirstFrame() {
    if (Text_今日最佳) {
        Text_今日最佳->SetText(Best_Text());
        Text_今日最佳->Owner().SetActive(!Text_今日最佳->GetText().empty());
    }
    if (Text_Notice) {
        std::string notice = Run_Course::Take_Notice();
        Text_Notice->SetText(notice);
        Text_Notice->Owner().SetActive(!notice.empty());
    }
    if (!Button_今日航线) return;
    fw::World* w = &GetWorld();
    Button_今日航线->onClick.AddListener([w] {
        PlayEffect(Audio_Type::UI, "UI-按钮通用");
        Run_Course::Plan(Course_Plan::Day(Local_Today()));
        w->LoadScene("Test_Game");
    });
}

void Top_Board::OnFirstFrame() {
    if (Board) Board->SetActive(false);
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

void Top_Board::Fill() {
    auto* save = Temp_Data::Instance.Get();
    auto rows = [](const std::vector<Top_Run>& list, bool launcher) {
        std::string s;
        for (size_t i = 0; i < list.size(); ++i)
            s += std::to_string(i + 1) + ". " + Score_Text(list[i].score) + "  " +
                 (launcher ? Launcher_Name(list[i].launcher) : Short_Date(list[i].date).c_str()) + "\n";
        return s.empty() ? std::string("-") : s;
    };
    for (int i = 0; i < 3; ++i)
        if (Column[i])
            Column[i]->SetText(std::string(Launcher_Name(i)) + "\n" +
                               (save ? rows(save->top_runs[size_t(i)], false) : rows({}, false)));
    if (Column[3]) {
        bool today = save && save->daily_date == Local_Today().Number();
        Column[3]->SetText(std::string("今日航线\n") + (today ? rows(save->daily_top, true) : rows({}, true)));
    }
}

void Challenge_Panel::OnFrame() {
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
    bool counted = g && g->Cur_shoot && g->Launcher_Index() >= 0;
    Temp_Data::Places places;
    if (save && counted) {
        Top_Run run{shown, daily ? plan.date.Number() : Local_Today().Number(), Run_Course::Seed().value_or(0),
                    g->Launcher_Index()};
        places = save->Record_Top(run, daily);
    }
    if (ghost && counted) {
        text_ = Write_Challenge(ghost->This_Run(shown));
        ghost->Keep_If_Best(shown);
    }
    if (plan.kind == Course_Plan::Kind::Challenge) {
        float theirs = plan.challenge.score;
        result_ = std::string(shown > theirs    ? "挑战胜利！"
                              : shown == theirs ? "挑战打平 "
                                                : "挑战失败 ") +
                  Score_Text(shown) + " : " + Score_Text(theirs);
    } else if (daily) {
        dayBest_ = places.daily == 0;
        result_ = dayBest_           ? "今日最佳！" + plan.date.Text()
                  : places.daily > 0 ? "今日第 " + std::to_string(places.daily + 1) + " 名"
                                     : "今日航线 " + plan.date.Text();
    } else if (places.launcher > 0) {
        result_ = std::string(Launcher_Name(g->Launcher_Index())) + "第 " + std::to_string(places.launcher + 1) + " 名";
    }
    if (Text_Result) {
        Text_Result->SetText(result_);
        Text_Result->Owner().SetActive(!result_.empty());
    }
    if (save) save->Save_Now();
    if (!Button_挑战好友) return;
    Button_挑战好友->Owner().SetActive(!text_.empty());
    std::string text = text_;
    float score = shown;
    Button_挑战好友->onGestureClick.RemoveAllListeners();
    Button_挑战好友->onGestureClick.AddListener([text, score] {
        PlayEffect(Audio_Type::UI, "UI-按钮通用");
        fw::Device::Share("我在 Featherway 飞了 " + fw::FormatFloat(score) + " 分，来挑战我！", "#challenge=" + text);
    });
}
