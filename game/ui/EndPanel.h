// The end of a run: the win or fail variant with the final score and one button that starts again.
#pragma once

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/Image.h"
#include "engine/scene/World.h"

class Confetti;

class EndPanel : public fw::Behaviour {
    FW_COMPONENT(EndPanel)
    EndPanel() = default;

    fw::Ref<fw::Text> TextScore;
    // The run's course seed in small type, for a player who wants to share the course.
    fw::Ref<fw::Text> TextSeed;
    fw::Ref<fw::Button> btn;
    fw::Ref<fw::Text> btn_text;
    fw::Ref<fw::SceneObject> WinPanel, WinPanelMack;
    fw::Ref<fw::SceneObject> FailedPanel, FailedPanelMack;
    bool IsEnd = false;
    // Under the score: the best of the run's launcher, and the mark that comes in when the run beat it.
    fw::Ref<fw::Text> TextBest;
    fw::Ref<fw::SceneObject> NewBest;
    // Beside the best: the run's launcher, as a picture (one per launcher, by loadout number) and a name.
    std::vector<fw::Ref<fw::SceneObject>> BestIcons;
    fw::Ref<fw::Text> TextBestLauncher;
    // On the fail banner: why the run ended, as the run tells it.
    fw::Ref<fw::Text> TextEnded;
    // Thrown over the panel when the run beats the best, with the ribbon.
    fw::Ref<Confetti> Shower;

    void Win(int score);
    void Failed(int score);
    // "win", "fail" or "" while not filled (for dumps).
    const char* Variant() const { return variant_; }
    bool Beat_Best() const { return beatBest_; }

  private:
    // Records the score as shown for the run's launcher and shows the best under it.
    void Show_Best(float shown);
    fw::Routine Bring_New_Best();

    const char* variant_ = "";
    bool beatBest_ = false;
};

// Moves the bird's icon along the progress bar and opens the settings.
class GamePlayPanel : public fw::Behaviour {
    FW_COMPONENT(GamePlayPanel)
    GamePlayPanel() = default;

    fw::Ref<fw::Image> Image_进度条;
    fw::Ref<fw::Image> Image_PlayerIcon;
    fw::Ref<fw::UIRect> progressRect;
    fw::Ref<fw::UIRect> iconRect;
    fw::Ref<fw::Button> ButtonSetting;
    fw::Ref<fw::SceneObject> SettingPanel;

    void OnFirstFrame() override;
    void OnFrame() override;
};
