/*
 * Builds the game's Tuning from JSON text: it starts from the defaults in the struct and
 * overwrites only the fields whose entry is present and a finite number. GameTuning looks up the
 * embedded text and hands it to ParseTuning, which sends each field through Read with its group
 * and key. Bad input ends in a log line, and the fields concerned keep their defaults.
 */
#include "content/Tuning.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/Embedded.h"
#include "engine/scene/Log.h"

namespace fw {
void LinkEmbedded_fw_content();
}

namespace content {

namespace {
template <class T>
void Read(const nlohmann::json& j, const char* group, const char* key, T& out) {
    // A missing group or key keeps the default without a log line. Both checks come first because
    // operator[] on a const json must not be given an absent key.
    if (!j.contains(group) || !j[group].contains(key)) return;
    const auto& v = j[group][key];
    // is_number is tested first, since get<double> throws on a string or an object.
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        fw::Log::Error(std::string("tuning.json: ") + group + "." + key + " is not a finite number; keeping " +
                       std::to_string(out));
        return;
    }
    // An int field loses any fraction: 12.7 is stored as 12.
    out = v.get<T>();
}
}  // namespace

Tuning ParseTuning(std::string_view text) {
    Tuning t;
    // The false turns exceptions off, so a syntax error comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        fw::Log::Error("tuning.json is not valid JSON; using the built-in values");
        return t;
    }
    Read(j, "course", "Max_Length", t.Max_Length);
    Read(j, "course", "ground_tile_length", t.groundTileLength);
    Read(j, "score", "Get_item_score", t.Get_item_score);
    Read(j, "score", "Fly_Score", t.Fly_Score);
    Read(j, "score", "hit_obstac_score", t.hit_obstac_score);
    Read(j, "score", "Take_car_score", t.Take_car_score);
    Read(j, "slingshot", "Max_Pull_Length", t.Max_Pull_Length);
    Read(j, "slingshot", "band_Max_Lenght", t.bandMaxLength);
    Read(j, "crossbow", "Velocity", t.crossbowVelocity);
    Read(j, "bomb_thrower", "Velocity", t.bombVelocity);
    Read(j, "bomb_thrower", "range", t.bombArmRange);
    Read(j, "projectile", "Max_Shoot_Time", t.Max_Shoot_Time);
    Read(j, "projectile", "Fly_Normal_velocity", t.Fly_Normal_velocity);
    Read(j, "projectile", "mass", t.projectileMass);
    Read(j, "projectile", "gravity_scale", t.projectileGravity);
    Read(j, "bird", "mass", t.birdMass);
    Read(j, "bird", "State_Duration_孔明灯", t.lanternDuration);
    Read(j, "bird", "State_Duration_离人泪", t.rampageDuration);
    Read(j, "bird", "collider_radius", t.birdRadius);
    Read(j, "finale", "Angle", t.trackAngle);
    Read(j, "finale", "start_lenght", t.trackStart);
    Read(j, "finale", "end_lenght", t.trackEnd);
    Read(j, "finale", "All_Length", t.trackAll);
    Read(j, "finale", "Max_Speed", t.carMaxSpeed);
    Read(j, "finale", "Add_Speed", t.carAddSpeed);
    return t;
}

const Tuning& GameTuning() {
    fw::LinkEmbedded_fw_content();
    // Parsed on the first call only; later calls return the same object.
    static const Tuning t = [] {
        std::string_view text = fw::Embedded::Find("tuning.json");
        if (text.empty()) {
            fw::Log::Error("tuning.json is missing from the build; using the built-in values");
            return Tuning{};
        }
        return ParseTuning(text);
    }();
    return t;
}

}  // namespace content
