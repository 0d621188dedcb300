/*
 * Rebuilds a TrueType font around a chosen set of characters. CutFont finds the source tables,
 * maps the characters to glyphs, adds the glyphs that composites refer to, and numbers them all
 * anew in one list, oldOf. The outlines, offsets, metrics and character map are then written in
 * that order, so the tables agree on every glyph number. Source values are big-endian and mostly
 * read through Reader, while the Put and Set helpers write the output the same way.
 * CollectCharacters prepares the character set from UTF-8 text.
 */
#include "tools/font/FontCut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace fwtools {

namespace {

// A read past the end yields 0 and clears ok, which is never set again, so a caller can do many
// reads and test ok once afterwards.
struct Reader {
    const std::vector<uint8_t>& d;
    bool ok = true;
    uint32_t U8(size_t at) {
        if (at >= d.size()) {
            ok = false;
            return 0;
        }
        return d[at];
    }
    uint32_t U16(size_t at) { return (U8(at) << 8) | U8(at + 1); }
    uint32_t U32(size_t at) { return (U16(at) << 16) | U16(at + 2); }
};

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x >> 16);
    Put16(v, x & 0xFFFF);
}
// Overwrites bytes that must already exist; the Put functions append instead.
void Set16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x >> 8);
    v[at + 1] = uint8_t(x);
}
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Set16(v, at, x >> 16);
    Set16(v, at + 2, x & 0xFFFF);
}
// Sums big-endian 32-bit words modulo 2^32, filling a short last word with zeros: bytes 00 00 00
// 01 02 give 1 + 0x02000000 = 0x02000001.
uint32_t Checksum(const std::vector<uint8_t>& v, size_t at, size_t len) {
    uint32_t sum = 0;
    for (size_t i = 0; i < len; i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < len ? v[at + i + k] : 0);
        sum += w;
    }
    return sum;
}

// Flag bits of a composite glyph's part record. They decide how long the record is and whether
// another follows, so both walks over the parts need them.
constexpr uint32_t kArgWords = 0x0001, kHaveScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040, kTwoByTwo = 0x0080,
                   kInstructions = 0x0100;

}  // namespace

void CollectCharacters(const std::string& s, std::set<uint32_t>& into) {
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i++]);
        // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a
        // character. For E4 B8 AD, extra is 2, the mask 0x3F >> 2 keeps 4, and the two following
        // bytes extend it to 0x138 and then 0x4E2D.
        int extra = c < 0x80 ? 0 : (c & 0xF8) == 0xF0 ? 3 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xE0) == 0xC0 ? 1 : -1;
        if (extra < 0) continue;
        uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool good = true;
        for (int k = 0; k < extra && good; ++k) {
            // The offending byte is not consumed, so it is read again as a possible start and a
            // broken sequence does not swallow the next character.
            if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
        }
        // Control characters, surrogates and values beyond Unicode are dropped, so a line break in
        // the text never asks for a glyph.
        if (good && cp >= 0x20 && cp != 0x7F && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF) into.insert(cp);
    }
}

// Returns false with error set on failure. Characters without a glyph are no failure: they are
// appended to out.missing, which is not cleared here.
bool CutFont(const std::vector<uint8_t>& src, int face, const std::set<uint32_t>& characters, CutResult& out,
             std::string& error) {
    Reader r{src};
    if (src.size() < 12) {
        error = "not a font file";
        return false;
    }
    size_t faceOffset = 0;
    if (std::memcmp(src.data(), "ttcf", 4) == 0) {
        uint32_t n = r.U32(8);
        if (face < 0 || uint32_t(face) >= n) {
            error = "the collection has no face " + std::to_string(face);
            return false;
        }
        // Face offsets follow the 12-byte collection header, four bytes each, so face 2 is read at
        // 20. For a plain font, face is ignored and the offset stays 0.
        faceOffset = r.U32(12 + 4 * size_t(face));
    }
    std::map<std::string, std::pair<size_t, size_t>> tables;
    uint32_t numTables = r.U16(faceOffset + 4);
    for (uint32_t i = 0; i < numTables; ++i) {
        size_t rec = faceOffset + 12 + 16 * size_t(i);
        if (rec + 16 > src.size()) break;
        std::string tag(reinterpret_cast<const char*>(&src[rec]), 4);
        size_t off = r.U32(rec + 8), len = r.U32(rec + 12);
        // Table offsets count from the start of the file, even in a collection. An entry that
        // reaches past the end is not recorded, so a required table then counts as absent.
        if (off + len <= src.size()) tables[tag] = {off, len};
    }
    for (const char* need : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap"})
        if (!tables.count(need)) {
            error = std::string("the font has no '") + need + "' table (only TrueType outlines can be cut)";
            return false;
        }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, src.data(), int(faceOffset))) {
        error = "stb_truetype cannot read the font";
        return false;
    }

    size_t head = tables["head"].first, hhea = tables["hhea"].first, maxp = tables["maxp"].first;
    size_t hmtx = tables["hmtx"].first, loca = tables["loca"].first, glyf = tables["glyf"].first;
    uint32_t numGlyphs = r.U16(maxp + 4);
    bool longLoca = r.U16(head + 50) != 0;
    // At least 1, because the last full metric is looked up at numHMetrics - 1.
    uint32_t numHMetrics = std::max<uint32_t>(1, r.U16(hhea + 34));
    // A glyph's length is the gap to the next loca entry, and equal entries mean an empty glyph.
    // Short entries store half the offset: 10 and 25 give a start of 20 and a length of 30.
    auto glyphRange = [&](uint32_t g, size_t& at, size_t& len) {
        size_t a = longLoca ? r.U32(loca + 4 * size_t(g)) : 2 * size_t(r.U16(loca + 2 * size_t(g)));
        size_t b = longLoca ? r.U32(loca + 4 * size_t(g) + 4) : 2 * size_t(r.U16(loca + 2 * size_t(g) + 2));
        at = glyf + a;
        len = b > a ? b - a : 0;
    };

    // New glyph order: .notdef, then the characters' glyphs in character order, then composite parts.
    std::vector<uint32_t> oldOf{0};
    std::map<uint32_t, uint32_t> newOf{{0, 0}};
    std::vector<std::pair<uint32_t, uint32_t>> cmap;  // character -> new glyph
    // Returns the existing number or appends the glyph, so characters and composites that share a
    // glyph get one copy.
    auto add = [&](uint32_t g) {
        auto it = newOf.find(g);
        if (it != newOf.end()) return it->second;
        uint32_t id = uint32_t(oldOf.size());
        newOf[g] = id;
        oldOf.push_back(g);
        return id;
    };
    for (uint32_t cp : characters) {
        int g = stbtt_FindGlyphIndex(&info, int(cp));
        if (g <= 0 || uint32_t(g) >= numGlyphs) {
            out.missing.push_back(cp);
            continue;
        }
        cmap.push_back({cp, add(uint32_t(g))});
    }
    // Walks by index because add grows oldOf during the loop. Appended parts are visited in turn,
    // which resolves composites made of composites; since add takes a glyph once, parts that refer
    // to each other cannot loop forever.
    for (size_t i = 0; i < oldOf.size(); ++i) {
        size_t at, len;
        glyphRange(oldOf[i], at, len);
        // Ten bytes is the glyph header, and a negative contour count marks a composite.
        if (len < 10 || int16_t(r.U16(at)) >= 0) continue;
        size_t p = at + 10;
        for (;;) {
            uint32_t flags = r.U16(p), part = r.U16(p + 2);
            if (part < numGlyphs) add(part);
            // Flags and part number take 4 bytes, the arguments 2 or 4, the transform up to 8.
            // Word arguments with a single scale make 4 + 4 + 2 = 10.
            p += 4 + ((flags & kArgWords) ? 4 : 2) +
                 ((flags & kHaveScale)  ? 2
                  : (flags & kXYScale)  ? 4
                  : (flags & kTwoByTwo) ? 8
                                        : 0);
            if (!(flags & kMore) || !r.ok || p >= at + len) break;
        }
    }
    if (!r.ok) {
        error = "the font's glyph data is damaged";
        return false;
    }

    // Outlines, without hinting instructions (stb_truetype does not run them).
    std::vector<uint8_t> glyfOut, locaOut, hmtxOut;
    for (uint32_t g : oldOf) {
        // Written before anything can skip the glyph, so a skipped one gets the same offset as its
        // successor and reads as empty.
        Put32(locaOut, uint32_t(glyfOut.size()));
        // Glyphs past the full metrics share the last advance and have only a side bearing. With 3
        // full metrics, glyph 5 takes its advance at 8 and its bearing at 12 + 2 * 2 = 16.
        uint32_t aw = g < numHMetrics ? r.U16(hmtx + 4 * size_t(g)) : r.U16(hmtx + 4 * size_t(numHMetrics - 1));
        uint32_t lsb = g < numHMetrics ? r.U16(hmtx + 4 * size_t(g) + 2)
                                       : r.U16(hmtx + 4 * size_t(numHMetrics) + 2 * size_t(g - numHMetrics));
        Put16(hmtxOut, aw);
        Put16(hmtxOut, lsb);
        size_t at, len;
        glyphRange(g, at, len);
        if (len < 10) continue;
        int16_t contours = int16_t(r.U16(at));
        std::vector<uint8_t> b(src.begin() + long(at), src.begin() + long(at + len));
        if (contours >= 0) {
            // The instruction length follows the contour end points, at 10 + 2 * 2 = 14 for two
            // contours. The instructions are cut out and the length set to 0, so the point data
            // follows it directly.
            size_t il = 10 + 2 * size_t(contours);
            if (il + 2 > b.size()) continue;
            size_t n = (size_t(b[il]) << 8) | b[il + 1];
            if (il + 2 + n > b.size()) continue;
            b.erase(b.begin() + long(il + 2), b.begin() + long(il + 2 + n));
            b[il] = b[il + 1] = 0;
        } else {
            size_t p = 10;
            for (;;) {
                uint32_t flags = (uint32_t(b[p]) << 8) | b[p + 1];
                uint32_t part = (uint32_t(b[p + 2]) << 8) | b[p + 3];
                // Part numbers still refer to the source font and must be changed to the new
                // order.
                Set16(b, p + 2, newOf.count(part) ? newOf[part] : 0);
                if (flags & kInstructions) Set16(b, p, flags & ~kInstructions);
                p += 4 + ((flags & kArgWords) ? 4 : 2) +
                     ((flags & kHaveScale)  ? 2
                      : (flags & kXYScale)  ? 4
                      : (flags & kTwoByTwo) ? 8
                                            : 0);
                if (!(flags & kMore) || p + 4 > b.size()) break;
            }
            // Composite instructions sit behind the last part, so cutting here drops them,
            // matching the flag cleared above.
            b.resize(std::min(p, b.size()));
        }
        glyfOut.insert(glyfOut.end(), b.begin(), b.end());
        while (glyfOut.size() % 4) glyfOut.push_back(0);
    }
    // One entry more than there are glyphs, giving the last glyph its end.
    Put32(locaOut, uint32_t(glyfOut.size()));

    auto copyOf = [&](const char* tag) {
        auto [at, len] = tables[tag];
        return std::vector<uint8_t>(src.begin() + long(at), src.begin() + long(at + len));
    };
    std::vector<uint8_t> headOut = copyOf("head"), hheaOut = copyOf("hhea"), maxpOut = copyOf("maxp");
    // The patches below write up to byte 52 of head, 36 of hhea and 6 of maxp.
    if (headOut.size() < 54 || hheaOut.size() < 36 || maxpOut.size() < 6) {
        error = "the font's header tables are too short";
        return false;
    }
    Set32(headOut, 8, 0);
    // Offsets were written as 32-bit values whatever the source used. The metric count below
    // likewise equals the glyph count, because each glyph got a full pair.
    Set16(headOut, 50, 1);
    Set16(hheaOut, 34, uint32_t(oldOf.size()));
    Set16(maxpOut, 4, uint32_t(oldOf.size()));

    // A format 12 character map (Windows, full Unicode), runs of consecutive characters and glyphs merged.
    std::vector<std::array<uint32_t, 3>> groups;
    // A group is first character, last character, first glyph: A, B, C on glyphs 1, 2, 3 become
    // {65, 67, 1}. Characters arrive in ascending order from the set; a gap, or a glyph out of
    // step, starts a new group.
    for (auto [cp, g] : cmap) {
        if (!groups.empty() && groups.back()[1] + 1 == cp && groups.back()[2] + (cp - groups.back()[0]) == g)
            groups.back()[1] = cp;
        else
            groups.push_back({cp, cp, g});
    }
    std::vector<uint8_t> cmapOut;
    Put16(cmapOut, 0);
    Put16(cmapOut, 1);
    Put16(cmapOut, 3);
    Put16(cmapOut, 10);
    Put32(cmapOut, 12);
    Put16(cmapOut, 12);
    Put16(cmapOut, 0);
    // 16 bytes of subtable header plus 12 per group, so two groups give 40.
    Put32(cmapOut, uint32_t(16 + 12 * groups.size()));
    Put32(cmapOut, 0);
    Put32(cmapOut, uint32_t(groups.size()));
    for (auto& gr : groups)
        for (uint32_t v : gr) Put32(cmapOut, v);

    std::vector<uint8_t> postOut;
    // Version 3 carries no glyph names, so no name list has to follow the new order; the remaining
    // 28 header bytes come from the source if it has them.
    Put32(postOut, 0x00030000);
    if (tables.count("post") && tables["post"].second >= 32) {
        std::vector<uint8_t> p = copyOf("post");
        postOut.insert(postOut.end(), p.begin() + 4, p.begin() + 32);
    } else {
        postOut.resize(32, 0);
    }

    std::map<std::string, std::vector<uint8_t>> outTables{{"cmap", cmapOut}, {"glyf", glyfOut}, {"head", headOut},
                                                          {"hhea", hheaOut}, {"hmtx", hmtxOut}, {"loca", locaOut},
                                                          {"maxp", maxpOut}, {"post", postOut}};
    if (tables.count("OS/2")) outTables["OS/2"] = copyOf("OS/2");

    std::vector<uint8_t>& f = out.font;
    f.clear();
    uint16_t n = uint16_t(outTables.size());
    // Search fields of the file header: 9 tables give pow2 8 and log2 3, hence 128, 3 and 144 -
    // 128 = 16.
    uint16_t pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    Put32(f, 0x00010000);
    Put16(f, n);
    Put16(f, pow2 * 16u);
    Put16(f, log2);
    Put16(f, n * 16u - pow2 * 16u);
    size_t dir = f.size();
    // Reserves the directory first, so table offsets are final when the loop fills in the records.
    f.resize(dir + 16 * size_t(n), 0);
    size_t i = 0, headAt = 0;
    for (auto& [tag, data] : outTables) {  // std::map keeps the tags sorted, as the directory wants
        while (f.size() % 4) f.push_back(0);
        size_t at = f.size();
        if (tag == "head") headAt = at;
        f.insert(f.end(), data.begin(), data.end());
        size_t rec = dir + 16 * i++;
        std::memcpy(&f[rec], tag.data(), 4);
        // Position and length leave out the padding. The head table is summed while its adjustment
        // field is still 0, as set earlier.
        Set32(f, rec + 4, Checksum(f, at, data.size()));
        Set32(f, rec + 8, uint32_t(at));
        Set32(f, rec + 12, uint32_t(data.size()));
    }
    while (f.size() % 4) f.push_back(0);
    // Must come last, since it sums the finished file including the directory; with this value
    // stored, the whole file sums to 0xB1B0AFBA.
    Set32(f, headAt + 8, 0xB1B0AFBAu - Checksum(f, 0, f.size()));
    // Includes .notdef and composite parts, so it can exceed the number of characters.
    out.glyphs = oldOf.size();
    return true;
}

}  // namespace fwtools
