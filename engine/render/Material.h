// A renderer's own material: the texture properties its drawing reads, by name ("_MainTex" is the picture). Each
// renderer holds an instance of its own, so changing one line's material never changes another's.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Math.h"

namespace fw {

class Material {
  public:
    static constexpr std::string_view kMainTex = "_MainTex";

    // The property's texture scale; (1, 1) for one never set.
    Vec2 GetTextureScale(std::string_view property) const {
        for (const auto& [name, scale] : scales_)
            if (name == property) return scale;
        return {1, 1};
    }
    // A scale that is not finite is refused (false) and the property keeps its scale.
    bool SetTextureScale(std::string_view property, Vec2 scale) {
        if (!std::isfinite(scale.x) || !std::isfinite(scale.y)) return false;
        for (auto& [name, s] : scales_)
            if (name == property) {
                s = scale;
                return true;
            }
        scales_.emplace_back(std::string(property), scale);
        return true;
    }

  private:
    std::vector<std::pair<std::string, Vec2>> scales_;
};

}  // namespace fw
