// The signature stores' install protocol: what each state a kill can leave
// becomes at the next start, and the engine running that recovery itself.
#include "suite/files/signature_store_swap.h"

#include "tests/support/child_process.h"
#include "tests/support/message_box_finder.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>

namespace veltrane::testing {
namespace {

using Files = std::map<std::string, std::string>;  // name in System -> content

// Gives each test its own temporary folder with a System folder inside. Lay sets up an exact set
// of files and Present reads the whole folder back, so a comparison catches leftover files as well
// as missing or wrong ones.
class StoreSwap : public ::testing::Test {
protected:
    StoreSwap() { std::filesystem::create_directories(system()); }
    std::filesystem::path system() const { return folder_.path() / "System"; }
    files::SignatureStorePaths paths() const { return files::SignatureStoresOf(folder_.wpath()); }
    // Empties the folder first, so that one table case cannot leak files into the next. The
    // temporary stream closes at the end of its statement, so the content is on disk before the
    // code under test opens the file.
    void Lay(const Files& files) const {
        for (const auto& entry : std::filesystem::directory_iterator(system())) std::filesystem::remove(entry.path());
        for (const auto& [name, content] : files) std::ofstream(system() / name, std::ios::binary) << content;
    }
    // Keys are bare file names and the map sorts them, so the order in which the directory is
    // listed has no effect on a comparison.
    Files Present() const {
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(system()))
            files[entry.path().filename().string()] = ReadWholeFile(entry.path());
        return files;
    }
    TempFolder folder_;
};

// Three parts separated by CRLF, with no line end after the last: a marker, the version number and
// the version text. Committing {7, "1.0.7"} has to produce exactly these bytes.
const std::string kRecord = "VELTRANE-STORE-COMMIT\r\n7\r\n1.0.7";

// One folder state and what recovery makes of it. The flags are the expected result fields, and
// version is the number recovery must report from the commit record, or nullopt where no whole
// record exists.
struct RecoveryCase {
    const char* name;
    Files before;
    Files after;
    bool completed, rolledBack, restored;
    std::optional<int32_t> version;
};

// The commit record decides the direction. With a whole record the remaining .new files move into
// place: in the second case "p2" replaces "p1", while "db2" is already there. Without one the
// leftovers are deleted, and "db1" comes back from its .old copy if the installed file is gone.
TEST_F(StoreSwap, EachStateAKillLeavesIsCompletedOrUndone) {
    const RecoveryCase cases[] = {
        {"committed, nothing renamed",
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}, {"sigexf.db.new", "db2"}, {"bytexf.db.new", "p2"},
          {"sigexf.db.old", "db1"}, {"bytexf.db.old", "p1"}, {"sigexf.db.commit", kRecord}},
         {{"sigexf.db", "db2"}, {"bytexf.db", "p2"}, {"sigexf.db.old", "db1"}, {"bytexf.db.old", "p1"},
          {"sigexf.db.commit", kRecord}},
         true, false, false, 7},
        {"committed, database renamed",
         {{"sigexf.db", "db2"}, {"bytexf.db", "p1"}, {"bytexf.db.new", "p2"}, {"sigexf.db.old", "db1"},
          {"bytexf.db.old", "p1"}, {"sigexf.db.commit", kRecord}},
         {{"sigexf.db", "db2"}, {"bytexf.db", "p2"}, {"sigexf.db.old", "db1"}, {"bytexf.db.old", "p1"},
          {"sigexf.db.commit", kRecord}},
         true, false, false, 7},
        {"committed, both renamed, version not yet recorded",
         {{"sigexf.db", "db2"}, {"bytexf.db", "p2"}, {"sigexf.db.commit", kRecord}},
         {{"sigexf.db", "db2"}, {"bytexf.db", "p2"}, {"sigexf.db.commit", kRecord}},
         false, false, false, 7},
        {"record cut short: not committed",
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}, {"sigexf.db.new", "db2"}, {"bytexf.db.new", "p2"},
          {"sigexf.db.old", "db1"}, {"sigexf.db.commit.tmp", "VELTRANE-ST"}},
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}}, false, true, false, std::nullopt},
        {"new files half written",
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}, {"sigexf.db.new", "d"}, {"sigexf.db.old.tmp", "d"}},
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}}, false, true, false, std::nullopt},
        {"older two-rename swap killed between its renames",
         {{"bytexf.db", "p1"}, {"sigexf.db.old", "db1"}, {"sigexf.db.new", "db2"}},
         {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}}, false, true, true, std::nullopt},
        {"nothing to do", {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}}, {{"sigexf.db", "db1"}, {"bytexf.db", "p1"}},
         false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.before);
        const auto recovery = files::RecoverSignatureStores(paths());
        EXPECT_EQ(Present(), c.after);
        EXPECT_EQ(recovery.completed, c.completed);
        EXPECT_EQ(recovery.rolledBack, c.rolledBack);
        EXPECT_EQ(recovery.restored, c.restored);
        EXPECT_FALSE(recovery.failed);
        // The optionals must agree before the value is read below; a mismatch ends the whole test,
        // not just this case.
        ASSERT_EQ(recovery.pendingVersion.has_value(), c.version.has_value());
        if (c.version) {
            EXPECT_EQ(recovery.pendingVersion->number, *c.version);
            EXPECT_EQ(recovery.pendingVersion->text, "1.0.7");
            // Recovery keeps the .old copies and the record, and this separate call removes them.
            // In the third case there are no .old files to begin with, so finishing must also cope
            // with their absence.
            files::FinishStoreSwap(paths());
            auto finished = c.after;
            for (const char* name : {"sigexf.db.old", "bytexf.db.old", "sigexf.db.commit"}) finished.erase(name);
            EXPECT_EQ(Present(), finished);
        }
    }
}

// A live install whose second rename fails: the store already replaced gets
// its old content back and nothing of the install stays.
TEST_F(StoreSwap, AFailedSwapPutsBackOnlyWhatItReplaced) {
    Lay({{"sigexf.db", "db1"}, {"bytexf.db", "p1"}, {"sigexf.db.new", "db2"}, {"bytexf.db.new", "p2"}});
    // No .old files were laid, so the old content that the rollback needs has to be saved by the
    // calls made from here on.
    ASSERT_TRUE(files::CommitStoreSwap(paths(), {7, "1.0.7"}));
    EXPECT_EQ(Present().at("sigexf.db.commit"), kRecord);
    // The handle does not share delete access, so Windows refuses to replace bytexf.db while it is
    // open. Read access is shared, so Present can still read the file.
    HANDLE held = CreateFileW((system() / L"bytexf.db").wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files::CompleteStoreSwap(paths()));
    // The first rename had already happened when the second failed, which is the half-swapped
    // state the rollback has to repair.
    EXPECT_EQ(Present().at("sigexf.db"), "db2");
    // Runs while the handle is still open. bytexf.db was not replaced, so the rollback must
    // succeed without having to rename over it.
    EXPECT_TRUE(files::RollBackStoreSwap(paths()));
    CloseHandle(held);
    EXPECT_EQ(Present(), (Files{{"sigexf.db", "db1"}, {"bytexf.db", "p1"}}));
}

TEST_F(StoreSwap, NoCommitWithoutBothNewFiles) {
    // bytexf.db.new is missing. A record written now would make the next start go forward with
    // only half of an install.
    Lay({{"sigexf.db", "db1"}, {"bytexf.db", "p1"}, {"sigexf.db.new", "db2"}});
    EXPECT_FALSE(files::CommitStoreSwap(paths(), {7, "1.0.7"}));
    EXPECT_EQ(Present().count("sigexf.db.commit"), 0u);
}

// The engine finishes an install that a kill cut off after its commit record
// before it opens the stores: here the installed database is unreadable and
// only the complete new one can be loaded.
TEST(EngineStoreRecovery, AnEngineStartCompletesACommittedInstall) {
    ProgramFolder program{L"Engine.dll", L"System", L"trtexp.sys", L"Libraries", L"Locales"};
    TempFolder windowsRoot;
    WindowsFolderOverride windows(windowsRoot.path());
    SettingsKey settings;
    settings.SetEngineDefaults();
    const std::filesystem::path system = program / L"System";
    // Read before the rename, so that the file the engine ends up with can be compared with the
    // intact content.
    const std::string database = ReadWholeFile(system / L"sigexf.db");
    // Builds the committed state with nothing renamed: the intact database waits under its .new
    // name, and a damaged file takes its place below. The other store's new file is a plain copy,
    // so either version of it loads.
    std::filesystem::rename(system / L"sigexf.db", system / L"sigexf.db.new");
    std::filesystem::copy_file(system / L"bytexf.db", system / L"bytexf.db.new");
    std::ofstream(system / L"sigexf.db", std::ios::binary) << "cut short by the kill";
    std::ofstream(system / L"sigexf.db.commit", std::ios::binary) << kRecord;

    // A path on the command line: the engine starts, loads its stores and ends.
    ChildProcess engine(program / L"Engine.dll", L"\"" + program.path().wstring() + L"\"");
    ASSERT_TRUE(engine.started());
    // A failed load would show up as a message box. It is closed before the check, so that it does
    // not hold up the exit awaited below.
    const auto box = WaitForMessageBox(engine.id(), 3000);
    if (box) CloseMessageBox(*box);
    EXPECT_FALSE(box) << "the engine could not load: " << std::string(box->text.begin(), box->text.end());
    EXPECT_TRUE(engine.WaitForExit(20000).has_value());
    EXPECT_EQ(ReadWholeFile(system / L"sigexf.db"), database);
    EXPECT_FALSE(std::filesystem::exists(system / L"sigexf.db.new"));
    EXPECT_FALSE(std::filesystem::exists(system / L"bytexf.db.new"));
    EXPECT_TRUE(std::filesystem::exists(system / L"sigexf.db.commit")) << "the version is the updater's to record";
}

}  // namespace
}  // namespace veltrane::testing
