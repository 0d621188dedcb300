// The screens: HUD, end panel, settings, loadout, flight tuning and the main menu.
#include "content/Parts.h"
#include "engine/render/Art.h"
#include "game/bird/PlayerDataController.h"
#include "game/bird/PlayerInputController.h"
#include "game/ui/Confetti.h"
#include "game/ui/EndPanel.h"
#include "game/ui/Hud_Clearance.h"
#include "game/ui/MenuPanels.h"
#include "game/ui/ReadyPanel.h"
#include "game/ui/SettingSwitch.h"
#include "game/ui/Texts.h"
#include "game/ui/UImanager.h"

using fw::Vec2;

namespace content {

namespace {
// Builds the interface trees of the menu and of the run. A builder creates widgets under a canvas
// and stores references to them in the component that drives the screen, so this code settles
// layout and wiring while behaviour sits in those components. The settings panel comes first,
// because the HUD and the main menu both take it and keep a pointer to it. End panel, settings,
// loadout and tuning panel are put together in full and then switched off, waiting to be shown.
// Offsets are measured from the anchor given with them, where {0.5, 1} is the middle of the top
// edge.
constexpr Vec2 kCentre{0.5f, 0.5f};

fw::SceneObject& ModalRoot(fw::World& w, fw::Canvas& canvas, std::string name, fw::Color mask) {
    auto& root = UIFill(w, canvas.GetTransform(), std::move(name));
    auto& m = root.Owner().AddComponent<fw::Image>();
    m.color = mask;
    m.raycastTarget = true;  // nothing behind a modal screen takes taps
    return root.Owner();
}
// Under the score: the best of the run's launcher; beside it, the ribbon that comes in when the run beats it.
// The launchers' pictures, in the order of Game_Manager.Shoot_list.
constexpr const char* kLauncherIcons[] = {"icon_slingshot", "icon_crossbow", "icon_catapult"};

// A launcher's picture and name at the left of a best-score line: one picture per launcher, only the line's shown.
void BuildLauncherTag(fw::World& w, fw::Transform& row, std::vector<fw::Ref<fw::SceneObject>>& icons,
                      fw::Ref<fw::Text>& name, Vec2 at, float height, fw::Color colour) {
    for (const char* icon : kLauncherIcons) {
        auto& img = UIImage(w, row, std::string("Icon_") + icon, icon, kCentre, {height, height}, at);
        img.preserveAspect = true;
        img.Owner().SetActive(false);
        icons.push_back(&img.Owner());
    }
    name = &UIWords(w, row, "Text_Launcher", "Launcher_0", height * 0.62f, kCentre, {170, height},
                    {at.x + height * 0.5f + 92, at.y}, colour, 0);
}

void BuildBestLine(fw::World& w, fw::Transform& card, EndPanel& ep) {
    // "[picture] Slingshot  Best: 120": the best is that launcher's own.
    BuildLauncherTag(w, card, ep.BestIcons, ep.TextBestLauncher, {-250, -65}, 64, palette::Wood);
    ep.TextBest = &UIWords(w, card, "TextBest", "TextBest", 46, kCentre, {360, 64}, {140, -65}, palette::Wood, 0);
    ep.TextBest->alignment = fw::TextAnchor::MiddleLeft;
    auto& mark = UIImage(w, card, "NewBest", "ui_new_best", kCentre, {330, 150}, {262, 100});
    mark.GetTransform().SetLocalEulerZ(-9);
    UIWords(w, mark.GetTransform(), "Label", "NewBest", 46, kCentre, {180, 70}, {38, 2}, palette::Cream, 5);
    mark.Owner().SetActive(false);
    ep.NewBest = &mark.Owner();
}

// Paper in the game's colours, over the whole end panel (taps go through it).
void BuildConfetti(fw::World& w, fw::Transform& panel, EndPanel& ep) {
    auto& area = UIFill(w, panel, "Confetti");
    auto& shower = area.Owner().AddComponent<Confetti>();
    const unsigned colours[] = {0xdc5246, 0x55b4ff, 0xffc93a, 0x7cc25c, 0xff8f86, 0x4f82c8};
    for (int i = 0; i < 42; ++i) {
        float size = 26 + float((i * 7) % 5) * 4;
        auto& piece =
            UIImage(w, area.GetTransform(), "Confetti_" + std::to_string(i), "confetti", kCentre, {size * 1.45f, size});
        piece.color = fw::Color::Hex(colours[size_t(i) % std::size(colours)]);
        piece.raycastTarget = false;
        piece.Owner().SetActive(false);
        shower.pieces.emplace_back(&piece);
    }
    ep.Shower = &shower;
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
    // The progress bar and the score fade while the way behind them holds something.
    auto& clearance = hud.Owner().AddComponent<Hud_Clearance>();
    for (fw::SceneObject* piece : {&bar.Owner(), &score.Owner()}) {
        auto& group = piece->AddComponent<fw::UIGroup>();
        group.blocksRaycasts = false;
        clearance.pieces.push_back(&group);
    }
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
    UIWords(w, card.GetTransform(), "ScoreTitle", "ScoreTitle", 52, {0.5f, 1}, {600, 80}, {0, -120}, palette::Ink, 0);
    ep.TextScore =
        &UILabel(w, card.GetTransform(), "TextScore", "0", 120, kCentre, {700, 150}, {0, 55}, palette::Gold, 7);
    BuildBestLine(w, card.GetTransform(), ep);
    // Left of the challenge button, which shows once the run can be offered to a friend.
    auto& button = UIWideButton(w, card.GetTransform(), "Button_EndPanel", "", {0.5f, 0}, {-200, 110},
                                {380, kFingerPixels}, "ui_icon_restart");
    ep.btn = &button;
    BuildChallengeLine(w, card.GetTransform(), ep);
    // Under the button, quiet: the course's seed, which a player may pass on.
    ep.TextSeed = &UILabel(w, card.GetTransform(), "TextSeed", "", 30, {0.5f, 0}, {600, 44}, {0, 38},
                           fw::Color::Hex(0x3d2438, 0.6f), 0);
    ep.btn_text = button.Owner().GetTransform().Find("Label")->Owner().GetComponent<fw::Text>();
    // Filled in only when the run ends: their letters are made ready before.
    for (Language l : {Language::中文, Language::English}) {
        ep.TextSeed->extraGlyphs += Texts::Get("TextSeed", l);
        ep.btn_text->extraGlyphs += Texts::Get("Button_Win", l);
        ep.btn_text->extraGlyphs += Texts::Get("Button_Failed", l);
    }
    ep.WinPanel = &UIImage(w, end.GetTransform(), "WinPanel", "ui_banner_win", kCentre, {760, 228}, {0, 260}).Owner();
    UIWords(w, ep.WinPanel->GetTransform(), "Title", "Title_Win", 58, kCentre, {520, 90}, {0, 18}, palette::Cream, 5);
    ep.FailedPanel =
        &UIImage(w, end.GetTransform(), "FailedPanel", "ui_banner_fail", kCentre, {760, 228}, {0, 260}).Owner();
    UIWords(w, ep.FailedPanel->GetTransform(), "Title", "Title_Failed", 58, kCentre, {520, 90}, {0, 30}, palette::Cream,
            5);
    // Why the run ended, under the banner's title.
    ep.TextEnded = &UILabel(w, ep.FailedPanel->GetTransform(), "TextEnded", "", 36, kCentre, {520, 50}, {0, -30},
                            palette::Cream, 4);
    for (const char* why : {"Ended_projectile-lost", "Ended_obstacle", "Ended_edge", "Ended_missed-car"})
        for (Language l : {Language::中文, Language::English}) ep.TextEnded->extraGlyphs += Texts::Get(why, l);
    BuildConfetti(w, end.GetTransform(), ep);
    end.SetActive(false);
    ui.end_panel = &ep;
    return ui;
}

namespace {

// One on/off tile of the settings card: the setting's icon and name, and a switch at the right whose knob slides
// to the side of the state. A tap anywhere on the tile counts.
fw::Image& UISwitchTile(fw::World& w, fw::Transform& card, std::string name, std::string_view icon, Vec2 position) {
    auto& tile = UIImage(w, card, std::move(name), "ui_button_wide", kCentre, {440, kFingerPixels}, position);
    tile.type = fw::Image::Type::Sliced;
    tile.border = {100, 90, 100, 90};
    tile.raycastTarget = true;
    fw::Transform& t = tile.GetTransform();
    UIImage(w, t, "Icon", icon, {0, 0.5f}, {72, 72}, {30, 0}).preserveAspect = true;
    // Room for four characters between the icon and the switch.
    auto& text = UIWords(w, t, "Label", tile.Owner().Name(), 40, {0, 0.5f}, {170, 80}, {108, 2}, palette::Ink, 0);
    text.alignment = fw::TextAnchor::MiddleLeft;
    return tile;
}
constexpr Vec2 kTileSwitch{128, 66};

// A setting of the game's own (hints, calmer motion): the tile is the switch.
fw::Toggle& UIGameSwitch(fw::World& w, fw::Transform& card, std::string name, std::string_view icon, Vec2 position) {
    fw::Image& tile = UISwitchTile(w, card, std::move(name), icon, position);
    return UISwitch(w, tile.GetTransform(), "Switch", {1, 0.5f}, {-22, 0}, kTileSwitch, &tile.Owner());
}

// A setting the device owns (full screen, vibration): a button, so that it acts inside the player's own gesture,
// which full screen needs; its switch only shows the device's state.
SettingSwitch& UIDeviceSwitch(fw::World& w, fw::Transform& card, std::string name, std::string_view icon,
                              SettingSwitch::Setting setting, Vec2 position) {
    fw::Image& tile = UISwitchTile(w, card, std::move(name), icon, position);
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
    auto& card = UIPanel(w, root.GetTransform(), "Card", {1000, 1040});
    fw::Transform& ct = card.GetTransform();
    UIWords(w, ct, "Title", inRun ? "Title_Paused" : "Title_Settings", 64, {0.5f, 1}, {600, 90}, {0, -100},
            palette::Ink, 0);
    UIImage(w, ct, "MusicIcon", "ui_icon_music", kCentre, {88, 88}, {-330, 300});
    sp.Slider_BGM = &UISlider(w, ct, "Slider_BGM", kCentre, {60, 300}, {560, 44});
    UIImage(w, ct, "SoundIcon", "ui_icon_sound", kCentre, {88, 88}, {-330, 185});
    sp.Slider_VFX = &UISlider(w, ct, "Slider_VFX", kCentre, {60, 185}, {560, 44});
    // Three rows of switches: the game's own, the device's, then the language and the developer's tools.
    sp.Toggle_新手提示 = &UIGameSwitch(w, ct, "Toggle_新手提示", "hint_hand", {-230, 50});
    sp.Toggle_减弱动效 = &UIGameSwitch(w, ct, "Toggle_减弱动效", "ui_icon_motion", {230, 50});
    UIDeviceSwitch(w, ct, "Switch_全屏", "ui_icon_fullscreen", SettingSwitch::Setting::Fullscreen, {-230, -90});
    UIDeviceSwitch(w, ct, "Switch_振动", "ui_icon_vibrate", SettingSwitch::Setting::Vibration, {230, -90});
    // The language tile names the language in play in its own words; a tap takes the other.
    fw::Image& language = UISwitchTile(w, ct, "Switch_语言", "ui_icon_language", {-230, -230});
    sp.Button_语言 = &language.Owner().AddComponent<fw::Button>();
    sp.Text_语言 =
        &UILabel(w, language.GetTransform(), "Value", "", 38, {1, 0.5f}, {140, 80}, {-26, 2}, palette::Wood, 0);
    if (auto* name = language.GetTransform().Find("Label")) name->Owner().GetComponent<fw::UIRect>()->sizeDelta.x = 146;
    sp.Text_语言->extraGlyphs = std::string(Texts::Get("Language_zh")) + std::string(Texts::Get("Language_en"));
    sp.Toggle_开发者 = &UIGameSwitch(w, ct, "Toggle_开发者", "ui_icon_tools", {230, -230});
    sp.Button_返回游戏 = &UIWideButton(w, ct, "Button_返回游戏", "Button_返回游戏", {0.5f, 0}, {-200, 84},
                                       {360, kFingerPixels}, "ui_icon_play");
    sp.Button_回主菜单 = &UIWideButton(w, ct, "Button_回主菜单", "Button_回主菜单", {0.5f, 0}, {200, 84},
                                       {360, kFingerPixels}, "ui_icon_home");
    root.SetActive(false);
    return root;
}

ReadyPanel& BuildLoadoutPanel(fw::World& w, fw::Canvas& canvas, size_t launcherCount) {
    fw::SceneObject& root = ModalRoot(w, canvas, "ReadyPanel", fw::Color::Hex(0x2b1a40, 0.35f));
    auto& rp = root.AddComponent<ReadyPanel>();
    auto& card = UIPanel(w, root.GetTransform(), "Card", {1400, 820});
    fw::Transform& ct = card.GetTransform();
    UIWords(w, ct, "Title", "Title_Loadout", 72, {0.5f, 1}, {700, 100}, {0, -70}, palette::Ink, 0);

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
    // Each choice shows its picture at the left and its name at the right.
    auto row = [&](const char* title, float y, const char* down, const char* up, fw::Ref<fw::Button>& downRef,
                   fw::Ref<fw::Button>& upRef, std::vector<fw::Ref<fw::SceneObject>>& markers,
                   std::vector<std::pair<std::string, std::string>> entries) {
        UIWords(w, ct, std::string("Row_") + title, std::string("Row_") + title, 44, kCentre, {200, 70}, {-50, y},
                palette::Wood, 0);
        downRef = &UIRoundButton(w, ct, down, "ui_icon_left", kCentre, {120, y});
        upRef = &UIRoundButton(w, ct, up, "ui_icon_right", kCentre, {520, y});
        for (auto& [key, icon] : entries) {
            auto& m = UIObject(w, ct, "Marker_" + std::string(Texts::Get(key, Language::中文)), kCentre, {260, 110},
                               {320, y});
            // A picture may be layered ("a+b": a hat drawn on the bird that wears it).
            for (size_t from = 0; from <= icon.size();) {
                size_t to = std::min(icon.find('+', from), icon.size());
                UIImage(w, m.GetTransform(), "Icon", icon.substr(from, to - from), {0, 0.5f}, {120, 100}, {-10, 0})
                    .preserveAspect = true;
                from = to + 1;
            }
            UIWords(w, m.GetTransform(), "Label", key, 48, kCentre, {150, 90}, {55, 0}, palette::Ink, 0);
            markers.push_back(&m.Owner());
        }
    };
    row("身体", 160, "Button_Down_身体", "Button_Up_身体", rp.Button_Down_身体, rp.Button_Up_身体, rp.SkinList,
        {{"S_羽身", "bird_feather_body"}, {"S_木身", "bird_wood_body"}});
    row("帽子", 20, "Button_Down_装备", "Button_Up_装备", rp.Button_Down_装备, rp.Button_Up_装备, rp.WeaponList,
        {{"W_机关帽", "bird_feather_body+hat_gadget_feather"}, {"W_草帽", "bird_feather_body+hat_straw"}});
    std::vector<std::pair<std::string, std::string>> launchers;
    for (size_t i = 0; i < std::size(kLauncherIcons) && i < std::max<size_t>(launcherCount, 1); ++i)
        launchers.push_back({"Launcher_" + std::to_string(i), kLauncherIcons[i]});
    row("发射台", -120, "Button_Down_发射台", "Button_Up_发射台", rp.Button_Down_发射台, rp.Button_Up_发射台,
        rp.FaSheTaiList, launchers);

    // Under the choices, clear of the preview.
    auto& go = UIWideButton(w, ct, "Button_Complite_Read", "Button_Complite_Read", {0.5f, 0}, {230, 84},
                            {420, kFingerPixels}, "ui_icon_play");
    fw::Ref<ReadyPanel> panel = &rp;
    go.onClick.AddListener([panel] {
        if (panel) panel->Complite_Read();
    });
    root.SetActive(false);
    return rp;
}

PlayerDataSettings& BuildTuningPanel(fw::World& w, fw::Canvas& canvas, PlayerDataController& bird, bool always) {
    // A button in the top-left corner, away from the launcher and the flight, clear of a notch. It is a
    // development tool: in a player's run it shows only while the settings' developer switch is on.
    auto& area = UIFill(w, canvas.GetTransform(), "TuningArea");
    area.Owner().AddComponent<fw::SafeArea>();
    auto& button = UIRoundButton(w, area.GetTransform(), "Button_Tuning", "", {0, 1}, {30, -30});
    UIWords(w, button.GetTransform(), "Label", "Button_Tuning", 56, kCentre, {100, 100}, {}, palette::Ink, 0);

    auto& root = UIObject(w, area.GetTransform(), "PlayerDataSettings", {0, 1}, {560, 600}, {30, -180});
    auto& bg = root.Owner().AddComponent<fw::Image>();
    bg.color = fw::Color::Hex(0x2b1a40, 0.78f);
    bg.cornerRadius = 28;
    auto& pds = root.Owner().AddComponent<PlayerDataSettings>();
    pds.player = &bird;
    fw::Ref<fw::InputField>* fields[] = {&pds.forwardSpeedInput, &pds.riseForceInput, &pds.fallSpeedInput,
                                         &pds.glideDurationInput, &pds.glideForwardSpeedInput};
    const char* names[] = {"forwardSpeedInput", "riseForceInput", "fallSpeedInput", "glideDurationInput",
                           "glideForwardSpeedInput"};
    float PlayerDataController::*values[] = {&PlayerDataController::ForwardSpeed, &PlayerDataController::RiseForce,
                                             &PlayerDataController::FallSpeed, &PlayerDataController::GlideDuration,
                                             &PlayerDataController::GlideForwardSpeed};
    for (int i = 0; i < 5; ++i) {
        float y = 220 - 105.0f * i;
        UIWords(w, root.GetTransform(), std::string("Label_") + names[i], names[i], 36, kCentre, {230, 50},
                {-135, y + 14}, palette::Cream, 3);
        // What the field takes, under its name: a value outside is not taken.
        UILabel(w, root.GetTransform(), std::string("Range_") + names[i], PlayerDataSettings::RangeOf(values[i]).Text(),
                27, kCentre, {230, 34}, {-135, y - 24}, palette::Gold, 2);
        *fields[i] = &UIInputField(w, root.GetTransform(), names[i], kCentre, {125, y}, {240, 76});
    }
    root.Owner().SetActive(false);
    if (!always) {
        auto& gate = area.Owner().AddComponent<Developer_Only>();
        gate.button = &button.Owner();
        gate.panel = &root.Owner();
    }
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
    // "[star] [picture] Slingshot  Best: 120": the launcher whose best it is.
    auto& best = UIObject(w, root.GetTransform(), "Best", kCentre, {760, 92}, {0, -365});
    UIColour(w, best.GetTransform(), "Shadow", fw::Color::Hex(0x3b2335, 0.3f), kCentre, {772, 104}, {0, -7}, 52);
    UIColour(w, best.GetTransform(), "Rim", palette::Ink, kCentre, {772, 104}, {}, 52);
    UIColour(w, best.GetTransform(), "Plate", palette::Cream, kCentre, {760, 92}, {}, 46);
    UIImage(w, best.GetTransform(), "Star", "ui_star", {0, 0.5f}, {84, 84}, {52, 2});
    BuildLauncherTag(w, best.GetTransform(), menu.BestIcons, menu.Text_BestLauncher, {-245, 0}, 72, palette::Wood);
    auto& bestText =
        UIWords(w, best.GetTransform(), "Text_Best", "Text_Best", 48, kCentre, {330, 80}, {190, 0}, palette::Ink, 0);
    bestText.alignment = fw::TextAnchor::MiddleLeft;
    menu.Text_Best = &bestText;
    menu.Button_Start = &UIWideButton(w, root.GetTransform(), "Button_Start", "Button_Start", kCentre, {-270, -60},
                                      {480, 136}, "ui_icon_play");
    BuildDailyEntry(w, root.GetTransform());
    menu.Button_Setting = &UIWideButton(w, root.GetTransform(), "Button_Setting", "Button_Setting", kCentre,
                                        {-175, -235}, {330, kFingerPixels}, "ui_icon_settings");
    menu.Button_Quit = &UIWideButton(w, root.GetTransform(), "Button_Quit", "Button_Quit", kCentre, {175, -235},
                                     {330, kFingerPixels}, "ui_icon_quit");
    menu.SettingPanel = &settingsPanel;
    BuildTopBoard(w, canvas, best.GetTransform());
}

}  // namespace content
