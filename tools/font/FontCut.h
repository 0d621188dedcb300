// Cuts a TrueType font down to the glyphs of a set of characters, so the browser build carries only the letters
// the game shows. The result keeps what stb_truetype reads: outlines, metrics and a character map.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fwtools {

struct CutResult {
    std::vector<uint8_t> font;      // a standalone .ttf
    std::vector<uint32_t> missing;  // characters the source font has no glyph for
    size_t glyphs = 0;
};

// `face` picks a font of a collection (.ttc); 0 for a plain .ttf.
bool CutFont(const std::vector<uint8_t>& source, int face, const std::set<uint32_t>& characters, CutResult& out,
             std::string& error);

// Every character of UTF-8 text, added to `into`.
void CollectCharacters(const std::string& utf8, std::set<uint32_t>& into);

}  // namespace fwtools
