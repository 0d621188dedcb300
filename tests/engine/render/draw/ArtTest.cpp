/*
 * Follows art from its sources to drawable sprites: the attributes of an SVG root are read,
 * pictures are packed into atlas pages, an index is written, and loading that index fills the art
 * table and the texture store. Generated pictures carry their column, row and identity in their
 * colours, so a misplaced pixel shows by its value. The art table, the texture store and the log
 * are reached through static functions and outlive a single test, so tests load or clear what they
 * depend on first. One test reads the built art from disk and is skipped when there is none.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixtures.h"
#include "engine/render/Art.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Log.h"

using namespace fw;
using namespace fwtest;

namespace {

// Makes an opaque test picture. Green is one shade for the whole picture and tells neighbours
// apart, while red and blue hold column and row in eight bits, so they wrap on large pictures:
// column 300 gives 44. The pixels per unit stay at the default, which the tests below expect to be
// 200.
ArtPicture Picture(const std::string& name, int w, int h, uint8_t shade, bool tileX = false) {
    ArtPicture p;
    p.info.name = name;
    p.info.width = w;
    p.info.height = h;
    p.info.tileX = tileX;
    p.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(size_t(y) * w + x) * 4];
            // Column index in red, so gutters show which column they copied.
            px[0] = uint8_t(x);
            px[1] = shade;
            px[2] = uint8_t(y);
            px[3] = 255;
        }
    return p;
}

// Rows follow each other without padding, four bytes to a pixel, so on a page 128 wide the pixel
// (5, 3) starts at byte (3 * 128 + 5) * 4 = 1556. The coordinates must lie on the page, and the
// pointer is good only while the page's pixels stay where they are.
const uint8_t* PagePixel(const ArtAtlas::Page& page, int x, int y) {
    return &page.rgba[(size_t(y) * page.width + x) * 4];
}

}  // namespace

TEST(Art, ReadsSizePixelsPerUnitPivotAndTilingFromTheRootElement) {
    // The good cases hold traps for a simple scan: an svg tag inside a comment before the root,
    // single quotes, a px suffix, and a ">" inside an attribute value. Bad optional attributes
    // fall back to their defaults with a warning, so a data-ppu of -3 gives 200. A missing or
    // percentage size is an error, and so is a root whose name merely begins with svg.
    struct Case {
        const char* svg;
        bool ok;
        int w, h;
        float ppu;
        Vec2 pivot;
        bool tileX, tileY;
        bool warns;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="300">)",
         true,
         600,
         300,
         200,
         {0.5f, 0.5f},
         false,
         false,
         false},
        {R"(<?xml version="1.0"?><!-- <svg width="1" height="1"> --><svg width='64px' height="32px" data-ppu="100"
             data-pivot="0.5 0" data-tile="x">)",
         true,
         64,
         32,
         100,
         {0.5f, 0},
         true,
         false,
         false},
        {R"(<svg width="10" height="20" data-tile="xy" data-pivot="0,1" data-note="a > b">)",
         true,
         10,
         20,
         200,
         {0, 1},
         true,
         true,
         false},
        {R"(<svg width="10" height="20" data-ppu="-3" data-pivot="left" data-tile="z">)",
         true,
         10,
         20,
         200,
         {0.5f, 0.5f},
         false,
         false,
         true},
        {R"(<svg viewBox="0 0 10 10">)", false, 0, 0, 0, {}, false, false, false},
        {R"(<svg width="50%" height="10">)", false, 0, 0, 0, {}, false, false, false},
        {R"(<svgx width="10" height="10">)", false, 0, 0, 0, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        ArtInfo info;
        std::string error, warning;
        ASSERT_EQ(ParseArtSource(c.svg, info, error, warning), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // For a refused source the zeros in the table are only fillers, so there is nothing to
            // compare.
            continue;
        }
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        EXPECT_EQ(info.pixelsPerUnit, c.ppu);
        EXPECT_EQ(info.pivot, c.pivot);
        EXPECT_EQ(info.tileX, c.tileX);
        EXPECT_EQ(info.tileY, c.tileY);
        // Compared as a yes or no, so a good source that warns fails just like a bad one that
        // stays silent.
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
}

TEST(Art, PacksPicturesWithGuttersThatNeverMixNeighbours) {
    ArtAtlas atlas = PackArt({Picture("a", 30, 20, 10), Picture("b", 16, 40, 20), Picture("strip", 12, 8, 30, true)});
    ASSERT_EQ(atlas.pages.size(), 1u);
    const auto& page = atlas.pages[0];
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64.
    EXPECT_EQ(page.width & (page.width - 1), 0) << "power-of-two pages";
    EXPECT_EQ(page.height & (page.height - 1), 0);
    ASSERT_EQ(atlas.entries.size(), 3u);
    for (const auto& e : atlas.entries) {
        SCOPED_TRACE(e.info.name);
        // Every pixel of the picture is where the entry says.
        EXPECT_EQ(PagePixel(page, e.x + 5, e.y + 3)[0], 5);
        EXPECT_EQ(PagePixel(page, e.x + 5, e.y + 3)[2], 3);
        // Taken from the picture's own corner, since the entry does not carry the shade; the
        // gutter pixels are then held against it.
        uint8_t shade = PagePixel(page, e.x, e.y)[1];
        // The four pixels around the picture belong to it, never to a neighbour or to empty page.
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(PagePixel(page, e.x - d, e.y)[1], shade);
            EXPECT_EQ(PagePixel(page, e.x + e.info.width - 1 + d, e.y + e.info.height - 1)[1], shade);
            EXPECT_EQ(PagePixel(page, e.x, e.y - d)[3], 255);
        }
        int left = PagePixel(page, e.x - 1, e.y)[0];
        // Beyond the left edge: the edge column repeated, or, for a picture that tiles, its right edge.
        EXPECT_EQ(left, e.info.tileX ? e.info.width - 1 : 0);
    }
}

TEST(Art, AnOversizedPictureIsHalvedAndKeepsItsWorldSize) {
    ArtPicture big = Picture("sky", 300, 100, 1);
    big.info.pixelsPerUnit = 40;
    // With pages of 128, one halving leaves a width of 150, still too wide, so a second brings it
    // to 75 by 25. The pixels per unit shrink in step, from 40 to 10, which keeps the world width
    // at 300 / 40 = 75 / 10 = 7.5.
    ArtAtlas atlas = PackArt({big}, 128);
    ASSERT_EQ(atlas.entries.size(), 1u);
    const ArtInfo& info = atlas.entries[0].info;
    EXPECT_EQ(info.width, 75);
    EXPECT_EQ(info.height, 25);
    EXPECT_FLOAT_EQ(info.width / info.pixelsPerUnit, 7.5f);
    EXPECT_TRUE(LogHas("larger than an atlas page"));
}

TEST(Art, TheIndexRoundTripsIntoSpritesWithOrWithoutPixels) {
    TextureStore::Clear();
    ArtPicture cloud = Picture("cloud", 60, 30, 5);
    cloud.info.pivot = {0.5f, 0};
    ArtAtlas atlas = PackArt({cloud, Picture("ground_strip", 80, 20, 9, true)});
    std::string index = ArtIndexJson(atlas, "atlas");
    std::vector<std::vector<uint8_t>> pngs;
    // One encoded image for each page, in page order.
    for (const auto& p : atlas.pages) pngs.push_back(EncodePng(p.rgba, p.width, p.height));

    for (bool pixels : {true, false}) {
        SCOPED_TRACE(pixels ? "with pixels" : "sizes only");
        // The second round loads over the first, and the same two names still count as two.
        ASSERT_TRUE(LoadArtFromMemory(index, pngs, pixels));
        ASSERT_EQ(Art::Count(), 2u);
        const Sprite& s = Art::Get("cloud");
        ASSERT_TRUE(s.Valid());
        EXPECT_EQ(s.sizePixels, Vec2(60, 30));
        EXPECT_EQ(s.pixelsPerUnit, 200);
        EXPECT_EQ(s.pivot, Vec2(0.5f, 0));
        // 60 pixels at 200 to the unit make 0.3 units, and the round without pixels must give the
        // same, since the size comes from the index.
        EXPECT_FLOAT_EQ(s.WorldSize().x, 0.3f);
        EXPECT_TRUE(Art::Get("ground_strip").tileX);
        const TextureInfo* t = TextureStore::Info(s.texture);
        ASSERT_NE(t, nullptr);
        if (pixels) {
            EXPECT_EQ(t->width, atlas.pages[0].width);
            EXPECT_EQ(t->rgba, atlas.pages[0].rgba);
            // The region is a fraction of the texture, so multiplying by the page width gives back
            // the 60 pixels of the picture.
            EXPECT_FLOAT_EQ(s.region.width * float(t->width), 60);
        } else {
            EXPECT_EQ(t->rgba[3], 0) << "a transparent stand-in";
        }
    }
}

TEST(Art, MissingOrBrokenArtIsReportedAndChangesNothing) {
    // A good load first, so that the failing ones below have something they could damage.
    ASSERT_TRUE(LoadArtFromMemory(ArtIndexJson(PackArt({Picture("coin", 8, 8, 1)}), "atlas"), {}, false));
    Log::Clear();
    EXPECT_FALSE(LoadArt("/nonexistent/art"));
    EXPECT_FALSE(LoadArtFromMemory("{not json", {}));
    EXPECT_FALSE(LoadArtFromMemory(R"({"pages":[{"file":"atlas0.png","width":8,"height":8}],"sprites":[]})", {}));
    // A readable page with a picture that points nowhere: the page must not replace the one in use either.
    ArtAtlas other = PackArt({Picture("gear", 8, 8, 2)});
    std::string badIndex = ArtIndexJson(other, "atlas");
    badIndex.replace(badIndex.find("\"page\": 0"), 10, "\"page\": 5");
    EXPECT_FALSE(
        LoadArtFromMemory(badIndex, {EncodePng(other.pages[0].rgba, other.pages[0].width, other.pages[0].height)}));
    // Four loads were refused since the log was cleared, hence the floor of four lines.
    EXPECT_GE(Log::Lines().size(), 4u);
    ASSERT_TRUE(Art::Has("coin")) << "a failed load keeps what was there";
    EXPECT_FALSE(Art::Has("gear"));
    EXPECT_EQ(TextureStore::Info(Art::Get("coin").texture)->width, 1);

    Log::Clear();
    EXPECT_FALSE(Art::Get("no_such_picture").Valid());
    EXPECT_FALSE(Art::Get("no_such_picture").Valid());
    ASSERT_EQ(Log::Lines().size(), 1u) << "one warning per missing name";
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Warning);
}

TEST(Art, TheBuiltArtHasEverySourceAsASprite) {
    const char* bin = std::getenv("FW_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "run through CTest";
    std::string dir = std::string(bin) + "/assets/art";
    // Pixels are not asked for, as the checks below need only names, sizes and tiling.
    if (!LoadArt(dir, false)) GTEST_SKIP() << "the art has not been built in this tree";
    for (const char* name : {"sky_backdrop", "cloud", "ground_strip"}) {
        SCOPED_TRACE(name);
        const Sprite* s = Art::Find(name);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->Valid());
    }
    EXPECT_TRUE(Art::Get("ground_strip").tileX);
    EXPECT_FLOAT_EQ(Art::Get("cloud").WorldSize().x, 3.0f);
    // World sizes are compared rather than pixels, because packing may halve a large picture but
    // keeps width divided by pixels per unit. With the numbers given for this picture in the next
    // test, that is 1080 / 40 = 27.
    EXPECT_NEAR(Art::Get("sky_backdrop").WorldSize().x, 27.0f, 1e-3f);
}

TEST(Art, PaintedArtIsLaidOutAtTheScreensScaleWithTheSameWorldSizesAndNoOverlaps) {
    TextureStore::Clear();
    // Sizes of the game's own pictures, at a phone's scale (844 × 390 at a ratio of 2, drawn a little finer).
    struct P {
        const char* name;
        int w, h;
        float ppu;
        bool tile;
    } pictures[] = {{"city_back", 1600, 900, 200, false},     {"bg_mid_town", 2000, 600, 100, true},
                    {"sky_backdrop", 1080, 432, 40, false},   {"bird_feather_body", 240, 200, 200, false},
                    {"ui_button_wide", 720, 200, 200, false}, {"coin", 120, 120, 200, false},
                    {"arc_dot", 64, 64, 200, false}};
    std::vector<ArtPicture> full;
    for (const P& p : pictures) {
        ArtPicture a = Picture(p.name, p.w, p.h, 3, p.tile);
        a.info.pixelsPerUnit = p.ppu;
        full.push_back(std::move(a));
    }
    // This index describes the pictures at full size. RegisterPaintedArt lays them out again at
    // the given scale and hands back that new layout through its last argument.
    std::string index = ArtIndexJson(PackArt(full), "atlas");
    // 780 is the phone's height of 390 at a ratio of 2, and 1.2 is the finer drawing. The scale
    // comes to about 0.433, so the coin, 120 pixels as authored, takes 52 in the texture.
    const float scale = 1.2f * 780 / 2160;
    ArtAtlas layout;
    ASSERT_TRUE(RegisterPaintedArt(index, scale, &layout));
    ASSERT_EQ(layout.entries.size(), std::size(pictures));
    ASSERT_EQ(Art::Count(), std::size(pictures));
    for (const P& p : pictures) {
        SCOPED_TRACE(p.name);
        const Sprite& s = Art::Get(p.name);
        // The sprite is the picture as authored (nine-slice borders are in its pixels); only the texture holds
        // fewer of them.
        EXPECT_EQ(s.sizePixels, Vec2(float(p.w), float(p.h)));
        EXPECT_FLOAT_EQ(s.pixelsPerUnit, p.ppu);
        EXPECT_EQ(s.tileX, p.tile);
        const TextureInfo* t = TextureStore::Info(s.texture);
        ASSERT_NE(t, nullptr);
        // Half a pixel of tolerance leaves room for rounding to whole pixels: the button's height
        // of 200 scales to 86.67.
        EXPECT_NEAR(s.region.width * float(t->width), p.w * scale, 0.5f);
        EXPECT_NEAR(s.region.height * float(t->height), p.h * scale, 0.5f);
        EXPECT_TRUE(t->painted);
        EXPECT_TRUE(t->rgba.empty()) << "no pixels are kept for a painted page";
    }
    // Each picture with its gutter stays inside its page and clear of every other.
    const int g = 4;
    for (size_t i = 0; i < layout.entries.size(); ++i) {
        const auto& a = layout.entries[i];
        const auto& page = layout.pages[size_t(a.page)];
        EXPECT_GE(a.x - g, 0);
        EXPECT_GE(a.y - g, 0);
        EXPECT_LE(a.x + a.info.width + g, page.width);
        EXPECT_LE(a.y + a.info.height + g, page.height);
        for (size_t j = i + 1; j < layout.entries.size(); ++j) {
            const auto& b = layout.entries[j];
            if (a.page != b.page) continue;
            // Two rectangles, each widened by its gutter, are apart when one ends before the other
            // begins on at least one axis. Gutters may touch but not overlap: with a.x = 10 and a
            // width of 52, b.x = 70 just passes, as 66 <= 66.
            bool apart = a.x + a.info.width + g <= b.x - g || b.x + b.info.width + g <= a.x - g ||
                         a.y + a.info.height + g <= b.y - g || b.y + b.info.height + g <= a.y - g;
            EXPECT_TRUE(apart) << a.info.name << " and " << b.info.name;
        }
    }
    int area = 0;
    for (const auto& p : layout.pages) area += p.width * p.height;
    EXPECT_LE(area, 2048 * 2048) << "a phone's art fits one page";

    // A painter fills the page on the GPU and says so; a texture with pixels takes no such word.
    const TextureInfo* page = TextureStore::Info(Art::Get("coin").texture);
    uint32_t before = page->paints;
    TextureStore::Painted(Art::Get("coin").texture);
    EXPECT_EQ(page->paints, before + 1);
    TextureId plain = TextureStore::Create("plain", 1, 1, {1, 2, 3, 4});
    TextureStore::Painted(plain);
    EXPECT_EQ(TextureStore::Info(plain)->paints, 0u);

    Log::Clear();
    EXPECT_FALSE(RegisterPaintedArt("{not json", scale));
    EXPECT_TRUE(Art::Has("coin")) << "a bad index changes nothing";
}

TEST(Art, LookupsAreTakenOnceEachForAPainterToPaintThemFirst) {
    ASSERT_TRUE(LoadArtFromMemory(ArtIndexJson(PackArt({Picture("coin", 8, 8, 1), Picture("gear", 8, 8, 2)}), "atlas"),
                                  {}, false));
    // Drops the names asked for before this point, so that the list taken below holds only the
    // lookups of this test.
    Art::TakeAsked();
    Art::Get("gear");
    Art::Find("coin");
    Art::Get("gear");
    Art::Get("no_such_picture");
    // Names come in the order they were first asked for, without repeats. Find counts as asking
    // just as Get does, and a name with no picture is left out, since there would be nothing to
    // paint.
    EXPECT_EQ(Art::TakeAsked(), (std::vector<std::string>{"gear", "coin"}));
    // Taking the list does not forget its names, so asking for coin again must not bring it back.
    Art::Get("coin");
    EXPECT_TRUE(Art::TakeAsked().empty()) << "a picture is asked for once";
}
