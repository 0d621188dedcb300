// What a player keeps on the device: the saved copy read when the game starts (good, bad or missing), and written
// again when a value changes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/platform/Storage.h"
#include "tests/support/Files.h"
#include "game/run/Temp_Data.h"
#include "tests/game/run/RunFixture.h"

namespace fs = std::filesystem;

namespace {

// The result is a folder without a trailing slash, so callers append "/save.json" themselves.
std::string Scratch(const std::string& name) {
    return testfiles::Scratch("fw_temp_data", name);
}
using testfiles::ReadAll;

// Returns copies, in log order, of the warnings since the log was last cleared. A test that counts
// them has to call gt::Fresh() before it creates the component, because loading can already log
// one.
std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const fw::LogLine& l : fw::Log::Lines())
        if (l.level == fw::LogLevel::Warning) out.push_back(l.text);
    return out;
}

// The storage a test installs, taken away again when it ends.
struct Installed {
    // Takes ownership of the storage. Declare it before the World: locals are destroyed in reverse
    // order, so the world goes first and a last write from its components still finds this
    // storage.
    explicit Installed(std::unique_ptr<fw::DeviceStorage> s) { fw::SetDeviceStorage(std::move(s)); }
    ~Installed() { fw::SetDeviceStorage(nullptr); }
};

// Loading is finished when this returns. The tests compare Values() and the warnings straight
// afterwards, without running a frame, so storage must be installed before the call.
Temp_Data& Create(fw::World& w) {
    return w.Create("Temp_Data").AddComponent<Temp_Data>();
}

// A good copy with nothing at its default, and what it holds.
const char* kGood = R"({"version": 1, "skin": 1, "weapon": 1, "shooter_id": 2, "bgm_volum": 0.3, "sfx_volum": 0.6,
 "best_score": [120, 45.5, 0], "hint_seen": true, "reduced_motion": true, "language": "en", "developer": true})";
// Has to match kGood field by field. The "good" case compares the two, so a field added to one
// belongs in the other as well.
Saved_Values Good() {
    Saved_Values v;
    v.skin = PlayerSkinType::S_木身;
    v.weapon = PlayerWeaponryType::W_草帽;
    v.shooter_id = 2;
    v.bgm_volum = 0.3f;
    v.sfx_volum = 0.6f;
    v.best_score = {120, 45.5f, 0};
    v.hint_seen = true;
    v.reduced_motion = true;
    v.language = Language::English;
    v.developer = true;
    return v;
}
template <class F>
Saved_Values Good(F change) {
    // Works on a fresh copy, so a case lists just the fields that differ from the good copy and no
    // change leaks into the next case.
    Saved_Values v = Good();
    change(v);
    return v;
}

}  // namespace

TEST(Temp_Data, ABadSavedCopyGivesOneWarningTheDefaultsForWhatIsBadAndIsKeptBeside) {
    // `used` is checked twice: against the values in memory after loading, and against the file
    // that replaces a bad copy. A null `warning` means the load must be silent and leave the file
    // byte for byte as it was.
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file at all
        Saved_Values used;
        const char* warning;  // the part of the one warning line that names what was wrong
    } cases[] = {
        {"good", kGood, Good(), nullptr},
        {"missing", std::nullopt, Saved_Values{}, "yet: starting with the defaults"},
        {"empty", "", Saved_Values{}, ": it is empty; starting with the defaults"},
        {"truncated", std::string(kGood).substr(0, 70), Saved_Values{},
         ": it is not JSON (parse error at line 1, column 71"},
        {"not JSON", "bgm_volum = 0.3\nsfx_volum = 0.6\n", Saved_Values{}, ": it is not JSON (parse error"},
        {"not an object", "[0.3, 0.6]", Saved_Values{}, ": it is not a JSON object; starting with the defaults"},
        {"wrong types",
         R"({"version": 1, "skin": "wood", "weapon": 1, "shooter_id": 2, "bgm_volum": "loud", "sfx_volum": 0.6,
             "best_score": {"slingshot": 120}, "hint_seen": "yes", "reduced_motion": true, "language": "fr",
             "developer": 1})",
         Good([](Saved_Values& v) {
             // Each bad field falls back alone. The weapon, shooter_id 2, sfx_volum 0.6 and
             // reduced_motion from the same text survive, which is why this starts from Good() and
             // not from an empty Saved_Values.
             v.skin = PlayerSkinType::S_羽身;
             v.bgm_volum = 1;
             v.best_score = {};
             v.hint_seen = false;
             v.language = Language::中文;
             v.developer = false;
         }),
         ": skin is not a whole number (wood); bgm_volum is not a number (loud); best_score is not a list "
         "({...}); hint_seen is not true or false (yes); language is not \"zh\" or \"en\" (fr); "
         "developer is not true or false (1); those take their defaults, the rest is kept"},
        {"out of range",
         R"({"version": 1, "skin": 1, "weapon": 1, "shooter_id": -3, "bgm_volum": 7, "sfx_volum": 0.6,
             "best_score": [120, -5, 0], "hint_seen": true, "reduced_motion": true,
             "language": "en", "developer": true})",
         Good([](Saved_Values& v) {
             // A value out of range takes its default and is not clamped to the nearest end: the
             // range is 0 to 2, and a volume of 7 becomes 1, its default. In the score list only
             // the bad slot is reset, so 120 in slot 0 stays.
             v.shooter_id = 0;
             v.bgm_volum = 1;
             v.best_score[1] = 0;
         }),
         ": shooter_id is -3, not 0 to 2; bgm_volum is 7, not 0 to 1; best_score[1] is -5, not 0 or more; those "
         "take their defaults"},
        {"not finite",
         R"({"version": 1, "skin": 1, "weapon": 1, "shooter_id": 2, "bgm_volum": 0.3, "sfx_volum": NaN,
             "best_score": [1e999, 45.5, -Infinity], "hint_seen": true, "reduced_motion": true,
             "language": "en", "developer": true})",
         Good([](Saved_Values& v) {
             // JSON has no NaN or Infinity, and 1e999 overflows a double, yet none of them may
             // cost the player the whole file. They count as bad fields, and 45.5 between two bad
             // scores is kept.
             v.sfx_volum = 1;
             v.best_score = {0, 45.5f, 0};
         }),
         ": sfx_volum is not a finite number (NaN); best_score[0] is not a finite number (1e999); best_score[2] is "
         "not a finite number (-Infinity); those take their defaults"},
        {"beyond a float",
         R"({"version": 1, "skin": 1, "weapon": 1, "shooter_id": 2, "bgm_volum": 0.3, "sfx_volum": 0.6,
             "best_score": [1e300, 45.5, 3.4e38], "hint_seen": true, "reduced_motion": true, "language": "en",
             "developer": true})",
         Good([](Saved_Values& v) {
             // 1e300 fits a double but not a float. 3.4e38 lies just under the largest float,
             // about 3.4028e38, and is refused too, so the accepted range ends a little before the
             // type's own limit.
             v.best_score = {0, 45.5f, 0};
         }),
         ": best_score[0] is 1e+300, not 0 or more; best_score[2] is 3.4e+38, not 0 or more; those take their "
         "defaults"},
        {"future version",
         R"({"version": 4, "skin": 1, "weapon": 1, "shooter_id": 2, "bgm_volum": 0.3, "sfx_volum": 0.6,
             "best_score": [120, 45.5, 0], "hint_seen": true, "reduced_motion": true, "language": "en",
             "developer": true, "wind": "strong"})",
         Good(), ": it comes from a newer version of the game (version 4); what the game knows of it is kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gt::Fresh();
        // Each case asks for the same scratch name, and "missing" runs after "good" has left a
        // save.json there, so the loop depends on Scratch handing back a folder without the
        // earlier files.
        std::string path = Scratch("bad") + "/save.json";
        // Binary mode keeps the bytes exact for the comparisons below. The stream is a temporary,
        // so it is flushed and closed at the end of this statement, before the component reads the
        // file.
        if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
        Installed storage(fw::CreateFileStorage(path));
        fw::World w;
        Temp_Data& t = Create(w);
        EXPECT_EQ(t.Values(), c.used);

        std::vector<std::string> warnings = Warnings();
        if (!c.warning) {
            // front() on an empty list would be undefined, but gtest evaluates the streamed
            // message only when the expectation fails, and then the list has an entry.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            EXPECT_EQ(ReadAll(path), kGood);  // nothing changed, nothing written
            continue;
        }
        // An assert, not an expectation, because the lines below index warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        if (!c.file) {
            EXPECT_FALSE(fs::exists(path));  // the defaults are written once one changes
            continue;
        }
        // The bad copy is kept as it was, and the copy in its place holds what the game now uses.
        EXPECT_NE(warnings[0].find("the old copy is kept as " + path + ".bad"), std::string::npos) << warnings[0];
        EXPECT_EQ(ReadAll(path + ".bad"), *c.file);
        // Reading the replacement must give no problems. Otherwise the next start would warn again
        // and set aside a copy the game itself wrote.
        Saved_Read again = Read_Saved(ReadAll(path));
        EXPECT_TRUE(again.problems.empty()) << again.problems.front();
        EXPECT_EQ(again.values, c.used);
    }
}

TEST(Temp_Data, ACopyThatCannotBeKeptAsideIsNeverWrittenOver) {
    // A newer game's copy, one bad field, and one too large to read: where the old copy cannot be kept beside
    // (a blocked name, a full disk), it stays as it was, through the player's later changes too.
    std::string newer = R"({"version": 2, "skin": 1, "weapon": 1, "shooter_id": 2, "bgm_volum": 0.3, "sfx_volum": 0.6,
 "best_score": [120, 45.5, 0], "hint_seen": true, "reduced_motion": true, "ghosts": [1, 2, 3]})";
    // The first "0.6" in kGood is the value of sfx_volum, and its three characters become a quoted
    // word. The result is still valid JSON with one field of the wrong type.
    std::string oneBad = std::string(kGood).replace(std::string(kGood).find("0.6"), 3, "\"loud\"");
    // Trailing spaces are legal JSON, so the size alone makes this copy unreadable: it exceeds the
    // limit by exactly the length of kGood.
    std::string large = std::string(kGood) + std::string(fw::kMaxDocumentBytes, ' ');
    struct Case {
        const char* name;
        std::string file;
        const char* blocked;  // a folder where a copy would go
        const char* warning;
    } cases[] = {
        {"newer, kept copy blocked", newer, "save.json.bad",
         "the old copy stays as it was and nothing is written over it"},
        {"one bad field, disk full", oneBad, "save.json.tmp",
         "the old copy stays as it was and nothing is written over it"},
        {"too large, kept copy blocked", large, "save.json.bad", "is larger than 1 MB): starting with the defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gt::Fresh();
        std::string folder = Scratch("not_kept"), path = folder + "/save.json";
        std::ofstream(path, std::ios::binary) << c.file;
        // A folder with something inside cannot be replaced by a rename or deleted by a plain
        // remove, so the step that needs this name fails. Blocking ".bad" stops the old copy being
        // set aside; blocking ".tmp" stops the new text being written.
        fs::create_directories(folder + "/" + c.blocked + "/inside");
        Installed storage(fw::CreateFolderStorage(folder));
        fw::World w;
        Temp_Data& t = Create(w);
        std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // Changes one value that is saved at once and one that waits for a drag to rest, so both
        // routes to a write are tried against the blocked folder.
        t.shooter_id = 1;
        t.bgm_volum = 0.55f;
        gt::Frames(w, 30, 1.0f / 60);
        EXPECT_EQ(ReadAll(path), c.file);
        // One warning from loading and at most one from saving. A line for each failed attempt
        // would flood the log over these 30 frames.
        EXPECT_LE(Warnings().size(), 2u);

        // Once the way is clear, the next change keeps the old copy beside the new one.
        fs::remove_all(folder + "/" + c.blocked);
        // A new change is what sets off this save. The value differs from the 1 set above, which
        // never reached the disk.
        t.shooter_id = 2;
        gt::Frames(w, 2, 1.0f / 60);
        // The kept copy is the text from before the game started, although several changes were
        // refused in between.
        EXPECT_EQ(ReadAll(path + ".bad"), c.file);
        EXPECT_EQ(Read_Saved(ReadAll(path)).values.shooter_id, 2);
    }
}

TEST(Temp_Data, AFieldNestedDeepIsNamedInShortAndTheRestIsKept) {
    // Serialised whole for the warning, a list a hundred thousand deep would overflow the stack at every start.
    const size_t depth = 100000;
    // The brackets balance, so the text parses and the fault is one field of the wrong type. An
    // unbalanced list would instead lose the whole copy as a parse error.
    std::string nested = std::string(depth, '[') + std::string(depth, ']');
    std::string text = std::string(kGood).replace(std::string(kGood).find("0.3"), 3, nested);
    Saved_Read r = Read_Saved(text);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "bgm_volum is not a number ([[[[[[[[[[[[[[[[[[[[[[[[...)");
    // The odd field costs only itself: bgm_volum goes to its default of 1 and the other values
    // still come from the file.
    EXPECT_EQ(r.values, Good([](Saved_Values& v) { v.bgm_volum = 1; }));
    // Text in a field reaches the log as a short quote, its control characters escaped.
    Saved_Read junk = Read_Saved(R"({"version": 1, "skin": "\u001b[2J\n)" + std::string(5000, 'x') + R"("})");
    ASSERT_EQ(junk.problems.size(), 1u);
    EXPECT_EQ(junk.problems[0], "skin is not a whole number (\\x1b[2J\\x0axxxxxxxxxxxxxxxxxxx...)");
}

TEST(Temp_Data, AChangeIsWrittenAtOnceAndTheVolumesOnceASliderDragRests) {
    // Counts the writes: a value written every frame would wear a phone's storage for nothing.
    struct Counting : fw::DeviceStorage {
        // Memory storage begins with no document, so the component starts from the defaults and no
        // files are touched.
        std::unique_ptr<fw::DeviceStorage> inner = fw::CreateMemoryStorage();
        int writes = 0;
        ReadResult Read(std::string_view n) override { return inner->Read(n); }
        bool Write(std::string_view n, std::string_view text, std::string& e) override {
            // Counted before forwarding, so a failed attempt would count as well.
            // ReplaceKeepingOld counts the same way, as it too writes the document.
            ++writes;
            return inner->Write(n, text, e);
        }
        bool ReplaceKeepingOld(std::string_view n, std::string_view text, std::string& k, std::string& e) override {
            ++writes;
            return inner->ReplaceKeepingOld(n, text, k, e);
        }
        std::string Where(std::string_view n) const override { return inner->Where(n); }
    };
    auto owned = std::make_unique<Counting>();
    // Taken before the move below. Moving a unique_ptr hands over the pointer and leaves the
    // object where it is, so this reference stays valid while the storage is installed.
    Counting& store = *owned;
    Installed storage(std::move(owned));
    gt::Fresh();
    fw::World w;
    Temp_Data& t = Create(w);
    // Parses the stored text anew on each call, so the checks see what was written and not what
    // the component holds in memory.
    auto saved = [&] { return Read_Saved(store.Read(Temp_Data::Document).text).values; };

    gt::Frames(w, 30, 1.0f / 60);
    EXPECT_EQ(store.writes, 0);  // nothing changed

    t.shooter_id = 2;
    t.hint_seen = true;
    gt::Frames(w, 1, 1.0f / 60);
    // Two fields changed within one frame share a single write.
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(saved().shooter_id, 2);
    EXPECT_TRUE(saved().hint_seen);

    // A drag moves the music volume every frame, with the game paused: one write, after it rests.
    w.SetTimeScale(0);
    // Every step gives a new value, from 0.983 down to 0.32, so the wait starts over on each
    // frame. With the time scale at 0, the wait has to be measured in real time, or it would never
    // end while paused.
    for (int i = 1; i <= 40; ++i) {
        t.bgm_volum = 1 - 0.017f * float(i);
        gt::Frames(w, 1, 1.0f / 60);
    }
    EXPECT_EQ(store.writes, 1);
    // The settle time in frames at 60 per second, plus two to cover the truncation to int and
    // rounding in the summed frame times.
    gt::Frames(w, int(Temp_Data::Settle_Seconds * 60) + 2, 1.0f / 60);
    EXPECT_EQ(store.writes, 2);
    EXPECT_FLOAT_EQ(saved().bgm_volum, 1 - 0.017f * 40);

    // Whatever is still pending when the game closes is written then.
    t.sfx_volum = 0.25f;
    gt::Frames(w, 1, 1.0f / 60);
    EXPECT_EQ(store.writes, 2);
    // The write is expected once the following frame has run. After that the check goes through
    // the store and no longer uses `t`, whose object has been destroyed.
    w.Destroy(t.Owner());
    gt::Frames(w, 1, 1.0f / 60);
    EXPECT_EQ(store.writes, 3);
    EXPECT_FLOAT_EQ(saved().sfx_volum, 0.25f);
}

TEST(Temp_Data, AnUnwritableFolderGivesOneWarningAndTheGamePlaysOn) {
    std::string root = Scratch("unwritable");
    // A regular file sits where the path needs a folder, so nothing can be created beneath it.
    // Unlike removed permissions, this also fails for a root user.
    std::ofstream(root + "/featherway") << "a file where the folder should be";
    Installed storage(fw::CreateFolderStorage(root + "/featherway"));
    gt::Fresh();
    fw::World w;
    Temp_Data& t = Create(w);
    fw::Log::Clear();  // the missing copy's line
    for (int i = 0; i < 3; ++i) {
        t.shooter_id = i % 3;
        // Alternates true, false, true, so every pass changes something. In the first pass
        // shooter_id is set to 0, its default, and alone would cause no save.
        t.hint_seen = i % 2 == 0;
        gt::Frames(w, 2, 1.0f / 60);
    }
    std::vector<std::string> warnings = Warnings();
    // Three rounds of changes fail to save, but the player is told once.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Cannot save settings in " + root + "/featherway/save.json"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("they last until the game closes"), std::string::npos) << warnings[0];
    EXPECT_EQ(t.shooter_id, 2);  // kept in memory all the same
}

TEST(Temp_Data, ABestIsBeatenOnlyByAHigherScoreOfTheSameLauncher) {
    gt::Fresh();
    fw::World w;
    Temp_Data& t = Create(w);
    // The cases run in order against this one list, so a beaten best stays raised for the cases
    // after it.
    t.best_score = {120, 0, 80.5f};
    struct Case {
        int launcher;
        float score;
        bool beats;
        float previous;
    } cases[] = {
        {0, 119.5f, false, 120},  {0, 120, false, 120}, {0, 120.5f, true, 120}, {1, 10, true, 0},
        {2, 80.5f, false, 80.5f}, {3, 999, false, -1},  {-1, 999, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher);
        // No stored best can be -1, so finding it afterwards shows that launchers 3 and -1 left
        // the output alone. Otherwise it receives the best from before the call, even when that is
        // not beaten.
        float previous = -1;
        EXPECT_EQ(t.Record_Score(c.launcher, c.score, &previous), c.beats);
        EXPECT_EQ(previous, c.previous);
    }
    // NaN compares false with everything, so a test written as "not lower or equal" would let it
    // in and spoil the best for good. The call also shows that the output pointer may be left out.
    EXPECT_FALSE(t.Record_Score(2, NAN));
    EXPECT_EQ(t.best_score, (std::array<float, 3>{120.5f, 10, 80.5f}));
    EXPECT_EQ(t.Overall_Best(), 120.5f);
}
