// What the day's course, the ghost and challenges add to the screens: the ghost bird and the HUD's gap, the end
// panel's challenge button and result line, the menu's day's course and its board of the five best.
#include "content/Content.h"
#include "content/Parts.h"
#include "engine/render/SpriteRenderer.h"
#include "game/run/Game_Manager.h"
#include "game/run/Ghost_Run.h"
#include "game/ui/Course_Panels.h"
#include "game/ui/EndPanel.h"
#include "game/ui/Texts.h"
#include "game/ui/UImanager.h"

using fw::Vec2;

namespace content {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};

// A label filled in while the game runs: the letters of these texts, in both languages, are made ready before.
void Ready_Letters(fw::Text& label, std::initializer_list<std::string_view> keys, std::string_view more = "") {
    for (std::string_view key : keys)
        for (Language l : {Language::中文, Language::English}) label.extraGlyphs += Texts::Get(key, l);
    label.extraGlyphs += more;
}
}  // namespace

void BuildGhost(fw::World& w, fw::Transform& hud) {
    fw::SceneObject& root = w.Create("Ghost");
    auto& ghost = root.AddComponent<Ghost_Run>();
    fw::SceneObject& bird = Child(w, &root.GetTransform(), "Ghost_Bird");
    ghost.Bird = &bird;
    // Behind the bird (its pictures draw at 10 and 11) and in front of the course's trails.
    auto pose = [&](std::string name, std::string art, int order) {
        auto& s = AddSprite(w, &bird.GetTransform(), std::move(name), art, {}, order);
        s.Owner().SetActive(false);
        return &s;
    };
    ghost.Rise_羽身 = pose("Rise_羽身", "bird_feather_rise", 8);
    ghost.Fall_羽身 = pose("Fall_羽身", "bird_feather_fall", 8);
    ghost.Rise_木身 = pose("Rise_木身", "bird_wood_rise", 8);
    ghost.Fall_木身 = pose("Fall_木身", "bird_wood_fall", 8);
    ghost.Hat_机关帽_羽身 = pose("Hat_机关帽_羽身", "hat_gadget_feather", 9);
    ghost.Hat_机关帽_木身 = pose("Hat_机关帽_木身", "hat_gadget_wood", 9);
    ghost.Hat_草帽 = pose("Hat_草帽", "hat_straw", 9);
    auto& gap = UILabel(w, hud, "Text_Gap", "", 44, {1, 1}, {420, 60}, {-380, -150}, palette::Cream, 5);
    gap.alignment = fw::TextAnchor::MiddleRight;
    Ready_Letters(gap, {"Gap_Ahead", "Gap_Behind"}, "0123456789.");
    ghost.Text_Gap = &gap;
}

void BuildChallengeLine(fw::World& w, fw::Transform& card, EndPanel& ep) {
    auto& panel = card.Owner().AddComponent<Challenge_Panel>();
    panel.end_panel = &ep;
    // In the score title's place, which it stands for while it shows: "今日最佳！…" or "挑战胜利！957 : 900" over
    // the score.
    if (fw::Transform* title = card.Find("ScoreTitle")) panel.Score_Title = &title->Owner();
    panel.Text_Result = &UILabel(w, card, "Text_Result", "", 48, {0.5f, 1}, {780, 80}, {0, -120}, palette::Ink, 0);
    Ready_Letters(*panel.Text_Result,
                  {"Result_Won", "Result_Tied", "Result_Lost", "Result_Day_Best", "Result_Day_Place", "Result_Day",
                   "Result_Place_0", "Result_Place_1", "Result_Place_2"},
                  "0123456789.-");
    panel.Text_Result->Owner().SetActive(false);
    auto& share = UIWideButton(w, card, "Button_挑战好友", "Button_挑战好友", {0.5f, 0}, {200, 110},
                               {380, kFingerPixels}, "ui_icon_challenge");
    share.Owner().SetActive(false);
    panel.Button_挑战好友 = &share;
}

void BuildDailyEntry(fw::World& w, fw::Transform& menu) {
    auto& entry = menu.Owner().AddComponent<Daily_Entry>();
    entry.Button_今日航线 =
        &UIWideButton(w, menu, "Button_今日航线", "Button_今日航线", kCentre, {270, -60}, {480, 136}, "ui_icon_daily");
    entry.Text_今日最佳 =
        &UILabel(w, menu, "Text_今日最佳", "", 34, kCentre, {520, 44}, {270, -150}, palette::Cream, 4);
    Ready_Letters(*entry.Text_今日最佳, {"Text_今日最佳"}, "0123456789.");
    // At the top of the screen, over the sky, where nothing else stands: one line, kept short.
    auto& notice = UILabel(w, menu, "Text_Notice", "", 34, {0.5f, 1}, {1500, 50}, {0, -40}, palette::Cream, 5);
    Ready_Letters(notice, {"Notice_damaged", "Notice_too-long", "Notice_other-version"});
    notice.Owner().SetActive(false);
    entry.Text_Notice = &notice;
}

void BuildTopBoard(fw::World& w, fw::Canvas& overlay, fw::Transform& bestPlaque) {
    auto& board = overlay.Owner().AddComponent<Top_Board>();
    // The plaque opens the board: a finger-tall target over it.
    auto& target = UIObject(w, bestPlaque, "Button_Best", kCentre, {520, kFingerPixels});
    auto& open = target.Owner().AddComponent<fw::Button>();
    auto& catcher = target.Owner().AddComponent<fw::Image>();
    catcher.color = {1, 1, 1, 0};
    catcher.raycastTarget = true;
    board.Button_Open = &open;
    auto& root = UIFill(w, overlay.GetTransform(), "Top_Board");
    auto& mask = root.Owner().AddComponent<fw::Image>();
    mask.color = palette::Mask;
    mask.raycastTarget = true;
    board.Board = &root.Owner();
    auto& card = UIPanel(w, root.GetTransform(), "Card", {1500, 760}, {0, -20});
    UIWords(w, card.GetTransform(), "Title", "Title_Top", 56, {0.5f, 1}, {700, 80}, {0, -80}, palette::Ink, 0);
    for (int i = 0; i < 4; ++i) {
        auto& col = UILabel(w, card.GetTransform(), "Column" + std::to_string(i), "", 38, kCentre, {330, 480},
                            {-510.0f + 340.0f * float(i), -40}, i == 3 ? palette::Wood : palette::Ink, 0);
        col.alignment = fw::TextAnchor::UpperCenter;
        col.lineSpacing = 1.15f;
        Ready_Letters(col, {"Launcher_0", "Launcher_1", "Launcher_2", "Button_今日航线"}, "0123456789.- ");
        board.Column[i] = &col;
    }
    board.Button_Close = &UIWideButton(w, card.GetTransform(), "Button_返回", "Button_返回", {0.5f, 0}, {0, 100},
                                       {320, kFingerPixels}, "ui_icon_left");
}

}  // namespace content
