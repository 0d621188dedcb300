#include "engine/platform/StateDump.h"

#include <cmath>
#include <vector>

#include "engine/scene/Log.h"
#include "engine/scene/World.h"

namespace fw {

namespace {
struct Entry {
    std::string name;
    StateDump::Section fn;
};
std::vector<Entry>& Sections() {
    static std::vector<Entry> s;
    return s;
}
bool Reserved(std::string_view n) {
    return n == "scene" || n == "frame" || n == "time" || n == "time_scale" || n == "log" || n == "non_finite";
}

#ifndef __EMSCRIPTEN__
// Where the dump holds a number that is not finite: JSON writes it as null, like the nulls some sections hold by
// design (nothing shattered yet, no bird), so only here can the two be told apart.
void NonFinite(const nlohmann::ordered_json& v, const std::string& at, std::vector<std::string>& out) {
    constexpr size_t kMostNamed = 20;
    if (out.size() >= kMostNamed) return;
    if (v.is_number_float()) {
        if (!std::isfinite(v.get<double>())) out.push_back(at);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) NonFinite(*it, at.empty() ? it.key() : at + "." + it.key(), out);
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) NonFinite(v[i], at + "[" + std::to_string(i) + "]", out);
    }
}
#endif
}  // namespace

void StateDump::Register(std::string name, Section section) {
    // Build assigns sections by key, so one called "log" would overwrite the log array; an empty
    // function would throw when called.
    if (Reserved(name) || name.empty() || !section) {
        Log::Error("State dump section '" + name + "' cannot be registered");
        return;
    }
    for (auto& e : Sections())
        if (e.name == name) {
            e.fn = std::move(section);
            return;
        }
    Sections().push_back({std::move(name), std::move(section)});
}

void StateDump::Unregister(std::string_view name) {
    std::erase_if(Sections(), [&](const Entry& e) { return e.name == name; });
}

bool StateDump::Has(std::string_view name) {
    for (auto& e : Sections())
        if (e.name == name) return true;
    return false;
}

nlohmann::ordered_json StateDump::Build(const World& world) {
    nlohmann::ordered_json j;
    j["scene"] = world.ActiveSceneName();
    j["frame"] = world.FrameCount();
    j["time"] = world.GameTime();
    j["time_scale"] = world.TimeScale();
    auto& log = j["log"] = nlohmann::ordered_json::array();
    for (auto& l : Log::Lines()) {
        log.push_back({{"level", LevelName(l.level)}, {"text", l.text}});
        if (l.count > 1) log.back()["count"] = l.count;
    }
    // A section may add log lines or sections while it runs: walk a copy.
    std::vector<Entry> sections = Sections();
    for (auto& e : sections) {
        nlohmann::ordered_json v = e.fn(world);
        if (!v.is_null()) j[e.name] = std::move(v);
    }
#ifndef __EMSCRIPTEN__  // the page's download stays in its budget; the fuzz campaigns read the desktop's dump
    std::vector<std::string> nonFinite;
    NonFinite(j, "", nonFinite);
    if (!nonFinite.empty()) j["non_finite"] = nonFinite;
#endif
    return j;
}

std::string StateDump::Text(const World& world, int indent) {
    // Text the game did not make valid UTF-8 (a typed name, say) must not stop the dump.
    return Build(world).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace fw
