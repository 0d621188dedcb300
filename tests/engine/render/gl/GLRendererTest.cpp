// Draws a small scene through the real GL ES 2 backend in an SDL window (a virtual display under xvfb-run) and
// checks the screenshot's pixels where each thing should be.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/World.h"

using namespace fw;

namespace {

// An orthographic size of 3 shows 2 × 3 = 6 units of height, so 120 / 6 gives 20 pixels per unit
// and 200 / 20 gives 10 units of width. The sample points below and the default ppu of At both
// rest on these numbers.
constexpr int kW = 200, kH = 120;  // at camera size 3: 20 pixels per unit, x from −5 to 5, y from −3 to 3

struct Rgb {
    int r, g, b;
};

// Splits the columns at w / 2: with w = 8, columns 0 to 3 take the left colour and 4 to 7 the
// right. A region can then pick one half, and a wrong region shows up as a wrong colour.
TextureId Solid(const std::string& name, int w, int h, Rgb left, Rgb right) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = x < w / 2 ? left : right;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            p[3] = 255;
        }
    return TextureStore::Create(name, w, h, std::move(px));
}

// 100 pixels at 100 per unit draw one unit square whatever the texture's real size; the region
// only chooses which part of it is seen.
Sprite SpriteOf(TextureId t, Rect region = {0, 0, 1, 1}) {
    Sprite s;
    s.texture = t;
    s.region = region;
    s.sizePixels = {100, 100};
    s.pixelsPerUnit = 100;
    return s;
}

// Gives each test a window with a current GL ES 2 context, or skips it where the machine offers
// none. GoogleTest still runs TearDown after a skip in SetUp, so both handles start null and are
// tested before they are released.
class GLScene : public ::testing::Test {
  protected:
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
        // SDL reads these attributes when it creates the window and context, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("render test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
        gl = SDL_GL_CreateContext(window);
        if (!gl) GTEST_SKIP() << "no GL ES 2 context: " << SDL_GetError();
    }
    void TearDown() override {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // The pixel at world (x, y) of a kW × kH shot, top row first.
    static Rgb At(const std::vector<uint8_t>& px, int width, int height, float x, float y, float ppu = 20) {
        // Assumes a camera centred on the origin and a point inside the view. World (-3.5, 1.5) in
        // a 200 × 120 shot gives column (-3.5 + 5) * 20 = 30 and, counted from the bottom, row
        // (1.5 + 3) * 20 = 90, which becomes row 119 - 90 = 29 from the top.
        int sx = int((x + width / ppu / 2) * ppu), sy = height - 1 - int((y + height / ppu / 2) * ppu);
        const uint8_t* p = &px[(size_t(sy) * width + sx) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The margin of 8 leaves room for rounding in blending and filtering. EXPECT lets the remaining
// samples run after a miss, and the label tells which one failed.
void ExpectColour(Rgb got, Rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 8) << what;
    EXPECT_NEAR(got.g, want.g, 8) << what;
    EXPECT_NEAR(got.b, want.b, 8) << what;
}

// A screen layer drawn over the world in drawable pixels: an orange block over the top right.
class Overlay final : public System, public ScreenLayer {
  public:
    void DrawLayer(DrawList& list, int w, int h) override {
        // Pixel y grows upward here. At 200 × 120 the block covers x 160 to 190 and y 90 to 108,
        // so the sample at world (3.75, 2), pixel (175, 100), falls inside; as fractions of the
        // size, the edges keep it there at half size too.
        float x0 = 0.8f * float(w), x1 = 0.95f * float(w), y0 = 0.75f * float(h), y1 = 0.9f * float(h);
        Vec2 c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        Vec2 uv[4] = {};
        list.AddQuad(kWhiteTexture, c, uv, Color::Hex(0xff8800));
    }
};

}  // namespace

TEST_F(GLScene, DrawsSpritesALineATrailAndAMeshWhereTheyBelong) {
    World w;
    auto& camObj = w.Create("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.GetTransform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.SetOrthographicSize(3);
    cam.SetBackgroundColor(Color::Hex(0x336699));
    EnsureRender(w);

    TextureId red = Solid("red", 4, 4, {255, 0, 0}, {255, 0, 0});
    TextureId atlas = Solid("atlas", 8, 4, {255, 255, 255}, {255, 0, 255});
    auto sprite = [&](Sprite s, Vec3 at) -> SpriteRenderer& {
        auto& o = w.Create("sprite");
        o.GetTransform().SetPosition(at);
        return o.AddComponent<SpriteRenderer>(s);
    };
    sprite(SpriteOf(red), {-3.5f, 1.5f, 0});
    sprite(SpriteOf(atlas, {0.5f, 0, 0.5f, 1}), {-1.5f, 1.5f, 0});  // the magenta half only
    sprite(SpriteOf(atlas, {0, 0, 0.5f, 1}), {1.5f, 1.5f, 0}).SetColor({1, 1, 1, 0.5f});

    auto& line = w.Create("line").AddComponent<LineRenderer>();
    // With width 0.5 the line covers y -1.25 to -0.75. The sample at y = -1.6 lies between it and
    // the trail, whose upper edge is at -2.0.
    line.SetPositions({{-4, -1, 0}, {4, -1, 0}});
    line.SetWidth(0.5f, 0.5f);
    line.SetColors(Color::Hex(0x00ff00), Color::Hex(0x00ff00));

    auto& mover = w.Create("mover");
    mover.GetTransform().SetPosition({-4, -2.2f, 0});
    auto& trail = mover.AddComponent<TrailRenderer>();
    trail.SetTime(10);
    trail.SetWidth(0.4f, 0.4f);
    trail.SetColors(Color::Hex(0xffff00), Color::Hex(0xffff00));
    // Seventeen stops from x = -4 to 4, with a frame after each so the trail meets every position.
    // They take about 0.28 s, far below the trail's time of 10.
    for (int i = 0; i <= 16; ++i) {
        mover.GetTransform().SetPosition({-4 + 0.5f * i, -2.2f, 0});
        w.Frame(1.0f / 60);
    }

    auto& piece = w.Create("piece");
    Mesh quad;
    quad.SetVertices({{3, -0.5f, 0}, {4.5f, -0.5f, 0}, {4.5f, 0.5f, 0}, {3, 0.5f, 0}});
    quad.SetTriangles({0, 1, 2, 0, 2, 3});
    piece.AddComponent<MeshFilter>(quad);
    piece.AddComponent<MeshRenderer>().SetColor(Color::Hex(0x00ffff));
    w.AddSystem<Overlay>();

    // Needs the context SetUp made current. As a local it is destroyed before TearDown deletes
    // that context.
    auto renderer = CreateGLRenderer();
    std::string error;
    ASSERT_TRUE(renderer->Init(error)) << error;
    // The size goes to Render directly, so a smaller drawable can be tried without resizing the
    // window. ASSERT needs a function returning void, hence px is filled by reference.
    auto shoot = [&](int width, int height, std::vector<uint8_t>& px) {
        renderer->Render(w, width, height);
        int rw = 0, rh = 0;
        ASSERT_TRUE(renderer->ReadPixels(px, rw, rh));
        ASSERT_EQ(rw, width);
        ASSERT_EQ(rh, height);
    };
    std::vector<uint8_t> px;
    shoot(kW, kH, px);
    if (const char* bin = std::getenv("FW_BINARY_DIR")) WritePng(std::string(bin) + "/render_gl_test.png", px, kW, kH);

    ExpectColour(At(px, kW, kH, 0, 2.7f), {0x33, 0x66, 0x99}, "background");
    ExpectColour(At(px, kW, kH, -3.5f, 1.5f), {255, 0, 0}, "sprite");
    ExpectColour(At(px, kW, kH, -1.5f, 1.5f), {255, 0, 255}, "its region of an atlas, not the neighbour");
    // Half white over the background: red is (255 + 51) / 2 = 153.
    ExpectColour(At(px, kW, kH, 1.5f, 1.5f), {(255 + 0x33) / 2, (255 + 0x66) / 2, (255 + 0x99) / 2},
                 "half-transparent over the background");
    ExpectColour(At(px, kW, kH, 0, -1), {0, 255, 0}, "line");
    ExpectColour(At(px, kW, kH, 0, -1.6f), {0x33, 0x66, 0x99}, "beside the line");
    ExpectColour(At(px, kW, kH, 0, -2.2f), {255, 255, 0}, "trail");
    ExpectColour(At(px, kW, kH, 3.75f, 0), {0, 255, 255}, "mesh");
    ExpectColour(At(px, kW, kH, 3.75f, 2), {255, 0x88, 0}, "the screen layer over the world");

    // A resized drawable keeps the view's height: everything scales with it.
    shoot(kW / 2, kH / 2, px);
    // 60 pixels over the same 6 units make 10 per unit, so At must be given 10 instead of its
    // default.
    ExpectColour(At(px, kW / 2, kH / 2, -3.5f, 1.5f, 10), {255, 0, 0}, "sprite on a half-size drawable");
    ExpectColour(At(px, kW / 2, kH / 2, 3.75f, 2, 10), {255, 0x88, 0}, "the layer on a half-size drawable");

    // After a lost context everything is made again and draws the same.
    renderer->ContextRestored();
    // The context itself stays alive in this test; only the renderer is told that it came back.
    shoot(kW, kH, px);
    ExpectColour(At(px, kW, kH, -1.5f, 1.5f), {255, 0, 255}, "atlas after the context came back");
    ExpectColour(At(px, kW, kH, 3.75f, 0), {0, 255, 255}, "mesh after the context came back");
}

TEST_F(GLScene, AChangedRectangleOfATextureIsDrawnWithTheRestKept) {
    World w;
    auto& camObj = w.Create("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.GetTransform().SetPosition({0, 0, -10});
    camObj.AddComponent<Camera>().SetOrthographicSize(3);
    EnsureRender(w);
    // Not mipmapped (as the font atlas): an 8 × 4 picture over the view's left 8 × 4 units.
    std::vector<uint8_t> red(8 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    TextureId t = TextureStore::Create("patched", 8, 4, red, false, false);
    Sprite s = SpriteOf(t);
    // One texel covers one unit, or 20 screen pixels, and the picture spans x -4 to 4 and y -2 to
    // 2.
    s.sizePixels = {8, 4};
    s.pixelsPerUnit = 1;
    w.Create("picture").AddComponent<SpriteRenderer>(s);
    auto renderer = CreateGLRenderer();
    std::string error;
    ASSERT_TRUE(renderer->Init(error)) << error;
    std::vector<uint8_t> px;
    int rw = 0, rh = 0;
    // Drawing once first puts the all-red picture on screen, so the change below reaches a texture
    // already in use.
    renderer->Render(w, kW, kH);
    // A 3 × 2 block of blue at texels (5, 0), top row first: world x 1 to 4, y 2 down to 0.
    std::vector<uint8_t> blue(3 * 2 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    ASSERT_TRUE(TextureStore::UpdateRegion(t, 5, 0, 3, 2, blue.data()));
    renderer->Render(w, kW, kH);
    ASSERT_TRUE(renderer->ReadPixels(px, rw, rh));
    ExpectColour(At(px, kW, kH, 2.5f, 1), {0, 0, 255}, "the changed rectangle");
    ExpectColour(At(px, kW, kH, 2.5f, -1), {255, 0, 0}, "below it, as it was");
    ExpectColour(At(px, kW, kH, -2.5f, 1), {255, 0, 0}, "left of it, as it was");
    // This is the middle of texel (4, 0), next to column 5 where the blue starts; a block placed
    // one column too far left would show here.
    ExpectColour(At(px, kW, kH, 0.5f, 1.5f), {255, 0, 0}, "just left of its corner");

    // A rectangle outside the picture changes nothing.
    EXPECT_FALSE(TextureStore::UpdateRegion(t, 6, 3, 3, 2, blue.data()));
    EXPECT_EQ(TextureStore::Info(t)->changes.size(), 1u);
}
