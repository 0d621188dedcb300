// A flown run as one short text that fits in a link: the course's seed, the loadout, the score and the bird's path
// from the handover to the end, sampled ten times a second. The same text is a challenge to a friend and the ghost
// the device keeps of its best run on a course.
//
// Text: "fw1." then the bytes below in URL-safe base64 (A-Z a-z 0-9 - _, no padding):
//   version (1 byte) | seed (varint) | loadout (1 byte: body, hat, launcher) | score (float, 4 bytes) |
//   sample count (varint) | first sample (two zigzag varints, hundredths of a unit) | per-axis code widths (1 byte) |
//   the later samples: each axis's change of step, zigzag, Exp-Golomb coded, bit-packed |
//   FNV-1a checksum of all that (4 bytes)
// Positions are kept in hundredths of a unit, so a replayed ghost stands within 0.005 units of where the bird was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Math.h"
#include "game/bird/PlayerTypes.h"

struct Ghost_Path {
    // Seconds between two samples: the first is taken at the handover.
    static constexpr float Interval = 0.1f;
    // Physics steps of 0.02 s between two samples.
    static constexpr int Steps_Per_Sample = 5;
    // Five minutes of flight; a longer run's ghost stops there.
    static constexpr int Max_Samples = 3000;
    // Positions are kept to this fraction of a unit.
    static constexpr float Quantum = 0.01f;

    std::vector<fw::Vec2> points;

    float Duration() const { return points.empty() ? 0 : float(points.size() - 1) * Interval; }
    // Where the ghost is `seconds` after the handover, between the two samples around it; the last sample once its
    // run is over.
    fw::Vec2 At(float seconds) const;
    // Every point as the text keeps it (in hundredths of a unit).
    void Quantise();
    bool operator==(const Ghost_Path&) const = default;
};

struct Challenge {
    // The text's version: a text of another is refused.
    static constexpr int Version = 1;
    // The longest text taken (a link's fragment stays well inside what browsers and chat apps carry).
    static constexpr size_t Max_Text = 4000;

    uint64_t seed = 0;
    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType weapon = PlayerWeaponryType::W_机关帽;
    int shooter_id = 0;
    float score = 0;
    Ghost_Path ghost;

    bool operator==(const Challenge&) const = default;
};

// The run's text. A path too long for Max_Text is cut short at its end until it fits.
std::string Write_Challenge(const Challenge& c);

struct Challenge_Read {
    enum class Fault { None, Empty, Too_Long, Not_A_Challenge, Other_Version, Bad_Character, Damaged };
    std::optional<Challenge> challenge;
    Fault fault = Fault::None;
    // Why it was refused: one short phrase ("it is damaged", ...).
    std::string error;
};
Challenge_Read Read_Challenge(std::string_view text);
