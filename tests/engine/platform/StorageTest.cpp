/*
 * Tests the storage of named documents in a folder, in a single file and in memory, together with
 * the atomic file write and the choice of the per-user data folder. A write replaces the whole
 * text of a document, and setting it aside frees the name for the next write. The disk tests work
 * on real files in scratch folders; one kills a child process in the middle of a write, and
 * another changes environment variables and puts them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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
    // This write meets an existing file, so it checks replacement, where the first one checked
    // creation.
    ASSERT_TRUE(s->Write("save", kNew, error)) << error;
    EXPECT_EQ(ReadAll(folder + "/save.json"), kNew);
    EXPECT_FALSE(fs::exists(folder + "/save.json.tmp"));
    auto read = s->Read("save");
    EXPECT_EQ(read.found, DeviceStorage::Found::Yes);
    EXPECT_EQ(read.text, kNew);

    // A copy set aside replaces an earlier one and leaves the name free.
    std::ofstream(folder + "/save.json.bad") << "an older bad copy";
    std::string kept;
    ASSERT_TRUE(s->SetAside("save", kept, error)) << error;
    EXPECT_EQ(kept, folder + "/save.json.bad");
    EXPECT_EQ(ReadAll(kept), kNew);
    EXPECT_EQ(s->Read("save").found, DeviceStorage::Found::No);
}

TEST(DeviceStorage, OneFileOrMemoryHoldsTheDocument) {
    std::string path = Scratch("file") + "/run.json";
    auto file = fw::CreateFileStorage(path);
    auto memory = fw::CreateMemoryStorage();
    // The document name does not shape the path here: "save" lives in run.json.
    EXPECT_EQ(file->Where("save"), path);
    EXPECT_FALSE(memory->Lasting());
    for (DeviceStorage* s : {file.get(), memory.get()}) {
        SCOPED_TRACE(s->Where("save"));
        std::string error, kept;
        EXPECT_EQ(s->Read("save").found, DeviceStorage::Found::No);
        ASSERT_TRUE(s->Write("save", kOld, error)) << error;
        EXPECT_EQ(s->Read("save").text, kOld);
        ASSERT_TRUE(s->SetAside("save", kept, error)) << error;
        EXPECT_EQ(s->Read("save").found, DeviceStorage::Found::No);
        // Writing again after SetAside proves that the name is free. It also leaves the new text
        // in run.json and the old one in run.json.bad for the two checks after the loop.
        ASSERT_TRUE(s->Write("save", kNew, error)) << error;
        EXPECT_EQ(s->Read("save").text, kNew);
    }
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_EQ(ReadAll(path + ".bad"), kOld);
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

    // The same string serves both cases, so it is emptied to make sure that the message found
    // below comes from the file storage.
    error.clear();
    auto f = fw::CreateFileStorage(root + "/featherway/save.json");
    EXPECT_FALSE(f->Write("save", kNew, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // The parent of this path is a plain file, so the document cannot exist, and reading it gives
    // a plain No.
    EXPECT_EQ(f->Read("save").found, DeviceStorage::Found::No);
}

#if GTEST_HAS_DEATH_TEST
TEST(DeviceStorageDeathTest, ASaveKilledBetweenTheTemporaryFileAndTheRenameLeavesTheOldFileWhole) {
    // Forked where it stands (no re-run of the test in the child), so the child writes the parent's file.
    GTEST_FLAG_SET(death_test_style, "fast");
    std::string path = Scratch("killed") + "/save.json", error;
    ASSERT_TRUE(fw::WriteFileAtomically(path, kOld, error)) << error;
    // The statement runs in the forked child, so the hook is set only there and the parent's own
    // write further down reaches its rename. SIGKILL cannot be caught, so no cleanup runs in the
    // child and the files stay just as they were at that moment.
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
