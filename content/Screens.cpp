// The screens: HUD, end panel, settings, loadout, flight tuning and the main menu.
#include "content/Parts.h"
#include "engine/render/Art.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerInputController.h"
#include "game/ui/EndPanel.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/SettingSwitch.h"
#include "game/ui/UImanager.h"

using fw::Vec2;

namespace content {

namespace {
constexpr Vec2 kCentre{0.5f, 0.5f};

fw::SceneObject& ModalRoot(fw::World& w, fw::Canvas& canvas, std::string name, fw::Color mask) {
    auto& root = UIFill(w, canvas.GetTransform(), std::move(name));
    auto& m = root.Owner().AddComponent<fw::Image>();
    m.color = mask;
    m.raycastTarget = true;  // nothing behind a modal screen takes taps
    return root.Owner();
}
// Under the score: the best of the run's launcher; beside it, the ribbon that comes in when the run beats it.
void BuildBestLine(fw::World& w, fw::Transform& card, EndPanel& ep) {
    ep.TextBest = &UILabel(w, card, "TextBest", "最高分：0", 46, kCentre, {560, 64}, {0, -65}, palette::Wood, 0);
    auto& mark = UIImage(w, card, "NewBest", "ui_new_best", kCentre, {330, 150}, {262, 128});
    mark.GetTransform().SetLocalEulerZ(-9);
    UILabel(w, mark.GetTransform(), "Label", "新纪录！", 46, kCentre, {180, 70}, {38, 2}, palette::Cream, 5);
    mark.Owner().SetActive(false);
    ep.NewBest = &mark.Owner();
}

}  // namespace

UImanager& BuildHud(fw::World& w, fw::Canvas& canvas, fw::SceneObject& settingsPanel, PlayerDataController* bird) {
    fw::Transform& c = canvas.GetTransform();
    auto& hud = UIFill(w, c, "HUD");
    hud.Owner().AddComponent<fw::SafeArea>();  // clear of a notch, rounded corners and a home bar
    auto& ui = hud.Owner().AddComponent<UImanager>();
    auto& panel = hud.Owner().AddComponent<GamePlayPanel>();

    auto& bar = UIImage(w, hud.GetTransform(), "Image_进度条", "ui_progress_bar", {0.5f, 1}, {640, 40}, {0, -70});
    bar.type = fw::Image::Type::Sliced;
    bar.border = {30, 30, 30, 30};
    auto& fill = UIImage(w, bar.GetTransform(), "Game_slider_fill", "ui_progress_fill", kCentre, {632, 32});
    fill.fillMethod = fw::Image::FillMethod::Horizontal;
    fill.fillAmount = 0;
    auto& sliderRect = UIFill(w, bar.GetTransform(), "Game_slider");
    auto& slider = sliderRect.Owner().AddComponent<fw::Slider>();
    slider.interactable = false;
    auto& icon = UIImage(w, bar.GetTransform(), "Image_PlayerIcon", "bird_icon", kCentre, {96, 96});
    ui.Game_slider = &slider;
    ui.Game_slider_fill = &fill;
    panel.Image_进度条 = &bar;
    panel.Image_PlayerIcon = &icon;

    auto& score =
        UILabel(w, hud.GetTransform(), "Scroe_txt", "0", 80, {1, 1}, {420, 100}, {-380, -80}, palette::Gold, 6);
    score.alignment = fw::TextAnchor::MiddleRight;
    ui.Scroe_txt = &score;

    auto& settings = UIRoundButton(w, hud.GetTransform(), "ButtonSetting", "ui_icon_settings", {1, 1}, {-90, -90});
    panel.ButtonSetting = &settings;
    panel.SettingPanel = &settingsPanel;

    auto& lantern = UIRoundButton(w, hud.GetTransform(), "Komin_light_btn", "item_lantern", {1, 0}, {-130, 150}, 170);
    auto& tear = UIRoundButton(w, hud.GetTransform(), "li_ren_lei_btn", "item_tear", {1, 0}, {-330, 150}, 170);
    lantern.Owner().SetActive(false);
    tear.Owner().SetActive(false);
    ui.Komin_light_btn = &lantern.Owner();
    ui.li_ren_lei_btn = &tear.Owner();
    if (bird) {
        fw::Ref<PlayerInputController> input = bird->GetComponent<PlayerInputController>();
        lantern.onClick.AddListener([input] {
            if (input) input->Skill_Trigger(1);
        });
        tear.onClick.AddListener([input] {
            if (input) input->Skill_Trigger(2);
        });
    }

    // The end panel, over everything of the run.
    fw::SceneObject& end = Child(w, &c, "EndPanel");
    end.AddComponent<fw::UIRect>().Stretch();
    auto& ep = end.AddComponent<EndPanel>();
    ep.WinPanelMack =
        &UIColour(w, end.GetTransform(), "WinPanelMack", fw::Color::Hex(0x2b1a40, 0.55f), kCentre, {1920, 1080})
             .Owner();
    ep.FailedPanelMack =
        &UIColour(w, end.GetTransform(), "FailedPanelMack", fw::Color::Hex(0x14203a, 0.62f), kCentre, {1920, 1080})
             .Owner();
    for (auto* m : {ep.WinPanelMack.Get(), ep.FailedPanelMack.Get()}) {
        auto* r = m->GetComponent<fw::UIRect>();
        r->SetAnchors({0, 0}, {1, 1});
        r->sizeDelta = {0, 0};
        m->GetComponent<fw::Image>()->raycastTarget = true;
    }
    // Tall enough for the score, the best line, a finger-sized button and the seed, one under the other.
    auto& card = UIPanel(w, end.GetTransform(), "Card", {860, 720}, {0, -120});
    UILabel(w, card.GetTransform(), "ScoreTitle", "得分", 52, {0.5f, 1}, {600, 80}, {0, -120}, palette::Ink, 0);
    ep.TextScore =
        &UILabel(w, card.GetTransform(), "TextScore", "0", 120, kCentre, {700, 150}, {0, 55}, palette::Gold, 7);
    BuildBestLine(w, card.GetTransform(), ep);
    auto& button =
        UIWideButton(w, card.GetTransform(), "Button_EndPanel", "", {0.5f, 0}, {-195, 110}, {360, kFingerPixels});
    ep.btn = &button;
    BuildChallengeLine(w, card.GetTransform(), ep);
    // Under the button, quiet: the course's seed, which a player may pass on.
    ep.TextSeed = &UILabel(w, card.GetTransform(), "TextSeed", "", 30, {0.5f, 0}, {600, 44}, {0, 38},
                           fw::Color::Hex(0x3d2438, 0.6f), 0);
    ep.TextSeed->extraGlyphs = "种子";  // filled in only when the run ends
    ep.btn_text = button.Owner().GetTransform().Find("Label")->Owner().GetComponent<fw::Text>();
    ep.btn_text->extraGlyphs = "重新开始返回界面";  // what the button says after a win and after a loss
    ep.WinPanel = &UIImage(w, end.GetTransform(), "WinPanel", "ui_banner_win", kCentre, {760, 228}, {0, 260}).Owner();
    UILabel(w, ep.WinPanel->GetTransform(), "Title", "抵达终点！", 58, kCentre, {520, 90}, {0, 18}, palette::Cream, 5);
    ep.FailedPanel =
        &UIImage(w, end.GetTransform(), "FailedPanel", "ui_banner_fail", kCentre, {760, 228}, {0, 260}).Owner();
    UILabel(w, ep.FailedPanel->GetTransform(), "Title", "飞行结束", 58, kCentre, {520, 90}, {0, 18}, palette::Cream, 5);
    end.SetActive(false);
    ui.end_panel = &ep;
    return ui;
}

namespace {

// One on/off tile of the settings card: the setting's icon and name, and a switch at the right whose knob slides
// to the side of the state. A tap anywhere on the tile counts.
fw::Image& UISwitchTile(fw::World& w, fw::Transform& card, std::string name, std::string_view icon, std::string label,
                        Vec2 position) {
    auto& tile = UIImage(w, card, std::move(name), "ui_button_wide", kCentre, {440, kFingerPixels}, position);
    tile.type = fw::Image::Type::Sliced;
    tile.border = {100, 90, 100, 90};
    tile.raycastTarget = true;
    fw::Transform& t = tile.GetTransform();
    UIImage(w, t, "Icon", icon, {0, 0.5f}, {72, 72}, {30, 0}).preserveAspect = true;
    // Room for four characters between the icon and the switch.
    auto& text = UILabel(w, t, "Label", std::move(label), 40, {0, 0.5f}, {170, 80}, {108, 2}, palette::Ink, 0);
    text.alignment = fw::TextAnchor::MiddleLeft;
    return tile;
}
constexpr Vec2 kTileSwitch{128, 66};

// A setting of the game's own (hints, calmer motion): the tile is the switch.
fw::Toggle& UIGameSwitch(fw::World& w, fw::Transform& card, std::string name, std::string_view icon, std::string label,
                         Vec2 position) {
    fw::Image& tile = UISwitchTile(w, card, std::move(name), icon, std::move(label), position);
    return UISwitch(w, tile.GetTransform(), "Switch", {1, 0.5f}, {-22, 0}, kTileSwitch, &tile.Owner());
}

// A setting the device owns (full screen, vibration): a button, so that it acts inside the player's own gesture,
// which full screen needs; its switch only shows the device's state.
SettingSwitch& UIDeviceSwitch(fw::World& w, fw::Transform& card, std::string name, std::string_view icon,
                              std::string label, SettingSwitch::Setting setting, Vec2 position) {
    fw::Image& tile = UISwitchTile(w, card, std::move(name), icon, std::move(label), position);
    fw::Toggle& view = UISwitch(w, tile.GetTransform(), "Switch", {1, 0.5f}, {-22, 0}, kTileSwitch);
    view.GetComponent<fw::Image>()->raycastTarget = false;
    auto& button = tile.Owner().AddComponent<fw::Button>();
    auto& sw = tile.Owner().AddComponent<SettingSwitch>();
    sw.setting = setting;
    sw.button = &button;
    sw.view = &view;
    return sw;
}

}  // namespace

fw::SceneObject& BuildSettingsPanel(fw::World& w, fw::Canvas& canvas, bool inRun) {
    fw::SceneObject& root = ModalRoot(w, canvas, "SettingPanel", palette::Mask);
    auto& sp = root.AddComponent<SettingPanel>();
    auto& card = UIPanel(w, root.GetTransform(), "Card", {1000, 960});
    fw::Transform& ct = card.GetTransform();
    UILabel(w, ct, "Title", inRun ? "暂停" : "设置", 64, {0.5f, 1}, {600, 90}, {0, -100}, palette::Ink, 0);
    UIImage(w, ct, "MusicIcon", "ui_icon_music", kCentre, {88, 88}, {-330, 270});
    sp.Slider_BGM = &UISlider(w, ct, "Slider_BGM", kCentre, {60, 270}, {560, 44});
    UIImage(w, ct, "SoundIcon", "ui_icon_sound", kCentre, {88, 88}, {-330, 145});
    sp.Slider_VFX = &UISlider(w, ct, "Slider_VFX", kCentre, {60, 145}, {560, 44});
    // Two rows of switches: the game's own above, the device's below.
    sp.Toggle_新手提示 = &UIGameSwitch(w, ct, "Toggle_新手提示", "hint_hand", "新手提示", {-230, 0});
    sp.Toggle_减弱动效 = &UIGameSwitch(w, ct, "Toggle_减弱动效", "ui_icon_motion", "减弱动效", {230, 0});
    UIDeviceSwitch(w, ct, "Switch_全屏", "ui_icon_fullscreen", "全屏", SettingSwitch::Setting::Fullscreen,
                   {-230, -150});
    UIDeviceSwitch(w, ct, "Switch_振动", "ui_icon_vibrate", "振动", SettingSwitch::Setting::Vibration, {230, -150});
    sp.Button_返回游戏 =
        &UIWideButton(w, ct, "Button_返回游戏", "返回游戏", {0.5f, 0}, {-200, 84}, {360, kFingerPixels});
    sp.Button_回主菜单 =
        &UIWideButton(w, ct, "Button_回主菜单", "回主菜单", {0.5f, 0}, {200, 84}, {360, kFingerPixels});
    root.SetActive(false);
    return root;
}

ReadyPanel& BuildLoadoutPanel(fw::World& w, fw::Canvas& canvas, size_t launcherCount) {
    fw::SceneObject& root = ModalRoot(w, canvas, "ReadyPanel", fw::Color::Hex(0x2b1a40, 0.35f));
    auto& rp = root.AddComponent<ReadyPanel>();
    auto& card = UIPanel(w, root.GetTransform(), "Card", {1400, 820});
    fw::Transform& ct = card.GetTransform();
    UILabel(w, ct, "Title", "准备起飞", 72, {0.5f, 1}, {700, 100}, {0, -70}, palette::Ink, 0);

    // The preview: the chosen bird, as drawn, on the left.
    auto& stage = UIColour(w, ct, "Preview", fw::Color::Hex(0xffe7b8, 0.9f), {0, 0.5f}, {440, 440}, {110, -10}, 40);
    fw::Transform& pt = stage.GetTransform();
    auto piece = [&](const char* name, const char* art) -> fw::Ref<fw::SceneObject> {
        return &UIImage(w, pt, name, art, kCentre, {384, 320}).Owner();
    };
    rp.G_羽体 = piece("G_羽体", "bird_feather_body");
    rp.G_木体 = piece("G_木体", "bird_wood_body");
    rp.G_羽体_翅膀 = piece("G_羽体_翅膀", "bird_feather_wings");
    rp.G_木体_翅膀 = piece("G_木体_翅膀", "bird_wood_wings");
    rp.G_草帽 = piece("G_草帽", "hat_straw");
    rp.G_机关帽_羽体 = piece("G_机关帽_羽体", "hat_gadget_feather");
    rp.G_机关帽_木体 = piece("G_机关帽_木体", "hat_gadget_wood");

    // Three rows of choices on the right, each with arrows that wrap around.
    auto row = [&](const char* title, float y, const char* down, const char* up, fw::Ref<fw::Button>& downRef,
                   fw::Ref<fw::Button>& upRef, std::vector<fw::Ref<fw::SceneObject>>& markers,
                   std::vector<std::pair<std::string, std::string>> entries) {
        UILabel(w, ct, std::string("Row_") + title, title, 44, kCentre, {200, 70}, {-50, y}, palette::Wood, 0);
        downRef = &UIRoundButton(w, ct, down, "ui_icon_left", kCentre, {120, y});
        upRef = &UIRoundButton(w, ct, up, "ui_icon_right", kCentre, {520, y});
        for (auto& [label, icon] : entries) {
            auto& m = UIObject(w, ct, "Marker_" + label, kCentre, {260, 110}, {320, y});
            // With an icon, the icon takes the left and the name the rest.
            if (!icon.empty()) UIImage(w, m.GetTransform(), "Icon", icon, {0, 0.5f}, {96, 96});
            UILabel(w, m.GetTransform(), "Label", label, 48, kCentre, {icon.empty() ? 220.0f : 150.0f, 90},
                    {icon.empty() ? 0.0f : 55.0f, 0}, palette::Ink, 0);
            markers.push_back(&m.Owner());
        }
    };
    row("身体", 160, "Button_Down_身体", "Button_Up_身体", rp.Button_Down_身体, rp.Button_Up_身体, rp.SkinList,
        {{"羽身", ""}, {"木身", ""}});
    row("帽子", 20, "Button_Down_装备", "Button_Up_装备", rp.Button_Down_装备, rp.Button_Up_装备, rp.WeaponList,
        {{"机关帽", ""}, {"草帽", ""}});
    std::vector<std::pair<std::string, std::string>> launchers = {
        {"弹弓", "icon_slingshot"}, {"弩床", "icon_crossbow"}, {"投弹器", "icon_catapult"}};
    launchers.resize(std::min(launchers.size(), std::max<size_t>(launcherCount, 1)));
    row("发射台", -120, "Button_Down_发射台", "Button_Up_发射台", rp.Button_Down_发射台, rp.Button_Up_发射台,
        rp.FaSheTaiList, launchers);

    auto& go = UIWideButton(w, ct, "Button_Complite_Read", "出发！", {0.5f, 0}, {0, 98}, {420, kFingerPixels});
    fw::Ref<ReadyPanel> panel = &rp;
    go.onClick.AddListener([panel] {
        if (panel) panel->Complite_Read();
    });
    root.SetActive(false);
    return rp;
}

PlayerDataSettings& BuildTuningPanel(fw::World& w, fw::Canvas& canvas, PlayerDataController& bird) {
    // A button in the top-left corner, away from the launcher and the flight, clear of a notch.
    auto& area = UIFill(w, canvas.GetTransform(), "TuningArea");
    area.Owner().AddComponent<fw::SafeArea>();
    auto& button = UIRoundButton(w, area.GetTransform(), "Button_Tuning", "", {0, 1}, {30, -30});
    UILabel(w, button.GetTransform(), "Label", "调", 56, kCentre, {100, 100}, {}, palette::Ink, 0);
    auto& root = UIObject(w, area.GetTransform(), "PlayerDataSettings", {0, 1}, {560, 600}, {30, -180});
    auto& bg = root.Owner().AddComponent<fw::Image>();
    bg.color = fw::Color::Hex(0x2b1a40, 0.78f);
    bg.cornerRadius = 28;
    auto& pds = root.Owner().AddComponent<PlayerDataSettings>();
    pds.player = &bird;
    const char* labels[] = {"前进速度", "拍翅力度", "下落速度", "滑翔时长", "滑翔速度"};
    fw::Ref<fw::InputField>* fields[] = {&pds.forwardSpeedInput, &pds.riseForceInput, &pds.fallSpeedInput,
                                         &pds.glideDurationInput, &pds.glideForwardSpeedInput};
    const char* names[] = {"forwardSpeedInput", "riseForceInput", "fallSpeedInput", "glideDurationInput",
                           "glideForwardSpeedInput"};
    float PlayerDataController::*values[] = {&PlayerDataController::ForwardSpeed, &PlayerDataController::RiseForce,
                                             &PlayerDataController::FallSpeed, &PlayerDataController::GlideDuration,
                                             &PlayerDataController::GlideForwardSpeed};
    for (int i = 0; i < 5; ++i) {
        float y = 220 - 105.0f * i;
        UILabel(w, root.GetTransform(), std::string("Label_") + names[i], labels[i], 36, kCentre, {230, 50},
                {-135, y + 14}, palette::Cream, 3);
        // What the field takes, under its name: a value outside is not taken.
        UILabel(w, root.GetTransform(), std::string("Range_") + names[i], PlayerDataSettings::RangeOf(values[i]).Text(),
                27, kCentre, {230, 34}, {-135, y - 24}, palette::Gold, 2);
        *fields[i] = &UIInputField(w, root.GetTransform(), names[i], kCentre, {125, y}, {240, 76});
    }
    root.Owner().SetActive(false);
    fw::Ref<PlayerDataSettings> panel = &pds;
    auto opened = std::make_shared<bool>(false);
    button.onClick.AddListener([panel, opened] {
        if (!panel) return;
        bool show = !panel->Owner().ActiveSelf();
        panel->Owner().SetActive(show);
        if (!show) return;
        // The fields connect once; each later opening shows the current values.
        if (!*opened) {
            *opened = true;
            panel->InitData();
        } else {
            panel->Sync();
        }
    });
    return pds;
}

void BuildMainMenu(fw::World& w, fw::Canvas& canvas, fw::SceneObject& settingsPanel) {
    auto& root = UIFill(w, canvas.GetTransform(), "MainMenu");
    auto& menu = root.Owner().AddComponent<MainMenuPanel>();
    UIImage(w, root.GetTransform(), "Title", "ui_title", {0.5f, 1}, {1120, 320}, {0, -250});
    // The best score of any run, on a plaque under the buttons (shown once there is one).
    auto& best = UIObject(w, root.GetTransform(), "Best", kCentre, {500, 92}, {0, -365});
    UIColour(w, best.GetTransform(), "Shadow", fw::Color::Hex(0x3b2335, 0.3f), kCentre, {512, 104}, {0, -7}, 52);
    UIColour(w, best.GetTransform(), "Rim", palette::Ink, kCentre, {512, 104}, {}, 52);
    UIColour(w, best.GetTransform(), "Plate", palette::Cream, kCentre, {500, 92}, {}, 46);
    UIImage(w, best.GetTransform(), "Star", "ui_star", {0, 0.5f}, {84, 84}, {52, 2});
    auto& bestText = UILabel(w, best.GetTransform(), "Text_Best", "", 48, kCentre, {380, 80}, {40, 0}, palette::Ink, 0);
    menu.Text_Best = &bestText;
    menu.Button_Start =
        &UIWideButton(w, root.GetTransform(), "Button_Start", "开始游戏", kCentre, {-270, -60}, {480, 136});
    BuildDailyEntry(w, root.GetTransform());
    menu.Button_Setting =
        &UIWideButton(w, root.GetTransform(), "Button_Setting", "设置", kCentre, {-150, -235}, {280, kFingerPixels});
    menu.Button_Quit =
        &UIWideButton(w, root.GetTransform(), "Button_Quit", "退出", kCentre, {150, -235}, {280, kFingerPixels});
    menu.SettingPanel = &settingsPanel;
    BuildTopBoard(w, canvas, best.GetTransform());
}

}  // namespace content
