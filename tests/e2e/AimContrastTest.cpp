// The aim as a player sees it on the desktop window: each dot of the slingshot's preview stands out from the
// scenery behind it by a contrast of at least 3 : 1, over the hills and the town as over the sky.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/Headless.h"

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGBA, top row first
    nlohmann::json state;
};

// The window's last frame and its dump, for a run of the slingshot with this input after the loadout's go.
bool TakeShot(const std::string& name, const std::string& input, Shot& out, std::string& err) {
    std::string dir = std::string(std::getenv("FW_BINARY_DIR") ? std::getenv("FW_BINARY_DIR") : ".") + "/screenshots";
    std::system(("mkdir -p " + dir).c_str());
    std::string png = dir + "/aim-" + name + ".png", dump = e2e::Temp(name + ".json");
    std::string script = e2e::Temp(name + ".txt"), save = e2e::Temp(name + "-save.json");
    // The first-run hint would draw its hand over the aim: this player has seen it.
    e2e::Write(save, R"({"version": 1, "hint_seen": true})");
    e2e::Write(script, "5 click Button_Complite_Read\n" + input);
    std::string said = e2e::Temp(name + "-stderr.txt");
    int rc = std::system(("ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + e2e::Temp("data") +
                          " xvfb-run -a -s '-screen 0 1280x720x24' " + e2e::Featherway() +
                          " --scene Test_Game --seed 3 --loadout slingshot --frames 60 --save " + save + " --script " +
                          script + " --screenshot " + png + " --dump-state " + dump + " 2>" + said)
                             .c_str());
    err = e2e::ReadAll(said);
    out.state = nlohmann::json::parse(e2e::ReadAll(dump), nullptr, false);
    for (const std::string& f : {dump, script, save, said}) std::remove(f.c_str());
    if (rc != 0 || out.state.is_discarded()) return false;
    int n = 0;
    unsigned char* p = stbi_load(png.c_str(), &out.w, &out.h, &n, 4);
    if (!p) return false;
    out.px.assign(p, p + size_t(out.w) * size_t(out.h) * 4);
    stbi_image_free(p);
    return true;
}

float Luminance(const unsigned char* p) {
    auto channel = [](unsigned char c) {
        float s = float(c) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(p[0]) + 0.7152f * channel(p[1]) + 0.0722f * channel(p[2]);
}

float Contrast(const unsigned char* a, const unsigned char* b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

TEST(AimContrast, EveryDotOfThePreviewStandsOutFromTheSceneryBehindIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string err;
    Shot bare;
    ASSERT_TRUE(TakeShot("scenery", "", bare, err)) << err;
    // Pulled down and back: a flat throw across the hills and the town. Pulled straight down: a steep one into
    // the sky and past the clouds.
    struct Aim {
        const char* name;
        const char* input;
    } aims[] = {
        {"flat",
         "40 pointer-down -1.2 -2.57 world\n42 pointer-move -1.6 -2.72 world\n44 pointer-move -2.1 -2.9 world\n"
         "46 pointer-move -2.6 -3.1 world\n"},
        {"steep",
         "40 pointer-down -1.2 -2.57 world\n42 pointer-move -1.35 -2.9 world\n44 pointer-move -1.5 -3.3 world\n"
         "46 pointer-move -1.75 -3.8 world\n"},
    };
    for (const Aim& a : aims) {
        SCOPED_TRACE(a.name);
        Shot aimed;
        ASSERT_TRUE(TakeShot(a.name, a.input, aimed, err)) << err;
        ASSERT_EQ(aimed.w, bare.w);
        ASSERT_EQ(aimed.h, bare.h);
        const nlohmann::json& view = aimed.state["render"]["view"];
        const nlohmann::json& launcher = aimed.state["launcher"];
        ASSERT_TRUE(view.is_object());
        ASSERT_GE(launcher["preview"].size(), 9u);
        float ox = view["origin"][0], oy = view["origin"][1], sx = view["scale"][0], sy = view["scale"][1];
        float restX = launcher["rest_point"][0], restY = launcher["rest_point"][1];
        // Around each point of the path, half a unit either way holds at least one dot; the pulled pouch, its
        // bands and the bird change the picture near the rest point, so the path is judged from 2 units on.
        int radius = int(0.5f * sx);
        int judged = 0;
        float worst = 1e9f;
        for (const auto& point : launcher["preview"]) {
            float x = point[0], y = point[1];
            if (std::hypot(x - restX, y - restY) < 2) continue;
            int cx = int(ox + sx * x), cy = aimed.h - 1 - int(oy + sy * y);
            if (cx < radius || cy < radius || cx >= aimed.w - radius || cy >= aimed.h - radius) continue;
            float best = 1;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > radius * radius) continue;
                    size_t at = (size_t(cy + dy) * size_t(aimed.w) + size_t(cx + dx)) * 4;
                    best = std::max(best, Contrast(&aimed.px[at], &bare.px[at]));
                }
            worst = std::min(worst, best);
            ++judged;
            EXPECT_GE(best, 3.0f) << "the dot near (" << x << ", " << y << ") stands out only " << best << " : 1";
        }
        EXPECT_GE(judged, 6) << "too little of the path on the screen to judge";
        std::printf("[ figure   ] %s aim: the faintest dot stands out %.2f : 1 over %d points\n", a.name, worst,
                    judged);
    }
    // Away from the aim the two pictures agree: the scenery behind the dots is what the bare frame shows.
    size_t differing = 0;
    Shot again;
    ASSERT_TRUE(TakeShot("scenery-again", "", again, err)) << err;
    for (size_t i = 0; i < bare.px.size(); ++i) differing += bare.px[i] != again.px[i];
    EXPECT_EQ(differing, 0u);
}
