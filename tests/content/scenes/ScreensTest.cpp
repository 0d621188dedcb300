// What the screens say and where: read from the state dump's layout section, as a page test reads it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/StateDump.h"
#include "game/background/BackGrpund_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/ui/EndPanel.h"
#include "game/ui/Hud_Clearance.h"
#include "game/ui/Texts.h"
#include "game/ui/UImanager.h"
#include "tests/content/scenes/Game.h"

using ct::Game;
using fw::Vec2;
using json = nlohmann::json;

namespace {

// Each call dumps the whole world and parses it afresh, so the result is a snapshot: call it again
// after running frames or tapping. The returned json is a copy of the section, taken before the
// parsed temporary goes away.
json Layout(Game& g) {
    return json::parse(fw::StateDump::Text(g.world))["layout"];
}

// name → text of the drawn texts of one screen.
std::map<std::string, std::string> Words(Game& g, const std::string& screen) {
    std::map<std::string, std::string> out;
    // Kept in a local because a range-for straight over Layout(g)["texts"] would, before C++23,
    // walk a destroyed temporary. Names are the keys, so when two texts of one screen share a name
    // the later one wins.
    json layout = Layout(g);
    for (const json& t : layout["texts"])
        if (t["screen"] == screen) out[t["name"]] = t["text"];
    return out;
}

// Bytes inside a UTF-8 character are 0x80 to 0xBF, so only a lead byte can match: 出 is E5 87 BA
// and is caught by its first byte, while an ellipsis, E2 80 A6, passes.
bool HasChinese(const std::string& s) {
    // Every CJK ideograph and full-width punctuation mark starts with one of these lead bytes in UTF-8.
    for (unsigned char c : s)
        if (c >= 0xE3 && c <= 0xEF) return true;
    return false;
}

struct Rect {
    std::string name;
    float x, y, w, h;
};
// Needs "name" and a four-number "rect" in the order x, y, width, height: operator[] on a const
// json does not check for a missing key.
Rect RectOf(const json& j) {
    return {j["name"], j["rect"][0], j["rect"][1], j["rect"][2], j["rect"][3]};
}
// The half unit of slack lets neighbours touch. With a from 0 to 100, b starting at 99.6 stands
// clear (99.6 is not under 99.5), while b starting at 99 overlaps.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
}

// The screens a player meets, each opened as a player opens it, with what it says in the game's own Chinese.
struct Screen {
    const char* name;  // the screen in the dump
    const char* scene;
    // A plain function pointer, so the lambdas in the table capture nothing. It runs on a freshly
    // built Game, twice per row: once for the Chinese words and once for the English.
    void (*open)(Game&);
    // Text name to expected wording. The names are looked up in the dump exactly as written here,
    // and they stay the same in both languages.
    std::map<std::string, std::string> chinese;
};

// Takes "Test_Game" past its loadout panel, which stands open first; the tests that need the run
// itself or its end panel start here.
void Confirm(Game& g) {
    g.Frames(2);
    g.Tap("Button_Complite_Read");
}

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"MainMenu",
         "MainMenu",
         [](Game& g) { g.Frames(2); },
         {{"Button_Start", "开始游戏"}, {"Button_Setting", "设置"}, {"Button_Quit", "退出"}}},
        {"SettingPanel",
         "MainMenu",
         [](Game& g) {
             g.Frames(2);
             g.Tap("Button_Setting");
         },
         {{"Title", "设置"},
          {"Toggle_新手提示", "新手提示"},
          {"Toggle_减弱动效", "减弱动效"},
          {"Switch_全屏", "全屏"},
          {"Switch_振动", "振动"},
          {"Button_返回游戏", "返回游戏"},
          {"Button_回主菜单", "回主菜单"}}},
        {"ReadyPanel",
         "Test_Game",
         [](Game& g) { g.Frames(2); },
         {{"Title", "准备起飞"},
          {"Row_身体", "身体"},
          {"Marker_羽身", "羽身"},
          {"Row_帽子", "帽子"},
          {"Marker_机关帽", "机关帽"},
          {"Row_发射台", "发射台"},
          {"Marker_弹弓", "弹弓"},
          {"Button_Complite_Read", "出发！"}}},
        {"SettingPanel",
         "Test_Game",
         [](Game& g) {
             Confirm(g);
             g.Tap("ButtonSetting");
         },
         {{"Title", "暂停"}, {"Button_返回游戏", "返回游戏"}, {"Button_回主菜单", "回主菜单"}}},
        {"EndPanel",
         "Test_Game",
         [](Game& g) {
             Confirm(g);
             // The flag picks the ending: false gives the title and button of a flight cut short,
             // true (in the next row) those of reaching the goal.
             UImanager::Instance->Open_Over_panel(false);
             g.Frames(2);
         },
         {{"Title", "飞行结束"}, {"ScoreTitle", "得分"}, {"Button_EndPanel", "返回界面"}}},
        {"EndPanel",
         "Test_Game",
         [](Game& g) {
             Confirm(g);
             UImanager::Instance->Open_Over_panel(true);
             g.Frames(2);
         },
         {{"Title", "抵达终点！"}, {"ScoreTitle", "得分"}, {"Button_EndPanel", "重新开始"}}},
    };
    return screens;
}

}  // namespace

TEST(Screens, TheWordsAreTheGamesOwnChineseUnlessEnglishIsAskedFor) {
    for (const Screen& s : Screens()) {
        SCOPED_TRACE(std::string(s.scene) + " " + s.name);
        {
            // The inner block ends this Game before the English one is built, so two worlds never
            // live at once.
            Game g(s.scene);
            s.open(g);
            // Not const, since operator[] must be able to insert: a text that is not on the screen
            // reads as empty and fails the comparison instead of throwing.
            std::map<std::string, std::string> shown = Words(g, s.name);
            for (auto& [name, text] : s.chinese) EXPECT_EQ(shown[name], text) << name;
        }
        // Asked for before the Game is built, so the screen has to open in English without anyone
        // touching the language switch.
        Texts::Request(Language::English);
        Game g(s.scene);
        s.open(g);
        std::map<std::string, std::string> shown = Words(g, s.name);
        for (auto& [name, text] : s.chinese) {
            // Needed beside the next check: a missing text reads as empty, which differs from the
            // Chinese and would pass that one alone.
            EXPECT_FALSE(shown[name].empty()) << name;
            EXPECT_NE(shown[name], text) << name;
        }
        // Nowhere on the screen (nor under it) a word a player who reads no Chinese cannot read.
        json layout = Layout(g);
        for (const json& t : layout["texts"]) EXPECT_FALSE(HasChinese(t["text"])) << t.dump();
        // Both the saved choice and the language in use go back to Chinese, or the next row's
        // first half would begin in English.
        Temp_Data::Instance->language = Language::中文;
        Texts::Use(Language::中文);
    }
}

TEST(Screens, TheLanguageSwitchTurnsEveryWordAtOnceAndIsKept) {
    Game g("MainMenu");
    g.Frames(2);
    g.Tap("Button_Setting");
    g.Tap("Switch_语言");
    EXPECT_EQ(Temp_Data::Instance->language, Language::English);
    EXPECT_EQ(Words(g, "SettingPanel")["Button_返回游戏"], "Resume");
    EXPECT_EQ(Words(g, "SettingPanel")["Value"], "English");
    g.Tap("Button_返回游戏");
    // The menu was built before the switch was tapped, so this shows that words already standing
    // turn as well.
    EXPECT_EQ(Words(g, "MainMenu")["Button_Start"], "Play");
    // The next scene starts in it.
    g.Tap("Button_Start");
    g.Frames(2);
    EXPECT_EQ(Words(g, "ReadyPanel")["Button_Complite_Read"], "Go!");
    // Written straight into the data, without the switch: one frame is enough for the shown words
    // to follow. It also leaves Chinese behind for later tests.
    Temp_Data::Instance->language = Language::中文;
    g.Frames(1);
    EXPECT_EQ(Words(g, "ReadyPanel")["Button_Complite_Read"], "出发！");
}

TEST(Screens, TheLoadoutsPiecesStandClearOfEachOther) {
    for (Language l : {Language::中文, Language::English}) {
        SCOPED_TRACE(Texts::Code(l));
        Texts::Request(l);
        Game g("Test_Game");
        g.Frames(2);
        json layout = Layout(g);
        // The preview, every button and every word stand apart; a word inside the button it labels is its own.
        std::vector<Rect> pieces;
        for (const json& b : layout["buttons"])
            if (b["screen"] == "ReadyPanel") pieces.push_back(RectOf(b));
        for (const json& b : layout["drawn"])
            if (b["name"] == "Preview") pieces.push_back(RectOf(b));
        // Buttons and the preview fill the list first and texts follow, so an index below this
        // count is a widget and one from it on is a text.
        size_t widgets = pieces.size();
        for (const json& t : layout["texts"])
            if (t["screen"] == "ReadyPanel") pieces.push_back(RectOf(t));
        // Keeps the pairwise check from passing on a list that is empty or nearly so.
        ASSERT_GE(widgets, 8u);
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                // As i is below j, only a widget paired with a text can be excused. Two buttons or
                // two texts sharing a name are still compared.
                if (i < widgets && j >= widgets && pieces[i].name == pieces[j].name) continue;
                EXPECT_FALSE(Overlap(pieces[i], pieces[j])) << pieces[i].name << " and " << pieces[j].name;
            }
        Temp_Data::Instance->language = Language::中文;
    }
    Texts::Use(Language::中文);
}

TEST(Screens, TheTuningButtonIsADevelopersToolDrawnUnderEveryDimming) {
    auto tuningShown = [](Game& g) {
        json layout = Layout(g);
        for (const json& b : layout["drawn"])
            if (b["name"] == "Button_Tuning") return true;
        return false;
    };
    {
        // This scene shows the button without the developer flag being set; "Test_Game" below
        // needs the flag.
        Game g("Flight_Test");
        g.Frames(2);
        EXPECT_TRUE(tuningShown(g));
    }
    Game g("Test_Game");
    Confirm(g);
    EXPECT_FALSE(tuningShown(g));
    Temp_Data::Instance->developer = true;
    g.Frames(1);
    ASSERT_TRUE(tuningShown(g));
    // Drawn before (under) the end panel's mask and the settings panel's.
    UImanager::Instance->Open_Over_panel(false);
    g.Tap("Button_Tuning");  // the mask takes the tap: the tuning panel stays shut
    fw::Transform* panel = g.world.Find("TuningArea")->GetTransform().Find("PlayerDataSettings");
    ASSERT_TRUE(panel);
    // ActiveSelf reads the panel's own switch, so a hidden parent could not make it look shut.
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    std::vector<std::string> order;
    json layout = Layout(g);
    for (const json& b : layout["drawn"]) order.push_back(b["name"]);
    // Gives the place in drawing order, where earlier means underneath. A name that was not drawn
    // gives order.size(), so a missing button cannot count as lying under the mask.
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(at("Button_Tuning"), at("FailedPanelMack"));
    Temp_Data::Instance->developer = false;
    g.Frames(1);
    EXPECT_FALSE(tuningShown(g));
}

TEST(Screens, ABestScoreNamesItsLauncher) {
    Game g("MainMenu");
    g.Frames(1);  // the saved values are kept across scenes from here
    // Indexed by launcher: the highest, 80.5, belongs to launcher 1, so the menu must name 弩床 and
    // show the crossbow icon.
    Temp_Data::Instance->best_score = {0, 80.5f, 10};
    // Loaded again so that the menu is built from the scores just set.
    g.world.LoadSceneNow("MainMenu");
    g.Frames(2);
    std::map<std::string, std::string> menu = Words(g, "MainMenu");
    EXPECT_EQ(menu["Text_Best"], "最高分：80.5");
    EXPECT_EQ(menu["Text_Launcher"], "弩床");
    std::vector<std::string> icons;
    json layout = Layout(g);
    for (const json& b : layout["drawn"])
        if (std::string(b["name"]).rfind("Icon_icon_", 0) == 0) icons.push_back(b["name"]);
    // Comparing the whole list also fails if a second launcher's icon is drawn.
    EXPECT_EQ(icons, std::vector<std::string>{"Icon_icon_crossbow"});

    // Launcher 2 has 10 of its own, so the end panel must show that and not the overall 80.5.
    Temp_Data::Instance->shooter_id = 2;
    g.world.LoadSceneNow("Test_Game");
    Confirm(g);
    UImanager::Instance->Open_Over_panel(false);
    g.Frames(2);
    std::map<std::string, std::string> end = Words(g, "EndPanel");
    EXPECT_EQ(end["Text_Launcher"], "投弹器");
    EXPECT_EQ(end["TextBest"], "最高分：10");
}

TEST(Screens, TheHudsTopRowFadesWhileTheWayBehindItHoldsSomething) {
    Game g("Test_Game", true, 7);  // the pilot flies the run
    auto* clearance = g.world.FindObjectOfType<Hud_Clearance>();
    ASSERT_TRUE(clearance);
    // The loop below indexes exactly two pieces and two timers.
    ASSERT_EQ(clearance->pieces.size(), 2u);
    int behindFrames = 0;
    std::vector<float> coveredFor(2, 0);
    // Runs until the end panel reports the end, or for 1800 frames at most.
    for (int frame = 0; frame < 30 * 60 && !UImanager::Instance->end_panel->IsEnd; ++frame) {
        g.Frames(1);
        fw::Camera* camera = Game_Manager::Instance->MainCamera();
        // Divides screen pixels into canvas units, so that an obstacle's box can be compared with
        // the piece's CanvasRect.
        float scale = fw::Canvas::ScaleFor({1920, 1080}, 1920, 1080);
        for (size_t i = 0; i < 2; ++i) {
            fw::UIGroup& piece = *clearance->pieces[i];
            fw::Rect r = piece.GetComponent<fw::UIRect>()->CanvasRect();
            bool behind = false;
            for (fw::Collider2D* c : g.world.FindComponents<fw::Collider2D>()) {
                if (!c->CompareTag("Obstacle") || !c->Simulated()) continue;
                fw::Rect b = c->Bounds();
                // The box goes from world to screen by its two opposite corners, and the size is
                // taken from their difference.
                fw::Vec3 lo = camera->WorldToScreen({b.x, b.y, 0}), hi = camera->WorldToScreen({b.XMax(), b.YMax(), 0});
                fw::Rect s{lo.x / scale, lo.y / scale, (hi.x - lo.x) / scale, (hi.y - lo.y) / scale};
                behind = behind || s.Overlaps(r);
            }
            // Counts unbroken cover only: one clear frame sets it back to 0. The piece thus has
            // 0.2 s to fade before its alpha must be at most 0.5.
            coveredFor[i] = behind ? coveredFor[i] + ct::kFrame : 0;
            // Adds once per piece, so a frame with obstacles behind both counts twice.
            behindFrames += behind;
            if (coveredFor[i] > 0.2f) {
                EXPECT_LE(piece.alpha, 0.5f) << piece.Owner().Name() << " at frame " << frame;
            }
        }
    }
    EXPECT_GT(behindFrames, 30) << "no obstacle passed under the HUD: the run shows nothing";
}

TEST(Screens, ATallWindowKeepsASecondAndAHalfOfTheWayAheadInView) {
    // A portrait desktop window, a square one and the usual landscape: the field keeps its height (its edges, where
    // the bird is lost, stay), and the view shows at least 1.5 s of flight ahead of the bird.
    for (Vec2 screen : {Vec2{800, 1200}, Vec2{1000, 1000}, Vec2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Game g("Flight_Test");
        // Input and renderer each hold a screen size, and both are set before any frame runs; the
        // 90 frames then play out at the new shape.
        fw::Input::SetScreenSize(int(screen.x), int(screen.y));
        fw::EnsureRender(g.world).SetScreenSize(int(screen.x), int(screen.y));
        g.Frames(90);
        Game_Manager& gm = *Game_Manager::Instance;
        fw::Camera& camera = *gm.MainCamera();
        EXPECT_FLOAT_EQ(BackGrpund_Manager::Instance->Screen_Height, 5);
        float right = camera.ScreenToWorld({screen.x, 0, 0}).x;
        PlayerDataController& bird = *gm.Player;
        // Distance from the drawn bird to the view's right edge over its speed gives seconds: 9
        // units at speed 6 would be just 1.5 s.
        float ahead = (right - bird.GetTransform().DrawnPosition().x) / bird.ForwardSpeed;
        EXPECT_GE(ahead, 1.5f);
        // 800x1200 gives 0.67 and 1000x1000 gives 1, both tall; 1920x1080 gives 1.78 and is not.
        // The top band must be active for exactly the tall ones.
        bool tall = screen.x / screen.y < 1.5f;
        EXPECT_EQ(BackGrpund_Manager::Instance->Band_Top->Owner().ActiveInHierarchy(), tall);
        if (!tall) {
            EXPECT_FLOAT_EQ(camera.OrthographicSize(), 5);
        }
    }
}
