/*
 * Turns the root attributes of SVG pictures into metadata, arranges pictures on power-of-two atlas
 * pages, and keeps the one table from picture name to Sprite that lookups read. Pictures go
 * through Layout to become an ArtAtlas, which is either written out as a JSON index or turned into
 * textures and registered sprites. Loading runs the other way: LoadIndex checks an index in full,
 * then creates the page textures, clears the table and registers the new sprites. The painted
 * route reads the same index without pixels and lays it out again at a scale for a painter to
 * fill. The table is shared without a lock, so its users must not run at the same time, and
 * pointers from Find or Get end with Art::Clear.
 */
#include "engine/render/Art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace fw {

namespace {

// std::less<> lets the map and sets be searched with a string_view directly, so a lookup of a
// known name builds no temporary string.
struct Registry {
    std::map<std::string, Sprite, std::less<>> sprites;
    // Names already complained about by Art::Get, so a picture missing in a lookup that repeats is
    // logged once.
    std::set<std::string, std::less<>> warned;
    std::set<std::string, std::less<>> asked;  // every picture looked up so far
    std::vector<std::string> newlyAsked;       // ... of which these since the last TakeAsked
};

Registry& R() {
    static Registry r;
    return r;
}

// The border goes on both sides, so a 100x50 picture takes 108x58 on its page. Filtering at a
// picture's edge then reads copies of its own edge and not its neighbour's pixels.
constexpr int kGutter = 4;

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

bool FileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The smallest power of two that is at least v: 300 gives 512, 256 stays 256, and anything up to 1
// gives 1. v must not exceed 2^30, the largest power of two an int holds.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// --- reading the root <svg> ---------------------------------------------------------------------------------

// The text of the first <svg ...> start tag, without "<svg" and ">"; quoted values may hold '>'.
bool RootTag(std::string_view text, std::string_view& tag) {
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        // Comments are skipped whole, so an <svg> inside one is not taken for the root. A comment
        // that never closes ends the search.
        if (text.compare(i, 4, "<!--") == 0) {
            size_t e = text.find("-->", i + 4);
            if (e == std::string_view::npos) return false;
            i = e + 3;
            continue;
        }
        // The character after "<svg" must end the name, otherwise a longer element name starting
        // with the same letters would match. The size test comes first because text[i + 4] is read
        // next.
        if (text.compare(i, 4, "<svg") == 0 && i + 4 < text.size() &&
            (std::isspace(static_cast<unsigned char>(text[i + 4])) || text[i + 4] == '>' || text[i + 4] == '/')) {
            size_t j = i + 4;
            // Holds the quote character that opened the current value, or 0 outside one. Only the
            // same character closes it, so "it's" in double quotes stays one value.
            char quote = 0;
            for (; j < text.size(); ++j) {
                char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    // The result is a view into text, which must outlive it. For a self-closing
                    // element it still ends in '/', which Attributes steps over.
                    tag = text.substr(i + 4, j - (i + 4));
                    return true;
                }
            }
            return false;
        }
        ++i;
    }
    return false;
}

// Splits a start tag into names and values; a name given twice keeps its last value. For example,
// width="64" data-tile=x / gives width as 64 and data-tile as x, and the final slash is dropped.
// Character entities inside values are left as written.
std::map<std::string, std::string, std::less<>> Attributes(std::string_view tag) {
    std::map<std::string, std::string, std::less<>> out;
    size_t i = 0;
    auto space = [&] {
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    };
    while (true) {
        space();
        size_t start = i;
        while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '/')
            ++i;
        // No name could be read here, so the position is at a stray '=' or '/' or at the end.
        // Stepping over the character is what keeps the loop moving; without it the same position
        // would be tried forever.
        if (i == start) {
            if (i < tag.size()) {
                ++i;
                continue;
            }
            break;
        }
        std::string name(tag.substr(start, i - start));
        space();
        if (i >= tag.size() || tag[i] != '=') {
            out[name] = "";
            continue;
        }
        ++i;
        space();
        if (i >= tag.size()) break;
        char q = tag[i];
        if (q == '"' || q == '\'') {
            size_t e = tag.find(q, i + 1);
            // A value whose quote never closes is dropped, along with the rest of the tag;
            // attributes read before it are kept.
            if (e == std::string_view::npos) break;
            out[name] = std::string(tag.substr(i + 1, e - i - 1));
            i = e + 1;
        } else {
            size_t s = i;
            while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
            out[name] = std::string(tag.substr(s, i - s));
        }
    }
    return out;
}

// Accepts a number with or without "px" and rounds it: "64px" gives 64 and "12.6" gives 13. The
// range is tested before rounding, so "0.6" is refused although it would round to 1. out is
// written only on success.
bool PixelSize(const std::string& v, int& out) {
    std::string t = v;
    if (t.size() > 2 && t.compare(t.size() - 2, 2, "px") == 0) t.resize(t.size() - 2);
    auto f = ParseFloat(t);
    if (!f || *f < 1 || *f > 16384) return false;
    out = int(std::lround(*f));
    return true;
}

// Splits at whitespace and commas, and a run of them counts as one break: "0.5, 1" gives "0.5" and
// "1". Empty text gives no words.
std::vector<std::string> Words(const std::string& v) {
    std::vector<std::string> w;
    std::string cur;
    for (char c : v) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
}

// --- packing ---------------------------------------------------------------------------------------------------

// Halves a picture (box filter over straight alpha, weighted by alpha so edges keep their colour).
void Halve(ArtPicture& p) {
    int w = p.info.width, h = p.info.height;
    // An odd side rounds down and its last row or column is not sampled: width 5 becomes 2, made
    // from columns 0 to 3. A side of 1 stays 1.
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> out(size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters only for a side of 1, where the second sample would lie
                    // outside; the same pixel is then counted twice.
                    int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
                    const uint8_t* s = &p.rgba[(size_t(sy) * w + sx) * 4];
                    float a = s[3];
                    sum[0] += s[0] * a;
                    sum[1] += s[1] * a;
                    sum[2] += s[2] * a;
                    sum[3] += a;
                }
            uint8_t* d = &out[(size_t(y) * nw + x) * 4];
            // Dividing by the summed alpha keeps clear pixels from darkening the edge. One opaque
            // red pixel among three clear ones gives red 255 with alpha 64 (255 / 4, rounded), not
            // a dark red. A block that is wholly clear has no sum to divide by and becomes black.
            for (int c = 0; c < 3; ++c) d[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
            d[3] = uint8_t(std::lround(sum[3] / 4));
        }
    p.rgba = std::move(out);
    p.info.width = nw;
    p.info.height = nh;
    // Scaling by the real width ratio, not by one half, keeps the width in world units for odd
    // sizes too: 5 pixels at 200 per unit become 2 pixels at 80 per unit, both 0.025 units.
    p.info.pixelsPerUnit *= float(nw) / float(w);
}

// x and y are the corner of the picture itself, not of its gutter, so the loops start kGutter
// pixels before them and write the border in the same pass as the picture.
void Blit(ArtAtlas::Page& page, const ArtPicture& p, int x, int y) {
    int w = p.info.width, h = p.info.height;
    for (int dy = -kGutter; dy < h + kGutter; ++dy)
        for (int dx = -kGutter; dx < w + kGutter; ++dx) {
            int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
            // Outside the picture: the nearest edge pixel, or the opposite edge along an axis that tiles.
            int sx = p.info.tileX ? ((dx % w) + w) % w : std::clamp(dx, 0, w - 1);
            // C++'s % keeps the sign of the left side, hence the second step: with h = 3 and dy =
            // -4, -4 % 3 is -1, and adding 3 gives row 2. This also covers tiling pictures smaller
            // than the gutter. Without tiling, dy = -4 clamps to row 0.
            int sy = p.info.tileY ? ((dy % h) + h) % h : std::clamp(dy, 0, h - 1);
            const uint8_t* s = &p.rgba[(size_t(sy) * w + sx) * 4];
            uint8_t* d = &page.rgba[(size_t(py) * page.width + px) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = s[3];
        }
}

// Leaves out untouched when the key is absent or not a number, so a caller can set a default first
// and ignore the result. Reading into an int drops a fraction.
template <class T>
bool Num(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    out = it->get<T>();
    return true;
}

}  // namespace

// --- Art -----------------------------------------------------------------------------------------------------

const Sprite* Art::Find(std::string_view name) {
    // A miss returns null without logging or being recorded. The pointer is to a map node, so
    // registering other pictures does not move it; registering the same name changes the sprite
    // behind it, and Clear ends it.
    auto& r = R();
    auto it = r.sprites.find(name);
    if (it == r.sprites.end()) return nullptr;
    // insert reports true only for a name not yet in asked, so newlyAsked gets a name once, at its
    // first successful lookup, however often it is drawn.
    if (r.asked.insert(it->first).second) r.newlyAsked.push_back(it->first);
    return &it->second;
}

// Hands over the list and leaves an empty one behind. The names stay in asked, so a picture is not
// reported a second time until Clear has forgotten it.
std::vector<std::string> Art::TakeAsked() {
    return std::exchange(R().newlyAsked, {});
}

const Sprite& Art::Get(std::string_view name) {
    if (const Sprite* s = Find(name)) return *s;
    static const Sprite kNone = [] {
        Sprite s;
        s.sizePixels = {0, 0};
        return s;
    }();
    auto& r = R();
    if (r.warned.insert(std::string(name)).second)
        Log::Warning("No picture named '" + std::string(name) + "' in the art (" + std::to_string(r.sprites.size()) +
                     " pictures loaded)");
    return kNone;
}

std::vector<std::string> Art::Names() {
    std::vector<std::string> out;
    for (auto& [n, _] : R().sprites) out.push_back(n);
    return out;
}

size_t Art::Count() {
    return R().sprites.size();
}

// A sprite of the same name is replaced in place. The asked set is not touched, so a replaced
// picture that was already looked up is not reported again by TakeAsked.
void Art::Register(Sprite sprite) {
    std::string name = sprite.name;
    R().warned.erase(name);
    R().sprites[name] = std::move(sprite);
}

// Ends the sprites that Find and Get have handed out and restarts the record of what was asked
// for. The page textures belong to TextureStore and are not touched here.
void Art::Clear() {
    R().sprites.clear();
    R().warned.clear();
    R().asked.clear();
    R().newlyAsked.clear();
}

// --- sources ---------------------------------------------------------------------------------------------------

bool ParseArtSource(std::string_view text, ArtInfo& info, std::string& error, std::string& warning) {
    // Only a missing root or a missing or bad size is an error. Bad optional attributes are
    // gathered into warning, and the field concerned keeps the value the caller passed in. The
    // name is not set here, and a failure over the height can leave the new width in info.
    std::string_view tag;
    if (!RootTag(text, tag)) {
        error = "no <svg> element";
        return false;
    }
    auto attrs = Attributes(tag);
    auto get = [&](const char* k) -> const std::string* {
        auto it = attrs.find(k);
        return it == attrs.end() ? nullptr : &it->second;
    };
    const std::string* w = get("width");
    const std::string* h = get("height");
    if (!w || !h) {
        error = "the <svg> element needs width and height in pixels";
        return false;
    }
    if (!PixelSize(*w, info.width) || !PixelSize(*h, info.height)) {
        error = "width and height must be pixel sizes from 1 to 16384, not \"" + *w + "\" and \"" + *h + "\"";
        return false;
    }
    std::vector<std::string> bad;
    if (const std::string* v = get("data-ppu")) {
        auto f = ParseFloat(*v);
        if (f && *f > 0)
            info.pixelsPerUnit = *f;
        else
            bad.push_back("data-ppu=\"" + *v + "\"");
    }
    if (const std::string* v = get("data-pivot")) {
        auto words = Words(*v);
        std::optional<float> x, y;
        if (words.size() == 2) {
            x = ParseFloat(words[0]);
            y = ParseFloat(words[1]);
        }
        // The pivot is taken as a pair or not at all, so one bad number never leaves half of it
        // changed.
        if (x && y)
            info.pivot = {*x, *y};
        else
            bad.push_back("data-pivot=\"" + *v + "\"");
    }
    if (const std::string* v = get("data-tile")) {
        if (*v == "x" || *v == "y" || *v == "xy" || *v == "yx") {
            info.tileX = v->find('x') != std::string::npos;
            info.tileY = v->find('y') != std::string::npos;
        } else if (!v->empty()) {
            bad.push_back("data-tile=\"" + *v + "\"");
        }
    }
    warning.clear();
    // The first item gets the opening word and the others a comma, as in: ignored data-ppu="0",
    // data-tile="z". With nothing bad the warning stays empty.
    for (auto& b : bad) warning += (warning.empty() ? "ignored " : ", ") + b;
    return true;
}

// --- atlases ---------------------------------------------------------------------------------------------------

namespace {

struct Place {
    // Index into the infos given to Layout, not into its sorted order. PackArt and LayoutArt use
    // it to find the picture again, so their lists must keep their order after Layout.
    size_t picture;
    int page, x, y;  // the top-left corner of the picture's gutter
};

// Shelves: rows of pictures left to right, a new row under the tallest of the last, a new page when full. The
// pictures must fit a page with their gutter. Fills in the pages' sizes (powers of two).
std::vector<Place> Layout(const std::vector<ArtInfo>& infos, int maxPage, std::vector<ArtAtlas::Page>& outPages) {
    // Tallest first, then widest, then by name: the same pictures always pack the same way.
    std::vector<size_t> order(infos.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ArtInfo &x = infos[a], &y = infos[b];
        if (x.height != y.height) return x.height > y.height;
        if (x.width != y.width) return x.width > y.width;
        return x.name < y.name;
    });
    std::vector<Place> places;
    struct Shelf {
        int y, height, x;
    };
    std::vector<std::vector<Shelf>> pages;
    std::vector<int> used;  // page heights in use
    std::vector<int> usedW;
    for (size_t idx : order) {
        // From here on sizes include the gutter on both sides, so shelves can touch without
        // pictures sharing border pixels.
        int w = infos[idx].width + 2 * kGutter, h = infos[idx].height + 2 * kGutter;
        bool placed = false;
        // Takes the first page with space, trying its shelves before opening a new one below them.
        // The sort makes existing shelves at least as tall as the next picture, so in effect the
        // width decides. With maxPage 256 and three 100x50 pictures, each takes 108x58: two fill a
        // shelf up to x = 216, and the third would reach 324, so it starts a shelf at y = 58.
        for (size_t pg = 0; pg < pages.size() && !placed; ++pg) {
            for (Shelf& s : pages[pg])
                if (h <= s.height && s.x + w <= maxPage) {
                    places.push_back({idx, int(pg), s.x, s.y});
                    s.x += w;
                    usedW[pg] = std::max(usedW[pg], s.x);
                    placed = true;
                    break;
                }
            if (!placed && used[pg] + h <= maxPage) {
                pages[pg].push_back({used[pg], h, w});
                places.push_back({idx, int(pg), 0, used[pg]});
                used[pg] += h;
                usedW[pg] = std::max(usedW[pg], w);
                placed = true;
            }
        }
        if (!placed) {
            // Nothing checks the size here: a picture larger than maxPage would get a page larger
            // than maxPage. PackArt and LayoutArt shrink theirs beforehand.
            pages.push_back({{0, h, w}});
            used.push_back(h);
            usedW.push_back(w);
            places.push_back({idx, int(pages.size() - 1), 0, 0});
        }
    }
    outPages.assign(pages.size(), {});
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        // Three 108x58 places on a 256 page use 216x116, which becomes 256x128. As the callers
        // pass a power of two for maxPage, rounding up cannot go past it. The pixels are left
        // empty for the caller to fill.
        outPages[pg].width = NextPow2(usedW[pg]);
        outPages[pg].height = NextPow2(used[pg]);
    }
    return places;
}

void SortByName(std::vector<ArtAtlas::Entry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const ArtAtlas::Entry& a, const ArtAtlas::Entry& b) { return a.info.name < b.info.name; });
}

}  // namespace

ArtAtlas PackArt(std::vector<ArtPicture> pictures, int maxPage) {
    ArtAtlas atlas;
    // Rounded up, so 1000 allows pages of 1024, with 64 as the least. Layout rounds page sizes up
    // as well, and a limit that was no power of two could be exceeded there.
    maxPage = std::max(64, NextPow2(maxPage));
    const int room = maxPage - 2 * kGutter;
    std::vector<ArtPicture> ok;
    for (auto& p : pictures) {
        // Blit and Halve index the pixels by width and height alone, so a buffer of another length
        // must not get past this point. The factors are widened before multiplying so that the
        // product does not overflow an int.
        if (p.info.width <= 0 || p.info.height <= 0 ||
            p.rgba.size() != size_t(p.info.width) * size_t(p.info.height) * 4) {
            Log::Error("Picture '" + p.info.name + "' has pixels that do not match its size; left out");
            continue;
        }
        bool halved = false;
        // Both sides are halved together, so the shape is kept apart from rounding. With 2040
        // pixels of room, a 3000x1000 picture becomes 1500x500 in one step.
        while (p.info.width > room || p.info.height > room) {
            Halve(p);
            halved = true;
        }
        if (halved)
            Log::Warning("Picture '" + p.info.name + "' is larger than an atlas page; packed at " +
                         std::to_string(p.info.width) + "x" + std::to_string(p.info.height));
        ok.push_back(std::move(p));
    }
    // Copied after the halving, so Layout sees the final sizes, and in the order of ok, which
    // Place::picture indexes.
    std::vector<ArtInfo> infos;
    for (const auto& p : ok) infos.push_back(p.info);
    std::vector<Place> places = Layout(infos, maxPage, atlas.pages);
    for (auto& page : atlas.pages) page.rgba.assign(size_t(page.width) * page.height * 4, 0);
    for (const Place& pl : places) {
        const ArtPicture& p = ok[pl.picture];
        Blit(atlas.pages[size_t(pl.page)], p, pl.x + kGutter, pl.y + kGutter);
        // Entries record the picture's own corner, past the gutter, so that texture regions leave
        // the border out.
        atlas.entries.push_back({p.info, pl.page, pl.x + kGutter, pl.y + kGutter});
    }
    SortByName(atlas.entries);
    return atlas;
}

ArtAtlas LayoutArt(std::vector<ArtInfo> infos, float scale, int maxPage) {
    ArtAtlas atlas;
    maxPage = std::max(64, NextPow2(maxPage));
    const int room = maxPage - 2 * kGutter;
    // Written as !(scale > 0) so that NaN is caught along with zero and negative values; infinity
    // needs its own test. Such a scale means full size.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    std::vector<ArtInfo> ok;
    for (ArtInfo info : infos) {
        if (info.width <= 0 || info.height <= 0) continue;
        // Fewer pixels, the same world size: the pixels per unit follow the width.
        int w = std::max(1, int(std::lround(float(info.width) * scale)));
        int h = std::max(1, int(std::lround(float(info.height) * scale)));
        while (w > room || h > room) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        // Must come before info.width is overwritten, since it needs the old width. At scale 0.5,
        // a picture 400 wide at 200 per unit becomes 200 wide at 100 per unit: still 2 units.
        info.pixelsPerUnit *= float(w) / float(info.width);
        info.width = w;
        info.height = h;
        ok.push_back(std::move(info));
    }
    std::vector<Place> places = Layout(ok, maxPage, atlas.pages);
    for (const Place& pl : places) atlas.entries.push_back({ok[pl.picture], pl.page, pl.x + kGutter, pl.y + kGutter});
    SortByName(atlas.entries);
    return atlas;
}

// Writes the form LoadIndex reads back, with keys in the order they are added, so equal atlases
// give equal text. LoadIndex does not look at the version or gutter; the gutter is there for a
// painter.
std::string ArtIndexJson(const ArtAtlas& atlas, std::string_view prefix) {
    nlohmann::ordered_json j;
    j["version"] = 1;
    j["gutter"] = kGutter;  // pixels around each picture repeating its edge (a painter draws them too)
    auto& pages = j["pages"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < atlas.pages.size(); ++i)
        pages.push_back({{"file", std::string(prefix) + std::to_string(i) + ".png"},
                         {"width", atlas.pages[i].width},
                         {"height", atlas.pages[i].height}});
    // The pages list must be complete by now: ordered_json keeps its members in a vector, so
    // adding a key can move them and leave the pages reference dangling.
    auto& sprites = j["sprites"] = nlohmann::ordered_json::array();
    for (const auto& e : atlas.entries) {
        const ArtInfo& a = e.info;
        std::string tile = std::string(a.tileX ? "x" : "") + (a.tileY ? "y" : "");
        sprites.push_back({{"name", a.name},
                           {"page", e.page},
                           {"x", e.x},
                           {"y", e.y},
                           {"w", a.width},
                           {"h", a.height},
                           {"ppu", a.pixelsPerUnit},
                           {"pivot", {a.pivot.x, a.pivot.y}},
                           {"tile", tile}});
    }
    return j.dump(1);
}

namespace {

// ids and sizes run parallel to the atlas pages. The sizes are passed separately because a run
// without pixels has 1x1 textures, while regions must still be fractions of the real page: x = 4
// and width 100 on a 256 page give 0.015625 and 0.390625.
void RegisterSprites(const std::vector<ArtAtlas::Entry>& entries, const std::vector<TextureId>& ids,
                     const std::vector<Vec2>& sizes) {
    for (const auto& e : entries) {
        if (e.page < 0 || size_t(e.page) >= ids.size()) continue;
        Vec2 ps = sizes[size_t(e.page)];
        Sprite s;
        s.texture = ids[size_t(e.page)];
        s.region = {float(e.x) / ps.x, float(e.y) / ps.y, float(e.info.width) / ps.x, float(e.info.height) / ps.y};
        s.sizePixels = {float(e.info.width), float(e.info.height)};
        s.pivot = e.info.pivot;
        s.pixelsPerUnit = e.info.pixelsPerUnit;
        s.name = e.info.name;
        s.tileX = e.info.tileX;
        s.tileY = e.info.tileY;
        Art::Register(std::move(s));
    }
}

}  // namespace

// Adds to the table without clearing it, unlike the loading functions, so sprites registered
// earlier under other names stay.
void RegisterArt(const ArtAtlas& atlas) {
    std::vector<TextureId> ids;
    std::vector<Vec2> sizes;
    for (size_t i = 0; i < atlas.pages.size(); ++i) {
        const auto& p = atlas.pages[i];
        ids.push_back(TextureStore::Create("art/" + std::to_string(i), p.width, p.height, p.rgba));
        sizes.push_back({float(p.width), float(p.height)});
    }
    RegisterSprites(atlas.entries, ids, sizes);
}

namespace {

// The shared part of loading: `page(i, file)` gives page i's PNG bytes (or false). With `readOnly`, the checked
// index is put there instead and nothing is registered.
template <class PageBytes>
bool LoadIndex(std::string_view indexJson, bool withPixels, const std::string& where, PageBytes&& pageBytes,
               ArtAtlas* readOnly = nullptr) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below
    // and reported like the other failures.
    auto j = nlohmann::json::parse(indexJson.begin(), indexJson.end(), nullptr, false);
    auto fail = [&](const std::string& why) {
        Log::Error("Art index " + where + " couldn't be read: " + why);
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return fail("not JSON");
    auto pages = j.find("pages");
    auto sprites = j.find("sprites");
    if (pages == j.end() || !pages->is_array() || sprites == j.end() || !sprites->is_array())
        return fail("it needs \"pages\" and \"sprites\" lists");

    // Everything is read and checked before any texture or picture changes, so a bad index changes nothing.
    struct PagePixels {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
    };
    std::vector<PagePixels> decoded;
    for (size_t i = 0; i < pages->size(); ++i) {
        const auto& pg = (*pages)[i];
        PagePixels pp;
        if (!pg.is_object() || !Num(pg, "width", pp.w) || !Num(pg, "height", pp.h) || pp.w <= 0 || pp.h <= 0)
            return fail("page " + std::to_string(i) + " has no size");
        std::string file = pg.contains("file") && pg["file"].is_string() ? pg["file"].get<std::string>() : "";
        if (withPixels) {
            std::vector<uint8_t> bytes;
            if (!pageBytes(i, file, bytes)) return fail("page " + file + " is missing");
            int pw = 0, ph = 0;
            std::string err;
            if (!DecodeImage(bytes.data(), bytes.size(), pp.rgba, pw, ph, err)) return fail(file + ": " + err);
            // Regions are computed from the index's page size, so an image of another size would
            // shift and stretch the pictures on it.
            if (pw != pp.w || ph != pp.h) return fail(file + " is not the size the index gives");
        }
        decoded.push_back(std::move(pp));
    }
    std::vector<ArtAtlas::Entry> entries;
    for (const auto& s : *sprites) {
        ArtAtlas::Entry e;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return fail("a picture has no name");
        e.info.name = s["name"].get<std::string>();
        if (!Num(s, "page", e.page) || !Num(s, "x", e.x) || !Num(s, "y", e.y) || !Num(s, "w", e.info.width) ||
            !Num(s, "h", e.info.height) || e.page < 0 || size_t(e.page) >= decoded.size())
            return fail("picture '" + e.info.name + "' has no place in a page");
        // The result is ignored on purpose: without "ppu" the entry's default stays. A value of
        // zero or below is replaced on the next line, as it cannot serve as a scale.
        Num(s, "ppu", e.info.pixelsPerUnit);
        if (!(e.info.pixelsPerUnit > 0)) e.info.pixelsPerUnit = 200;
        auto pv = s.find("pivot");
        if (pv != s.end() && pv->is_array() && pv->size() == 2 && (*pv)[0].is_number() && (*pv)[1].is_number())
            e.info.pivot = {(*pv)[0].get<float>(), (*pv)[1].get<float>()};
        if (s.contains("tile") && s["tile"].is_string()) {
            std::string t = s["tile"].get<std::string>();
            e.info.tileX = t.find('x') != std::string::npos;
            e.info.tileY = t.find('y') != std::string::npos;
        }
        entries.push_back(std::move(e));
    }
    // Leaves before any texture is created or the table is cleared. RegisterPaintedArt relies on
    // this to read an index and then build its own pages from it.
    if (readOnly) {
        readOnly->entries = std::move(entries);
        readOnly->pages.assign(decoded.size(), {});
        for (size_t i = 0; i < decoded.size(); ++i) readOnly->pages[i] = {decoded[i].w, decoded[i].h, {}};
        return true;
    }
    std::vector<TextureId> ids;
    std::vector<Vec2> sizes;
    for (size_t i = 0; i < decoded.size(); ++i) {
        PagePixels& pp = decoded[i];
        std::string name = "art/" + std::to_string(i);
        // Without pixels, a transparent stand-in: sizes and pivots are all a headless run needs.
        ids.push_back(withPixels ? TextureStore::Create(name, pp.w, pp.h, std::move(pp.rgba))
                                 : TextureStore::Create(name, 1, 1, {0, 0, 0, 0}));
        sizes.push_back({float(pp.w), float(pp.h)});
    }
    Art::Clear();
    RegisterSprites(entries, ids, sizes);
    return true;
}

}  // namespace

bool LoadArtFromMemory(std::string_view indexJson, const std::vector<std::vector<uint8_t>>& pagePngs, bool withPixels) {
    // Pages are matched by position, not by the file name in the index. Too few images fail the
    // load as a missing page, and extra ones are ignored.
    return LoadIndex(indexJson, withPixels, "(in memory)",
                     [&](size_t i, const std::string&, std::vector<uint8_t>& out) {
                         if (i >= pagePngs.size()) return false;
                         out = pagePngs[i];
                         return true;
                     });
}

bool RegisterPaintedArt(std::string_view indexJson, float scale, ArtAtlas* layout) {
    // Read as an index without pixels, then laid out again at the scale and registered on painted pages.
    ArtAtlas read;
    // The page reader is never called, because withPixels is false; it only fills the parameter.
    bool ok = LoadIndex(
        indexJson, false, "(painted)", [](size_t, const std::string&, std::vector<uint8_t>&) { return false; }, &read);
    if (!ok) return false;
    // LayoutArt changes sizes and pixels per unit, so the original values are kept by name for the
    // sprites below. If the index repeats a name, the later entry is used.
    std::map<std::string, ArtInfo, std::less<>> authored;
    std::vector<ArtInfo> infos;
    for (const auto& e : read.entries) {
        authored[e.info.name] = e.info;
        infos.push_back(e.info);
    }
    ArtAtlas atlas = LayoutArt(std::move(infos), scale);
    std::vector<TextureId> ids;
    for (size_t i = 0; i < atlas.pages.size(); ++i)
        ids.push_back(
            TextureStore::CreatePainted("art/" + std::to_string(i), atlas.pages[i].width, atlas.pages[i].height));
    Art::Clear();
    // Each sprite is the picture as it was authored (its size in pixels, pivot and pixels per unit, so nine-slice
    // borders and world sizes stay as they were); only its place in the texture has fewer pixels.
    for (const auto& e : atlas.entries) {
        const ArtInfo& a = authored[e.info.name];
        const ArtAtlas::Page& page = atlas.pages[size_t(e.page)];
        float pw = float(page.width), ph = float(page.height);
        Sprite sp;
        sp.texture = ids[size_t(e.page)];
        // Region and size differ on purpose. A 400x200 picture at scale 0.5 covers 200x100 pixels
        // of a 256x128 page, so its region is 200/256 wide, while sizePixels stays 400x200.
        sp.region = {float(e.x) / pw, float(e.y) / ph, float(e.info.width) / pw, float(e.info.height) / ph};
        sp.sizePixels = {float(a.width), float(a.height)};
        sp.pivot = a.pivot;
        sp.pixelsPerUnit = a.pixelsPerUnit;
        sp.name = a.name;
        sp.tileX = a.tileX;
        sp.tileY = a.tileY;
        Art::Register(std::move(sp));
    }
    // Moved out last, since the loop above still reads the atlas. The caller gets the scaled sizes
    // and places, which are what a painter has to draw.
    if (layout) *layout = std::move(atlas);
    return true;
}

bool LoadArt(const std::string& dir, bool withPixels) {
    std::string indexPath = dir + "/art.json";
    std::vector<uint8_t> text;
    if (!ReadFile(indexPath, text)) {
        Log::Error("Art index " + indexPath + " couldn't be read: no such file");
        return false;
    }
    std::string_view json(reinterpret_cast<const char*>(text.data()), text.size());
    return LoadIndex(json, withPixels, indexPath, [&](size_t, const std::string& file, std::vector<uint8_t>& out) {
        // The file names come from the index. An empty one, or one containing "..", counts as a
        // missing page, so a name cannot climb out of dir.
        return !file.empty() && file.find("..") == std::string::npos && ReadFile(dir + "/" + file, out);
    });
}

// Gathers candidates in order of preference: the environment variable, the platform's usual place,
// then the path set at build time. The first that holds art/art.json wins, and an empty result
// means none did.
std::string FindAssetsDir() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("FW_ASSETS_DIR"); env && *env) candidates.push_back(env);
#if defined(__EMSCRIPTEN__)
    candidates.push_back("/assets");
#elif defined(__linux__)
    char exe[4096];
    // readlink does not end the text with a zero, so the string is built from the returned length;
    // a failure gives -1 and adds no candidates.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string path(exe, size_t(n));
        std::string dir = path.substr(0, path.find_last_of('/'));
        // Looks beside the program, then one folder up: for /opt/game/bin/app that is
        // /opt/game/bin/assets, then /opt/game/assets.
        candidates.push_back(dir + "/assets");
        candidates.push_back(dir.substr(0, dir.find_last_of('/')) + "/assets");
    }
#endif
#ifdef FW_DEFAULT_ASSETS_DIR
    candidates.push_back(FW_DEFAULT_ASSETS_DIR);
#endif
    for (const auto& c : candidates)
        if (FileExists(c + "/art/art.json")) return c;
    return {};
}

bool LoadDefaultArt(bool withPixels) {
    std::string dir = FindAssetsDir();
    if (dir.empty()) {
#if defined(__EMSCRIPTEN__)
        Log::Error("No art: the page hands the pictures over (engine/render/web/art.js) before main runs");
#else
        Log::Error("No built art found (set FW_ASSETS_DIR to the folder that holds art/art.json)");
#endif
        return false;
    }
    return LoadArt(dir + "/art", withPixels);
}

}  // namespace fw

#if defined(__EMSCRIPTEN__)
// The page's painter (engine/render/web/art.js) registers the index and asks what to paint first; these live in
// this file, which every game links, so the exports are never dropped from the archive.
#include <emscripten/emscripten.h>

extern "C" {

// Registers the index laid out at `scale`; returns the layout the painter follows as JSON (gutter, pages and
// every picture's page, place, size and tiling), or an empty text and an error line for a bad index.
EMSCRIPTEN_KEEPALIVE const char* fw_art_register(const char* indexJson, double scale) {
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // the page must copy it first.
    static std::string text;
    text.clear();
    fw::ArtAtlas layout;
    if (!indexJson || !fw::RegisterPaintedArt(indexJson, float(scale), &layout)) return text.c_str();
    text = fw::ArtIndexJson(layout, "");
    return text.c_str();
}

// The pictures looked up since the last call, one name a line.
EMSCRIPTEN_KEEPALIVE const char* fw_art_asked() {
    // Kept between calls for the same reason as in fw_art_register. Reading also empties the list,
    // so a caller that drops the result loses those names.
    static std::string text;
    text.clear();
    for (const std::string& n : fw::Art::TakeAsked()) text += n + "\n";
    return text.c_str();
}

}  // extern "C"
#endif
