#include "game/ui/Texts.h"

#include "engine/scene/Log.h"

namespace {

struct Entry {
    std::string_view key;
    std::string_view text[2];  // by Language
};

// Keys are the names the code gives each text (the object or field that shows it, or what it means where one
// label says several things). The Chinese is the game's own wording.
// Plain data, so the table costs the program its words and nothing more.
constexpr Entry kTable[] = {
    // The main menu.
    {"Button_Start", {"开始游戏", "Play"}},
    {"Button_Setting", {"设置", "Settings"}},
    {"Button_Quit", {"退出", "Quit"}},
    {"Text_Best", {"最高分：{}", "Best: {}"}},
    // The settings panel.
    {"Title_Paused", {"暂停", "Paused"}},
    {"Title_Settings", {"设置", "Settings"}},
    {"Toggle_新手提示", {"新手提示", "Hints"}},
    {"Toggle_减弱动效", {"减弱动效", "Calm motion"}},
    {"Switch_全屏", {"全屏", "Full screen"}},
    {"Switch_振动", {"振动", "Vibration"}},
    {"Toggle_开发者", {"开发", "Developer"}},
    {"Switch_语言", {"语言", "Language"}},
    {"Button_返回游戏", {"返回游戏", "Resume"}},
    {"Button_回主菜单", {"回主菜单", "Main menu"}},
    // The loadout panel.
    {"Title_Loadout", {"准备起飞", "Ready for take-off"}},
    {"Row_身体", {"身体", "Body"}},
    {"Row_帽子", {"帽子", "Hat"}},
    {"Row_发射台", {"发射台", "Launcher"}},
    {"S_羽身", {"羽身", "Feathered"}},
    {"S_木身", {"木身", "Wooden"}},
    {"W_机关帽", {"机关帽", "Gadget hat"}},
    {"W_草帽", {"草帽", "Straw hat"}},
    {"Launcher_0", {"弹弓", "Slingshot"}},
    {"Launcher_1", {"弩床", "Crossbow"}},
    {"Launcher_2", {"投弹器", "Bomb thrower"}},
    {"Button_Complite_Read", {"出发！", "Go!"}},
    // The end panel.
    {"ScoreTitle", {"得分", "Score"}},
    {"Title_Win", {"抵达终点！", "You made it!"}},
    {"Title_Failed", {"飞行结束", "Flight over"}},
    {"Button_Win", {"重新开始", "Play again"}},
    {"Button_Failed", {"返回界面", "Try again"}},
    {"TextBest", {"最高分：{}", "Best: {}"}},
    {"NewBest", {"新纪录！", "New best!"}},
    {"TextSeed", {"种子 {}", "Seed {}"}},
    // Why a run ended, under the fail banner.
    {"Ended_projectile-lost", {"发射物坠落", "The throw fell"}},
    {"Ended_obstacle", {"撞到障碍物", "Hit an obstacle"}},
    {"Ended_edge", {"飞出界", "Flew off the screen"}},
    {"Ended_missed-car", {"没落进车", "Missed the car"}},
    // The flight tuning panel (a development tool).
    {"Button_Tuning", {"调", "Tune"}},
    {"forwardSpeedInput", {"前进速度", "Forward speed"}},
    {"riseForceInput", {"拍翅力度", "Flap force"}},
    {"fallSpeedInput", {"下落速度", "Fall speed"}},
    {"glideDurationInput", {"滑翔时长", "Glide time"}},
    {"glideForwardSpeedInput", {"滑翔速度", "Glide speed"}},
    // The day's course, ghosts, records and challenges.
    {"Button_今日航线", {"今日航线", "Today's course"}},
    {"Text_今日最佳", {"今日最佳：{}", "Today's best: {}"}},
    {"Gap_Ahead", {"领先 {}", "Ahead {}"}},
    {"Gap_Behind", {"落后 {}", "Behind {}"}},
    {"Button_挑战好友", {"挑战好友", "Challenge a friend"}},
    {"Share_Text", {"我在 Featherway 飞了 {} 分，来挑战我！", "I flew {} points in Featherway. Can you beat it?"}},
    {"Result_Won", {"挑战胜利！{} : {}", "Challenge won! {} : {}"}},
    {"Result_Tied", {"挑战打平 {} : {}", "Challenge tied {} : {}"}},
    {"Result_Lost", {"挑战失败 {} : {}", "Challenge lost {} : {}"}},
    {"Result_Day_Best", {"今日最佳！{}", "Today's best! {}"}},
    {"Result_Day_Place", {"今日第 {} 名", "Today's no. {}"}},
    {"Result_Day", {"今日航线 {}", "Today's course {}"}},
    {"Result_Place_0", {"弹弓第 {} 名", "Slingshot no. {}"}},
    {"Result_Place_1", {"弩床第 {} 名", "Crossbow no. {}"}},
    {"Result_Place_2", {"投弹器第 {} 名", "Bomb thrower no. {}"}},
    {"Title_Top", {"最高分", "Best runs"}},
    {"Button_返回", {"返回", "Back"}},
    // A challenge link that cannot be opened, by why.
    {"Notice_damaged", {"挑战链接打不开（损坏）", "The challenge link cannot be opened (damaged)"}},
    {"Notice_too-long", {"挑战链接打不开（太长）", "The challenge link cannot be opened (too long)"}},
    {"Notice_other-version", {"挑战链接打不开（版本不同）", "The challenge link cannot be opened (another version)"}},
    // Language names are each written in their own language.
    {"Language_zh", {"中文", "中文"}},
    {"Language_en", {"English", "English"}},
};

Language gLanguage = Language::中文;
unsigned gGeneration = 0;
std::optional<Language> gRequested;

const Entry* Find(std::string_view key) {
    for (const Entry& e : kTable)
        if (e.key == key) return &e;
    return nullptr;
}

}  // namespace

namespace Texts {

Language Current() {
    return gLanguage;
}

void Use(Language language) {
    if (language == gLanguage) return;
    gLanguage = language;
    ++gGeneration;
}

unsigned Generation() {
    return gGeneration;
}

const char* Code(Language language) {
    return language == Language::English ? "en" : "zh";
}

std::optional<Language> From_Code(std::string_view code) {
    if (code == "zh") return Language::中文;
    if (code == "en") return Language::English;
    return std::nullopt;
}

void Request(Language language) {
    gRequested = language;
    Use(language);
}
std::optional<Language> Requested() {
    return gRequested;
}
void Clear_Request() {
    gRequested.reset();
}

bool Has(std::string_view key) {
    return Find(key) != nullptr;
}

std::string_view Get(std::string_view key) {
    return Get(key, gLanguage);
}

std::string_view Get(std::string_view key, Language language) {
    if (const Entry* e = Find(key)) return e->text[size_t(language)];
    // An unknown key shows as itself, which a player would notice and a test can read.
    fw::Log::Warning("No text for \"" + std::string(key) + "\"");
    return key;
}

std::string Format(std::string_view key, const std::vector<std::string>& args) {
    std::string_view pattern = Get(key);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "{}") == 0) {
            if (next < args.size()) out += args[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace Texts

void Localized_Text::Show(std::string k, std::vector<std::string> a) {
    key = std::move(k);
    args = std::move(a);
    shown_ = ~0u;
    Refresh();
}

void Localized_Text::Refresh() {
    if (!label) label = GetComponent<fw::Text>();
    if (!label || key.empty()) return;
    shown_ = Texts::Generation();
    label->SetText(Texts::Format(key, args));
}

void Localized_Text::OnFrame() {
    if (shown_ != Texts::Generation()) Refresh();
}

Localized_Text& Localize(fw::Text& label, std::string key, std::vector<std::string> args) {
    auto* l = label.GetComponent<Localized_Text>();
    if (!l) l = &label.Owner().AddComponent<Localized_Text>();
    l->label = &label;
    l->Show(std::move(key), std::move(args));
    return *l;
}
