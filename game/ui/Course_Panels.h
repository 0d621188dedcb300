// The day's course on the main menu, and the end panel's part in records and challenges: the five best tables,
// "best of the day", who won a friend's challenge, and the button that challenges a friend with this run.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/scene/World.h"

class EndPanel;

// On the main menu: the button that flies today's course, with today's best under it.
class Daily_Entry : public fw::Behaviour {
    FW_COMPONENT(Daily_Entry)
    Daily_Entry() = default;

    fw::Ref<fw::Button> Button_今日航线;
    fw::Ref<fw::Text> Text_今日最佳;
    // A line the game has for the player once (a challenge link that could not be opened).
    fw::Ref<fw::Text> Text_Notice;

    void OnFirstFrame() override;
    // Today's best score, once today has a run.
    static std::optional<float> Best();
};

// The five best runs of each launcher and of today's course, as a board the menu's best opens.
class Top_Board : public fw::Behaviour {
    FW_COMPONENT(Top_Board)
    Top_Board() = default;

    // A column of five rows per launcher, then today's course.
    fw::Ref<fw::Text> Column[4];
    fw::Ref<fw::Button> Button_Open, Button_Close;
    fw::Ref<fw::SceneObject> Board;

    void OnFirstFrame() override;
    // Written again when the language changes while the board is open.
    void OnFrame() override;
    void Fill();

  private:
    unsigned shown_ = ~0u;
};

// On the end panel, once it is filled: enters the run in the tables, keeps it as the course's ghost when it is the
// best, says how it stands (a best of the day, who won a challenge) and offers the run to a friend.
class Challenge_Panel : public fw::Behaviour {
    FW_COMPONENT(Challenge_Panel)
    Challenge_Panel() = default;

    fw::Ref<EndPanel> end_panel;
    fw::Ref<fw::Button> Button_挑战好友;
    fw::Ref<fw::Text> Text_Result;
    // The end panel's "得分", hidden while the result line stands in its place.
    fw::Ref<fw::SceneObject> Score_Title;

    void OnFrame() override;

    // What the panel said (for dumps): the result line and the run's challenge text.
    const std::string& Result() const { return result_; }
    const std::string& Run_Text() const { return text_; }
    bool Filled() const { return filled_; }
    bool Day_Best() const { return dayBest_; }

  private:
    void Fill();
    bool filled_ = false, dayBest_ = false;
    std::string result_, text_;
};

// The run in play as a challenge text (its score as the end panel shows it, or as it stands); empty before the
// bird has been thrown.
std::string Run_Challenge_Text();
