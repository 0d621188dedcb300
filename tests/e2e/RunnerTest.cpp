/*
 * Starts the featherway program as a child process through the shell and judges it from outside,
 * by its exit status, its standard error and the JSON state dump it leaves. A test usually writes
 * an input script to a temporary file, names that file and a dump file on the command line, and
 * parses the dump once the command has returned. The tests share the one temporary file that
 * catches standard error, so their commands must run one after another. All but the last pass
 * --headless; the last opens a window on a virtual X display and samples its screenshot.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Without FW_BINARY_DIR the path is relative, so the tests must then start in the build folder
// that holds app/.
std::string Featherway() {
    const char* dir = std::getenv("FW_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/featherway";
}

// Tests keep their files apart by the name alone, so a new test needs names that no other test
// here uses.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/fw_e2e_" +
           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name;
}

// Binary mode keeps the exact bytes, which the lone CR and NUL cases depend on. The unnamed stream
// closes at the end of the statement, so the text is on disk before a command reads it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, not as an error; parsing that gives a
// discarded JSON value, which the callers check for.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a command line, returning its exit status; its standard error goes to `err`.
int RunCommand(const std::string& command, std::string& err) {
    std::string errFile = TempPath("stderr.txt");
    // The redirection is added at the end, so it covers the last command of the line; standard
    // output is left alone.
    int rc = std::system((command + " 2>" + errFile).c_str());
    err = ReadFile(errFile);
    std::remove(errFile.c_str());
    // std::system gives a wait status, not an exit code: on Linux a plain exit with 2 comes back
    // as 512, and WEXITSTATUS turns it into 2 again. An end that is not a normal exit gives -1,
    // which no test expects.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(HeadlessRunner, AScriptedTouchReachesTheGameAsThePrimaryPointer) {
    std::string script = TempPath("touch.txt"), dump = TempPath("touch.json"), err;
    WriteFile(script,
              "# a finger lands, a second one is ignored, the first moves\n"
              "3 touch-down 1 200 100\n"
              "4 touch-down 2 900 600\n"
              "6 touch-move 1 250 120\n");
    int rc =
        RunCommand(Featherway() + " --headless --seed 3 --frames 10 --script " + script + " --dump-state " + dump, err);
    ASSERT_EQ(rc, 0) << err;
    auto j = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["scene"], "MainMenu");
    EXPECT_EQ(j["frame"], 10);
    // With no --frame-time a frame lasts 1/60 s, so ten frames make about 0.1667 s.
    EXPECT_NEAR(j["time"].get<double>(), 10.0 / 60.0, 1e-5);
    EXPECT_EQ(j["time_scale"], 1.0);
    EXPECT_TRUE(j["log"].is_array());
    auto& p = j["pointer"];
    EXPECT_EQ(p["x"], 250.0);
    EXPECT_EQ(p["y"], 120.0);
    EXPECT_EQ(p["held"], true);
    EXPECT_EQ(p["touch"], true);
    // The second finger would have made this 2, and a pointer that followed it would stand at 900,
    // 600.
    EXPECT_EQ(p["presses"], 1);
    std::remove(script.c_str());
    std::remove(dump.c_str());
}

TEST(HeadlessRunner, AScriptedClickOnTheMenuStartsTheRun) {
    std::string script = TempPath("start.txt"), dump = TempPath("start.json"), err;
    WriteFile(script, "5 click Button_Start\n");
    int rc = RunCommand(Featherway() + " --headless --frames 12 --script " + script + " --dump-state " + dump, err);
    ASSERT_EQ(rc, 0) << err;
    auto j = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["scene"], "Test_Game");
    EXPECT_EQ(j["frame"], 12);  // frames go on counting across the scene load
    std::remove(script.c_str());
    std::remove(dump.c_str());
}

TEST(HeadlessRunner, BadCommandLinesAndScriptsStopWithOneLineNamingTheMistake) {
    // SCRIPT and DUMP in the options stand for this case's script and dump files. Whatever the case, nothing may run
    // for long: a bound that no longer holds shows as a run the timeout ends.
    struct Case {
        // Names the case in failure messages through SCOPED_TRACE.
        const char* what;
        std::string script;  // written to SCRIPT when not empty
        std::string options;
        // 2 when the command line or script is refused before a frame runs, 1 when the run itself
        // went wrong, such as a dump that cannot be written.
        int exit;
        // A part of the expected message, not all of it; SCRIPT is replaced here as well.
        std::string says;
    };
    // The bound is 24 h x 3600 s x 60 frames = 5184000 frames. Numbering starts at 0, so the last
    // frame a script can name is 5183999, and 5184000 is the first one refused.
    const std::string tooLong = "featherway: script SCRIPT line 1: expected a frame number from 0 to 5183999 first";
    // The NUL case passes its length, 35 bytes (17 for the first line, 18 for the second), because
    // a string built from the bare literal would stop after 22 bytes, at the NUL. Change the text
    // and the length must change with it.
    const Case cases[] = {
        {"unknown option", "", "--bogus", 2, "featherway: unknown option '--bogus' (see --help)"},
        {"bad number", "", "--frames ten", 2, "featherway: --frames needs a whole number from 0 to 5184000"},
        {"negative seed", "", "--seed -1", 2, "featherway: --seed needs a whole number, not '-1'"},
        {"frames beyond the bound", "", "--frames 1000000000000", 2, "from 0 to 5184000 (24 hours at 60 frames"},
        {"unknown scene", "", "--scene Nowhere", 2, "featherway: no scene named 'Nowhere'"},
        {"unwritable dump", "", "--frames 2 --dump-state /nonexistent/dir/d.json", 1,
         "featherway: cannot write /nonexistent/dir/d.json"},
        {"empty script name", "", "--script ''", 2, "featherway: --script needs a file name, not an empty one"},
        {"empty dump name", "", "--dump-state ''", 2, "featherway: --dump-state needs a file name, not an empty one"},
        {"missing script", "", "--script /nonexistent/script.txt", 2,
         "featherway: cannot read the script /nonexistent/script.txt"},
        {"directory", "", "--script /", 2, "featherway: cannot read the script /: it is a directory"},
        {"endless file", "", "--script /dev/zero", 2,
         "featherway: cannot read the script /dev/zero: it is larger than 16 MB"},
        {"largest frame number", "9223372036854775807 key-down space\n", "--script SCRIPT", 2, tooLong},
        {"one below it", "9223372036854775806 key-down space\n", "--script SCRIPT", 2, tooLong},
        {"frame of 10^12", "1000000000000 key-down space\n", "--script SCRIPT", 2, tooLong},
        {"frame beyond the bound", "5184000 key-down space\n", "--script SCRIPT", 2, tooLong},
        {"malformed line", "0 key-down space\n\n7 pointer-down 10\n", "--script SCRIPT", 2,
         "featherway: script SCRIPT line 3: expected <frame> pointer-down <x> <y> [world] (read '7 pointer-down 10')"},
        {"5 MB token", "3 key-down " + std::string(5'000'000, 'x') + "\n", "--script SCRIPT", 2,
         "not 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (read '3 key-down xxxxxxxxxxxxxxxxxxxxxxxxxxxxx...')"},
        {"NUL in a line", std::string("0 key-down space\n3 key\0-down space\n", 35), "--script SCRIPT", 2,
         "line 2: expected <frame> <action> ... (actions: key-down, key-up, pointer-down, pointer-move, pointer-up, "
         "touch-down, touch-move, touch-up, click, type, focus-lost, focus-gained), not 'key\\x00-down' (read '3 "
         "key\\x00-down space')"},
        {"byte-order mark and lone CRs",
         "\xEF\xBB\xBF"
         "0 key-down space\r1 key-up space\r2 jump\r",
         "--script SCRIPT", 2, "featherway: script SCRIPT line 3: expected <frame> <action>"},
    };
    std::string script = TempPath("hostile.txt"), dump = TempPath("hostile.json"), err;
    // Takes the text by value, so the table keeps its placeholders. The search restarts at the
    // beginning after a replacement, so a path must not contain the word it replaces, or the loop
    // would not end.
    auto fill = [&](std::string text) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"SCRIPT", script}, {"DUMP", dump}})
            for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dump.c_str());
        // Cases without a script leave the previous case's file in place, which does no harm as
        // their options do not name SCRIPT.
        if (!c.script.empty()) WriteFile(script, c.script);
        // When the time runs out, timeout exits with 124, which matches neither expected code, so
        // a hang fails the case instead of blocking the suite.
        int rc = RunCommand("timeout 120 " + Featherway() + " --headless " + fill(c.options), err);
        // The output is cut to 500 characters so that a program echoing the 5 MB token could not
        // flood the test log.
        EXPECT_EQ(rc, c.exit) << err.substr(0, 500);
        EXPECT_NE(err.find(fill(c.says)), std::string::npos) << err.substr(0, 500);
        if (c.exit == 2) {
            // One short line, and nothing ran.
            EXPECT_LT(err.size(), 400u);
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err.substr(0, 500);
            EXPECT_TRUE(ReadFile(dump).empty());
        }
    }
    std::remove(script.c_str());
}

TEST(HeadlessRunner, AScriptedClickThatFindsNoButtonFailsTheRunButItGoesOn) {
    std::string script = TempPath("click.txt"), dump = TempPath("click.json"), err;
    WriteFile(script, "2 click No_Such_Button\n");
    int rc = RunCommand(Featherway() + " --headless --frames 5 --script " + script + " --dump-state " + dump, err);
    // The script is well formed, so it is not refused with 2 at the start; the missing button only
    // comes to light at frame 2, and the exit status reports it after the last frame.
    EXPECT_EQ(rc, 1);
    auto j = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frame"], 5);  // the run went on to its end
    // The error entry must quote the button's name, so that a script's author can tell which click
    // failed.
    bool named = false;
    for (auto& l : j["log"])
        if (l["level"] == "error" && l["text"].get<std::string>().find("'No_Such_Button'") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << j["log"].dump();
    std::remove(script.c_str());
    std::remove(dump.c_str());
}

TEST(HeadlessRunner, FrameTimeSetsTheClockAndTheDumpTellsDrawnPositionsBesideSimulatedOnes) {
    std::string dump = TempPath("drawn.json"), err;
    // 1/120 s frames: after 121 of them the bird has flown a second, and the time since the last physics step is
    // 5/12 of a step.
    int rc = RunCommand(Featherway() + " --headless --scene Flight_Test --seed 4 --frame-time 1/120 --frames 121" +
                            " --dump-state " + dump,
                        err);
    ASSERT_EQ(rc, 0) << err;
    auto j = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_NEAR(j["time"].get<double>(), 121 / 120.0, 1e-4);
    auto& r = j["render"];
    // The bird's own x is the simulated one; the x under render is where it was drawn.
    float birdX = j["bird"]["x"].get<float>(), drawnX = r["bird"]["x"].get<float>();
    // A physics step is 0.02 s (0.1 units at 5 units a second). 121/120 s is 50 whole steps and
    // 0.00833 s over, and 0.00833 / 0.02 = 0.4167. The drawn bird should therefore trail by 0.1 x
    // 0.5833 = 0.058 units, far more than the tolerance below, so drawing the simulated position
    // would fail.
    EXPECT_NEAR(r["interpolation"].get<float>(), 0.4167f, 1e-3f);
    // Drawn back along the last step (5 units a second, 0.1 a step) by the part of the next not yet come.
    EXPECT_NEAR(drawnX, birdX - 0.1f * (1 - 0.4167f), 2e-3f);
    EXPECT_NEAR(r["main_camera"]["x"].get<float>(), drawnX, 2e-3f) << "the camera shows the drawn bird";
    auto& bg = j["background"];
    for (const char* layer : {"near", "middle", "far"})
        EXPECT_TRUE(bg[std::string(layer) + "_first_drawn_x"].is_number());

    // 1/2000 is 0.0005 s, under the lower bound of 0.001, so the fraction is understood but
    // refused.
    rc = RunCommand(Featherway() + " --headless --frame-time 1/2000 --frames 3", err);
    EXPECT_EQ(rc, 2);
    EXPECT_NE(err.find("--frame-time needs seconds from 0.001 to 0.25"), std::string::npos) << err;
    std::remove(dump.c_str());
}

TEST(DesktopWindow, ScreenshotUnderXvfbShowsTheScene) {
    // The skip returns from the test at once, before any file has been made.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::string png = TempPath("shot.png"), dump = TempPath("shot.json"), err;
    // A picture left by an earlier run would otherwise pass for this one's.
    std::remove(png.c_str());
    // Mesa's drivers keep some allocations until exit, which a sanitizer build would call leaks. The window keeps
    // its settings in a data folder of the test's own, never the player's.
    int rc = RunCommand("ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + TempPath("data") +
                            " xvfb-run -a -s '-screen 0 1280x720x24' " + Featherway() +
                            " --size 640x360 --screenshot " + png + " --frames 30 --dump-state " + dump,
                        err);
    ASSERT_EQ(rc, 0) << err;
    auto state = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["frame"], 30);
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the PNG holds, so the sampling below can step 4 bytes a pixel;
    // n receives the file's own channel count. The buffer belongs to the test until
    // stbi_image_free.
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px) << "not a PNG";
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    // A grid of samples: opaque, and several colours once the scene's camera shows renderers (a flat fill would be
    // a window that draws nothing).
    std::set<int> colours;
    // 18 rows of 32 samples: at 640x360 a cell is 20x20 pixels.
    for (int gy = 0; gy < 18; ++gy)
        for (int gx = 0; gx < 32; ++gx) {
            // Half a cell is added to sample the middle: the first sample is at (10, 10) and the
            // last at (630, 350), both inside the picture. Row times width plus column gives the
            // pixel, times 4 its byte.
            const unsigned char* p = px + ((gy * h / 18 + h / 36) * w + gx * w / 32 + w / 64) * 4;
            EXPECT_EQ(p[3], 255);
            // Keeps the top 5 bits of a channel and packs them into one 15-bit key, so slight
            // shading differences do not count as new colours: (200, 100, 50) becomes 25, 12, 6
            // and the key 25990.
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    auto& render = state["render"];
    // The colour count is only asked for when the dump says a camera drew something; a scene with
    // no renderers may rightly be flat.
    if (render["camera"] == true && render["drawn"].get<int>() > 0) {
        EXPECT_GE(colours.size(), 4u) << "the scene draws " << render["drawn"] << " renderers";
    }
    for (auto& l : state["log"]) {
        EXPECT_NE(l["level"], "error") << l["text"];
    }
    stbi_image_free(px);
    std::remove(png.c_str());
    std::remove(dump.c_str());
}
