// The game's pictures: every content/art/NAME.svg becomes the sprite "NAME". The build rasterises the sources
// and packs them into atlas PNGs with a JSON index (assets/art/art.json); LoadArt registers one sprite per
// picture. The browser build ships assets/art/sources.json instead (the same index and every source, in one
// small JSON object): the engine registers the index at once (RegisterPaintedArt) and the page rasterises each
// source straight into its place in the atlas pages on the GPU (engine/render/web/art.js).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace fw {

class Art {
  public:
    // The sprite of a picture; a name that is not known gives an empty sprite (it draws nothing) and a warning,
    // once per name.
    static const Sprite& Get(std::string_view name);
    static const Sprite* Find(std::string_view name);
    static bool Has(std::string_view name) { return Find(name) != nullptr; }
    static std::vector<std::string> Names();
    static size_t Count();
    static void Register(Sprite sprite);
    // The names of the pictures looked up (by Get or Find) since the last call, each once in all: what the
    // scenes built so far show, so that a painter can paint those first.
    static std::vector<std::string> TakeAsked();
    // Forgets every picture (not the textures).
    static void Clear();
};

// How a picture is meant to be drawn, from the attributes of its source's root <svg>.
struct ArtInfo {
    std::string name;
    int width = 0, height = 0;          // pixels, the size the source gives
    float pixelsPerUnit = 200;          // data-ppu; art is drawn at twice its on-screen size of 100 pixels per unit
    Vec2 pivot{0.5f, 0.5f};             // data-pivot="x y"
    bool tileX = false, tileY = false;  // data-tile="x", "y" or "xy"
};

// Reads the root <svg> element's width, height and data-* attributes. False with a reason when the text has no
// <svg> element or no usable size; a bad data-* value keeps its default and is named in `warning`.
bool ParseArtSource(std::string_view svgText, ArtInfo& info, std::string& error, std::string& warning);

// A rasterised picture waiting to be packed: straight-alpha RGBA, top row first.
struct ArtPicture {
    ArtInfo info;
    std::vector<uint8_t> rgba;
};

// Packed atlases: pages of pictures with a gutter around each (repeated edge pixels, or the opposite edge for
// pictures that tile), so filtering never mixes neighbours.
struct ArtAtlas {
    struct Entry {
        ArtInfo info;
        int page = 0;
        int x = 0, y = 0;  // the picture's top-left pixel in its page (inside the gutter)
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    std::vector<Page> pages;
    std::vector<Entry> entries;
};

// Packs pictures into power-of-two pages of at most maxPage pixels a side. A picture too large for a page is
// halved until it fits (its pixels per unit halve too, so it keeps its world size), with a warning.
ArtAtlas PackArt(std::vector<ArtPicture> pictures, int maxPage = 2048);
// The same places without pixels (the pages' rgba stay empty), for pictures of these sizes times `scale`: fewer
// pixels at the same world size (their pixels per unit scale too).
ArtAtlas LayoutArt(std::vector<ArtInfo> pictures, float scale = 1, int maxPage = 2048);
// The JSON index of an atlas whose pages are saved as <prefix><page>.png.
std::string ArtIndexJson(const ArtAtlas& atlas, std::string_view pagePrefix);

// Registers the atlas's pages as textures ("art/<page>") and one sprite per picture.
void RegisterArt(const ArtAtlas& atlas);
// Loads dir/art.json and its pages. Without pixels, the sprites still get their sizes and pivots (the headless
// runner measures pictures but never draws them). False with an error line when the index is missing or bad;
// what was loaded before stays.
bool LoadArt(const std::string& dir, bool withPixels = true);
// The same from text and PNG bytes already in memory (pages in index order).
bool LoadArtFromMemory(std::string_view indexJson, const std::vector<std::vector<uint8_t>>& pagePngs,
                       bool withPixels = true);
// Registers the pictures of an index on pages that are painted later, straight on the GPU (the browser
// rasterises the sources into painted textures "art/<page>": engine/render/web/art.js), laid out again at
// `scale` (a phone's screen needs fewer pixels than the art is drawn with). The sprites are the pictures as
// authored (sizes in pixels, pivots, pixels per unit): only their places in the textures have fewer pixels. All
// is known at once; the layout the painter follows goes to `layout`. False with an error line when the index is bad;
// what was registered before then stays.
bool RegisterPaintedArt(std::string_view indexJson, float scale = 1, ArtAtlas* layout = nullptr);

// Where the built assets are: $FW_ASSETS_DIR, else an "assets" folder next to the executable or one level up,
// else the build tree's; empty when none has an art index.
std::string FindAssetsDir();
// LoadArt from FindAssetsDir()'s "art" folder; false with an error line when there is none.
bool LoadDefaultArt(bool withPixels = true);

}  // namespace fw
