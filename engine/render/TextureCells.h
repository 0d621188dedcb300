// Splits a span of texture coordinate 0..scale at whole repeats of the picture, so that a repeated or mirrored
// picture can be drawn cell by cell inside its own region (pictures share atlas pages: the GPU's wrap modes would
// show the neighbours).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace fw {

class TextureCells {
  public:
    struct Cell {
        float s0, s1;  // where the cell starts and ends, as fractions 0..1 of the span
        float f0, f1;  // the picture's coordinate (0..1) there
    };
    // Repeats beyond this many are not drawn (the last cell stretches to the end).
    static constexpr size_t kMaxCells = 256;

    explicit TextureCells(float scale) : cells_(Split(0, std::isfinite(scale) ? scale : 0)) {}
    size_t Count() const { return cells_.size(); }
    const Cell& At(size_t i) const { return cells_[i]; }
    const std::vector<Cell>& Cells() const { return cells_; }

    // The cells of the span [u0, u1] of texture coordinate (any direction), as fractions of that span.
    static std::vector<Cell> Split(float u0, float u1) {
        std::vector<Cell> out;
        if (!std::isfinite(u0) || !std::isfinite(u1)) return out;
        if (u0 == u1) {
            float k = std::floor(u0);
            out.push_back({0, 1, u0 - k, u0 - k});
            return out;
        }
        float len = u1 - u0;
        float a = u0;
        size_t guard = 0;
        while (guard++ < kMaxCells) {
            // The next whole number strictly past a in the direction of travel.
            float b = u1 > u0 ? std::floor(a) + 1 : std::ceil(a) - 1;
            if ((u1 > u0 && b >= u1) || (u1 < u0 && b <= u1) || guard == kMaxCells) b = u1;
            float k = std::floor((a + b) * 0.5f);
            out.push_back({(a - u0) / len, (b - u0) / len, a - k, b - k});
            if (b == u1) break;
            a = b;
        }
        return out;
    }

  private:
    std::vector<Cell> cells_;
};

}  // namespace fw
