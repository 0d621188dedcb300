#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Storage.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using fw::DeviceStorage;

namespace {

std::string Scratch(const std::string& name) {
    return testfiles::Scratch("fw_storage", name);
}
using testfiles::ReadAll;

// What the game writes, more or less: a document worth keeping whole.
const std::string kOld = "{\n  \"version\": 1,\n  \"bgm_volum\": 0.3,\n  \"best_score\": [120, 45.5, 0]\n}\n";
// Differs from the old text in two values and is one character longer, so comparing whole strings
// tells which version was read and catches a mixture of both.
const std::string kNew = "{\n  \"version\": 1,\n  \"bgm_volum\": 0.75,\n  \"best_score\": [131, 45.5, 0]\n}\n";

}  // namespace

TEST(DeviceStorage, AFolderKeepsEachDocumentInItsOwnFileMadeOnTheFirstWrite) {
    std::string folder = Scratch("folder") + "/data/featherway";
    auto s = fw::CreateFolderStorage(folder);
    EXPECT_EQ(s->Read("save").found, DeviceStorage::Found::No);
    EXPECT_FALSE(fs::exists(folder)) << "reading makes no folder";
    EXPECT_TRUE(s->Lasting());
    EXPECT_EQ(s->Where("save"), folder + "/save.json");

    std::string error;
    ASSERT_TRUE(s->Write("save", kOld, error)) << error;
    ASSERT_TRUE(s->Write("save", kNew, error)) << error;
    EXPECT_EQ(ReadAll(folder + "/save.json"), kNew);
    EXPECT_FALSE(fs::exists(folder + "/save.json.tmp"));
    auto read = s->Read("save");
    EXPECT_EQ(read.found, DeviceStorage::Found::Yes);
    EXPECT_EQ(read.text, kNew);

    // A copy the game could not use is kept beside its replacement, over an earlier one kept there.
    std::ofstream(folder + "/save.json.bad") << "an older bad copy";
    std::string kept;
    ASSERT_TRUE(s->ReplaceKeepingOld("save", kOld, kept, error)) << error;
    EXPECT_EQ(kept, folder + "/save.json.bad");
    EXPECT_EQ(ReadAll(kept), kNew);
    EXPECT_EQ(ReadAll(folder + "/save.json"), kOld);
    EXPECT_FALSE(fs::exists(folder + "/save.json.tmp"));
    EXPECT_FALSE(fs::exists(kept + ".tmp"));
}

TEST(DeviceStorage, OneFileOrMemoryHoldsTheDocument) {
    std::string path = Scratch("file") + "/run.json";
    auto file = fw::CreateFileStorage(path);
    auto memory = fw::CreateMemoryStorage();
    EXPECT_EQ(file->Where("save"), path);
    EXPECT_FALSE(memory->Lasting());
    for (DeviceStorage* s : {file.get(), memory.get()}) {
        SCOPED_TRACE(s->Where("save"));
        std::string error, kept;
        EXPECT_EQ(s->Read("save").found, DeviceStorage::Found::No);
        ASSERT_TRUE(s->Write("save", kOld, error)) << error;
        EXPECT_EQ(s->Read("save").text, kOld);
        ASSERT_TRUE(s->ReplaceKeepingOld("save", kNew, kept, error)) << error;
        EXPECT_EQ(s->Read("save").text, kNew);
    }
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_EQ(ReadAll(path + ".bad"), kOld);
    EXPECT_EQ(memory->Read("save.bad").text, kOld);
}

TEST(DeviceStorage, AnUnwritablePlaceFailsWithItsReasonAndChangesNothing) {
    std::string root = Scratch("unwritable");
    // A file where the folder should be: refused even to a user who may write anywhere.
    std::ofstream(root + "/featherway") << "not a folder";
    std::string error;
    auto s = fw::CreateFolderStorage(root + "/featherway/deeper");
    EXPECT_FALSE(s->Write("save", kNew, error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(root + "/featherway"), "not a folder");

    error.clear();
    auto f = fw::CreateFileStorage(root + "/featherway/save.json");
    EXPECT_FALSE(f->Write("save", kNew, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(f->Read("save").found, DeviceStorage::Found::No);
}

TEST(DeviceStorage, AnOldCopyThatCannotBeKeptOrANewOneThatCannotBeWrittenChangesNothing) {
    // A full disk or a blocked name: the copy the player has stays whole in its place, with nothing left beside it.
    struct Case {
        const char* name;
        const char* blocked;  // made a folder, so that nothing can be written there
        const char* error;
    } cases[] = {
        {"the new copy", "save.json.tmp", "cannot write"},
        {"the kept copy", "save.json.bad", "save.json.bad is not a file"},
        {"the kept copy's temporary", "save.json.bad.tmp", "cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = Scratch("blocked");
        fs::create_directories(folder + "/" + c.blocked + "/inside");
        std::ofstream(folder + "/save.json", std::ios::binary) << kOld;
        auto s = fw::CreateFolderStorage(folder);
        std::string kept, error;
        EXPECT_FALSE(s->ReplaceKeepingOld("save", kNew, kept, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(ReadAll(folder + "/save.json"), kOld);
        std::vector<std::string> left;
        for (auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left.size(), 2u) << left.back();
    }
}

TEST(DeviceStorage, AReadStopsAtTheBoundAndNothingButAFileIsReadOrReplaced) {
    std::string folder = Scratch("bounds");
    std::string big = folder + "/big.json", most = folder + "/most.json";
    // A save as large as may be read, and one a byte over: the game's documents take a few KB.
    std::string text(fw::kMaxDocumentBytes, ' ');
    text.front() = '{';
    text.back() = '}';
    std::ofstream(most, std::ios::binary) << text;
    std::ofstream(big, std::ios::binary) << text << '\n';
    struct Case {
        std::string path;
        DeviceStorage::Found found;
        const char* error;
    } cases[] = {
        {most, DeviceStorage::Found::Yes, ""},
        {big, DeviceStorage::Found::Unreadable, "big.json is larger than 1 MB"},
        {"/dev/zero", DeviceStorage::Found::Unreadable, "/dev/zero is not a file"},
        {folder, DeviceStorage::Found::Unreadable, "is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto s = fw::CreateFileStorage(c.path);
        auto r = s->Read("save");
        EXPECT_EQ(r.found, c.found);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(r.text.size(), c.found == DeviceStorage::Found::Yes ? text.size() : 0u);
        if (c.found == DeviceStorage::Found::Yes) continue;
        // Renaming over a device or a folder would replace what is not the game's.
        std::string error, kept;
        bool plain = fs::is_regular_file(c.path);
        EXPECT_EQ(s->Write("save", kNew, error), plain) << error;
        if (!plain) {
            EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
            EXPECT_FALSE(s->ReplaceKeepingOld("save", kNew, kept, error));
            EXPECT_FALSE(fs::is_regular_file(c.path));
        }
    }
    // A name with a line end in it is shown escaped, on one line.
    EXPECT_EQ(fw::CreateFileStorage(folder + "/two\nlines.json")->Where("save"), folder + "/two\\x0alines.json");
}

#if GTEST_HAS_DEATH_TEST
TEST(DeviceStorageDeathTest, ASaveKilledBetweenTheTemporaryFileAndTheRenameLeavesTheOldFileWhole) {
    // Forked where it stands (no re-run of the test in the child), so the child writes the parent's file.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string path = Scratch("killed") + "/save.json", error;
    ASSERT_TRUE(fw::WriteFileAtomically(path, kOld, error)) << error;
    EXPECT_EXIT(
        {
            fw::SetBeforeRenameHook([](const std::string&) { std::raise(SIGKILL); });
            std::string e;
            fw::WriteFileAtomically(path, kNew, e);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(ReadAll(path), kOld);
    // The program died with the new text complete beside the old file, and nothing else.
    EXPECT_EQ(ReadAll(path + ".tmp"), kNew);
    // The next save goes through and leaves no temporary file behind.
    ASSERT_TRUE(fw::WriteFileAtomically(path, kNew, error)) << error;
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(DeviceStorageDeathTest, AReplaceKilledAtAnyStepLeavesTheNameWithAWholeCopy) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The first stop is before the old copy takes its second name, the second before the new one takes the first.
    for (int stop : {1, 2}) {
        SCOPED_TRACE(stop);
        std::string folder = Scratch("replace_killed");
        std::string path = folder + "/save.json", error;
        std::ofstream(path, std::ios::binary) << kOld;
        auto s = fw::CreateFolderStorage(folder);
        EXPECT_EXIT(
            {
                int renames = 0;
                fw::SetBeforeRenameHook([&](const std::string&) {
                    if (++renames == stop) std::raise(SIGKILL);
                });
                std::string kept;
                std::string e;
                s->ReplaceKeepingOld("save", kNew, kept, e);
            },
            testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(ReadAll(path), kOld);
        EXPECT_EQ(ReadAll(path + ".tmp"), kNew);
        if (stop == 2) {
            EXPECT_EQ(ReadAll(path + ".bad"), kOld);
        }
        // Started again, the replace goes through.
        std::string kept;
        ASSERT_TRUE(s->ReplaceKeepingOld("save", kNew, kept, error)) << error;
        EXPECT_EQ(ReadAll(path), kNew);
        EXPECT_EQ(ReadAll(kept), kOld);
    }
}
#endif

TEST(DeviceStorage, TheUserDataFolderIsXdgDataHomeElseTheHomeShare) {
    // Keeps unset apart from empty: nullopt means that the variable does not exist. The cases
    // below use both, and restoring an unset variable as an empty one would change the
    // environment.
    auto keep = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    // The environment belongs to the whole process, so both values are saved here and put back
    // after the loop. The checks in the loop are EXPECTs, which carry on after a failure, so the
    // restoring lines are still reached.
    auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    // An empty XDG_DATA_HOME counts as unset: the fourth case ends in the same folder under HOME
    // as the third.
    struct Case {
        std::optional<std::string> xdg, home;
        std::string folder;  // empty: no folder
    } cases[] = {
        {"/srv/kept", "/home/wren", "/srv/kept/featherway"},
        {"relative/kept", "/home/wren", "/home/wren/.local/share/featherway"},  // XDG ignores relative paths
        {std::nullopt, "/home/wren", "/home/wren/.local/share/featherway"},
        {"", "/home/wren", "/home/wren/.local/share/featherway"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        std::string error;
        EXPECT_EQ(fw::UserDataFolder("featherway", error), c.folder);
        // Holds in both directions: there is a message exactly when no folder comes back, as in
        // the last case, where neither variable is set.
        EXPECT_EQ(error.empty(), !c.folder.empty()) << error;
    }
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
}
