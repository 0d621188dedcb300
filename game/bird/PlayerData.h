// The bird's tuning table: one row of values per body and per hat, looked up by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PlayerData {
    std::string Name;
    float ForwardSpeed = 0;
    float RiseForce = 0;
    float RiseInterval = 0;
    float FallSpeed = 0;
    float GlideDuration = 0;
    float GlideFallSpeed = 0;
    float GlideForwardSpeed = 0;

    PlayerData Clone() const { return *this; }
};

// Base of authored data assets.
class SOData {
  public:
    virtual ~SOData() = default;

  protected:
    // The authored table's source text (CSV); the run reads the parsed rows, not this.
    std::string CSVDataFile;
};

class PlayerSOData : public SOData {
  public:
    std::vector<PlayerData> Datas;

    // Reads the table from CSV text: a header naming the eight columns (any order), then one row per line.
    // On a malformed table returns nothing and says what and where in `error`.
    static std::optional<PlayerSOData> FromCsv(std::string_view text, std::string& error);
};
