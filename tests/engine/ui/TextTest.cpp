#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace fw;
using uitest::Frame;

namespace {

// How many atlas pixels under a glyph have ink.
int Inked(const UIFont& font, const TextLayout::Glyph& g) {
    int n = 0;
    for (int y = g.atlasY; y < g.atlasY + g.atlasH; ++y)
        for (int x = g.atlasX; x < g.atlasX + g.atlasW; ++x) n += font.Coverage(x, y) > 128;
    return n;
}

}  // namespace

TEST(UIText, ChineseLabelsRenderGlyphsNotBoxes) {
    World w;
    uitest::Canvas ui(w);
    SceneObject& o = uitest::Box(w, *ui.root, "label", {0.5f, 0.5f}, {600, 120});
    Text& t = o.AddComponent<Text>();
    t.fontSize = 64;
    t.SetText("重新开始");
    UIFont& font = UIFont::Default();
    ASSERT_TRUE(font.Loaded()) << font.Source();
    for (const char* s : {"重", "新", "开", "始"}) {
        size_t i = 0;
        EXPECT_TRUE(font.HasGlyph(NextCodepoint(s, i))) << s;
    }

    const TextLayout& L = t.Layout(o.GetComponent<UIRect>()->CanvasRect(), 1);
    ASSERT_EQ(L.glyphs.size(), 4u);
    std::vector<int> inks;
    for (const auto& g : L.glyphs) {
        EXPECT_GT(g.position.width, 30);
        inks.push_back(Inked(font, g));
        EXPECT_GT(inks.back(), 150);
    }
    // Four different characters, not one repeated placeholder: their ink differs.
    EXPECT_NE(inks[0], inks[1]);
    EXPECT_NE(inks[1], inks[2]);
    EXPECT_NE(inks[2], inks[3]);
    // Centred in the rectangle, left to right on one baseline.
    EXPECT_LT(L.glyphs[0].position.x, L.glyphs[1].position.x);
    EXPECT_NEAR(L.size.x, 4 * 64, 8);
    EXPECT_NEAR(L.glyphs[0].position.x + L.size.x / 2, 300, 12);

    // Drawn through the UI layer: four textured quads from the atlas.
    DrawList list;
    Frame(w);
    EnsureUI(w).DrawLayer(list, 1920, 1080);
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].texture, font.Atlas());
    EXPECT_EQ(list.Commands()[0].indexCount, 4u * 6);
    const TextureInfo* atlas = TextureStore::Info(font.Atlas());
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, font.AtlasWidth());
}

TEST(UIText, TheBuiltInFontCarriesTheGameLettersWithTheSameShapes) {
    size_t size = 0;
    const uint8_t* bytes = UIFont::BuiltInBytes(size);
    ASSERT_GT(size, 1000u);
    // Small enough for a phone's download, with what the game shows.
    EXPECT_LT(size, 400u * 1024);
    UIFont cut;
    ASSERT_TRUE(cut.LoadMemory(std::vector<uint8_t>(bytes, bytes + size), "built-in"));
    for (const char* s : {"重新开始", "返回界面", "0123456789.,-", "Featherway"})
        for (size_t i = 0; s[i];) {
            uint32_t cp = NextCodepoint(s, i);
            EXPECT_TRUE(cut.HasGlyph(cp)) << std::hex << cp;
        }
    EXPECT_FALSE(cut.HasGlyph(0x9F98));  // a rare character no label uses

    UIFont& full = UIFont::Default();
    if (full.Source() == "the built-in font") GTEST_SKIP() << "no system font to compare with";
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), 0x91CDu, 0x59CBu}) {
        const UIFont::Glyph* a = cut.GetGlyph(cp, 40);
        const UIFont::Glyph* b = full.GetGlyph(cp, 40);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->w, b->w);
        EXPECT_EQ(a->h, b->h);
        EXPECT_FLOAT_EQ(a->advance, b->advance);
        int same = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                same += cut.Coverage(a->x + x, a->y + y) == full.Coverage(b->x + x, b->y + y);
        EXPECT_EQ(same, a->w * a->h) << std::hex << cp;
    }
    EXPECT_NEAR(cut.MetricsAt(40).ascent, full.MetricsAt(40).ascent, 1e-4f);
}

TEST(UIText, WrapsAlignsAndFits) {
    World w;
    uitest::Canvas ui(w);
    SceneObject& o = uitest::Box(w, *ui.root, "label", {0.5f, 0.5f}, {200, 400});
    Text& t = o.AddComponent<Text>();
    t.fontSize = 40;
    Rect r = o.GetComponent<UIRect>()->CanvasRect();

    // Chinese breaks between any two characters; Latin between words.
    t.SetText("孔明灯孔明灯孔明灯");
    const TextLayout& cjk = t.Layout(r, 1);
    EXPECT_EQ(cjk.baselines.size(), 2u);
    t.SetText("flap and glide");
    const TextLayout& latin = t.Layout(r, 1);
    ASSERT_EQ(latin.baselines.size(), 2u);
    EXPECT_LE(latin.size.x, 200);

    // Upper-left: the first line's top at the rectangle's top, text at its left edge.
    t.alignment = TextAnchor::UpperLeft;
    t.SetText("Ag\nAg");
    const TextLayout& ul = t.Layout(r, 1);
    ASSERT_EQ(ul.baselines.size(), 2u);
    EXPECT_NEAR(ul.baselines[0] + ul.ascent, 400, 1);
    EXPECT_NEAR(ul.baselines[0] - ul.baselines[1], ul.lineHeight, 1);
    EXPECT_LT(ul.glyphs[0].position.x, 6);

    t.alignment = TextAnchor::LowerRight;
    const TextLayout& lr = t.Layout(r, 1);
    EXPECT_NEAR(lr.baselines.back() + lr.descent, 0, 1);
    EXPECT_NEAR(lr.carets.back().x, 200, 1);

    // Best fit shrinks a long score into its box.
    t.wrap = false;
    t.bestFit = true;
    t.SetText("1,234,567,890");
    const TextLayout& fit = t.Layout(r, 1);
    EXPECT_LT(fit.fontSize, 40);
    EXPECT_LE(fit.size.x, 200.5f);

    // The screen scale picks the raster size, not the laid-out size.
    t.bestFit = false;
    t.SetText("Ag");
    float w1 = t.Layout(r, 1).size.x;
    float w2 = t.Layout(r, 2).size.x;
    EXPECT_NEAR(w1, w2, 2);
}

TEST(UIText, ANewGlyphUploadsOnlyItsOwnRectangleOfTheAtlas) {
    UIFont font;
    size_t size = 0;
    const uint8_t* bytes = UIFont::BuiltInBytes(size);
    ASSERT_TRUE(font.LoadMemory(std::vector<uint8_t>(bytes, bytes + size), "built-in"));
    font.GetGlyph('0', 80);
    TextureId atlas = font.Atlas();
    const TextureInfo* info = TextureStore::Info(atlas);
    ASSERT_NE(info, nullptr);
    uint32_t whole = info->changesFrom, before = info->version;
    EXPECT_FALSE(info->mipmaps) << "mipmaps would have to be made again for the whole atlas";

    // The score's next digits, in a later frame: one rectangle around them, the atlas itself stays.
    const UIFont::Glyph* one = font.GetGlyph('1', 80);
    const UIFont::Glyph* two = font.GetGlyph('2', 80);
    font.Flush();
    info = TextureStore::Info(atlas);
    EXPECT_EQ(info->changesFrom, whole) << "not made again whole";
    ASSERT_EQ(info->changes.size(), 1u);
    const TextureChange& c = info->changes.back();
    EXPECT_GT(c.version, before);
    EXPECT_EQ(info->version, c.version);
    EXPECT_EQ(c.x, std::min(one->x, two->x));
    EXPECT_EQ(c.y, std::min(one->y, two->y));
    EXPECT_EQ(c.width, std::max(one->x + one->w, two->x + two->w) - c.x);
    EXPECT_LT(size_t(c.width) * size_t(c.height), size_t(font.AtlasWidth()) * size_t(font.AtlasHeight()) / 100);
    // The store holds the new letters' coverage as alpha.
    int ink = 0;
    for (int y = one->y; y < one->y + one->h; ++y)
        for (int x = one->x; x < one->x + one->w; ++x)
            ink += info->rgba[(size_t(y) * size_t(info->width) + size_t(x)) * 4 + 3] == font.Coverage(x, y);
    EXPECT_EQ(ink, one->w * one->h);

    font.Flush();
    EXPECT_EQ(TextureStore::Info(atlas)->changes.size(), 1u) << "nothing new, nothing to upload";
}

TEST(UIText, TheGlyphsOfHiddenScreensAndOfNumbersAreReadyBeforePlay) {
    World w;
    uitest::Canvas ui(w);
    SceneObject& panel = uitest::Box(w, *ui.root, "EndPanel", {0.5f, 0.5f}, {860, 560});
    Text& score = uitest::Box(w, panel, "TextScore", {0.5f, 0.5f}, {700, 150}).AddComponent<Text>();
    score.fontSize = 117;  // a size no other test rasterises at
    score.SetText("0");
    Text& button = uitest::Box(w, panel, "Label", {0.5f, 0}, {360, 92}).AddComponent<Text>();
    button.fontSize = 47;
    button.extraGlyphs = "重新开始返回界面";
    // Too wide for its ribbon at its size: best fit shows it smaller, and that size is the one to have ready.
    Text& ribbon = uitest::Box(w, panel, "NewBest", {0.5f, 1}, {180, 70}).AddComponent<Text>();
    ribbon.fontSize = 53;
    ribbon.bestFit = true;
    ribbon.minFontSize = 26.5f;
    ribbon.SetText("新纪录！");
    ribbon.Owner().SetActive(false);
    panel.SetActive(false);
    UIFont& font = UIFont::Default();
    const unsigned long long before = font.Rasterised();
    Frame(w);
    DrawList list;
    EnsureUI(w).DrawLayer(list, 1920, 1080);
    // The first frame pays for a share of them; the frames after it for the rest.
    const unsigned long long first = font.Rasterised() - before;
    int frames = 1;
    for (; !EnsureUI(w).GlyphsWarm() && frames < 60; ++frames) {
        Frame(w);
        EnsureUI(w).DrawLayer(list, 1920, 1080);
    }
    ASSERT_TRUE(EnsureUI(w).GlyphsWarm());
    EXPECT_GT(frames, 1);
    EXPECT_LT(first, font.Rasterised() - before);
    TextureId atlas = font.Atlas();
    uint32_t version = TextureStore::Info(atlas)->version;
    unsigned generation = font.Generation();

    // The run ends: the panel opens with the score counted up and the button's words.
    panel.SetActive(true);
    score.SetText("12,345");
    button.SetText("返回界面");
    ribbon.Owner().SetActive(true);
    Frame(w);
    EnsureUI(w).DrawLayer(list, 1920, 1080);
    EXPECT_EQ(font.Generation(), generation);
    EXPECT_EQ(TextureStore::Info(font.Atlas())->version, version) << "no glyph had to be rasterised";
    EXPECT_LT(ribbon.Layout(UIRect::RectOf(ribbon.GetTransform()), 1).fontSize, 53.0f);
}
