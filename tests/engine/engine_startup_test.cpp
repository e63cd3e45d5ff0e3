#include "outside/dbaccess/db_access.h"

#include <sqlite3.h>
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/message_box_finder.h"

using namespace veltrane;
using namespace veltrane::testing;

namespace {

class EngineStartup : public EngineProcessTest {};

// Command lines that end the engine at once, without a scan or a message box.
TEST_F(EngineStartup, BadCommandLinesEndTheEngineSilently) {
    for (const wchar_t* arguments : {L"-r0", L"-rabc", L"-r", L"-Embedding 96", L"-Embedding 123", L"-Embedding x",
                                     L"ab", L"C:\\no\\such\\path.exe"}) {
        const std::string shown = ::testing::PrintToString(std::wstring(arguments));
        ChildProcess engine(this->engine(), arguments);
        ASSERT_TRUE(engine.started());
        // Watched while the engine runs: a box can only be seen before it ends.
        std::optional<FoundMessageBox> box;
        const DWORD start = GetTickCount();
        while (!box && engine.Running() && GetTickCount() - start < 10000) {
            box = WaitForMessageBox(engine.id(), 0);
            PumpMessagesFor(10);
        }
        EXPECT_FALSE(box) << "a message box with " << shown;
        if (box) CloseMessageBox(*box);
        EXPECT_TRUE(engine.WaitForExit(10000)) << "still running with " << shown;
        for (const wchar_t* table : {L"AVSCAN", L"MALQUEUE"})
            EXPECT_TRUE(ReadDetectionRows(program_.path(), table).empty()) << table << " rows written with " << shown;
    }
}

TEST_F(EngineStartup, AnExistingPathIsParsedAndTheEngineEnds) {
    data_.WriteFile(L"a.txt", "x");
    ChildProcess engine(this->engine(), L"\"" + data_.wpath() + L"\"");
    EXPECT_TRUE(engine.WaitForExit(10000));
}

TEST_F(EngineStartup, NoHandshakeWithoutARequestFile) {
    EngineReceiver receiver;
    EXPECT_TRUE(receiver.RunEngine(engine(), 10000));
    EXPECT_TRUE(receiver.events().empty());
}

TEST_F(EngineStartup, NoHandshakeWithAShortRequestFile) {
    EngineReceiver receiver;
    const auto requestPath = windowsFolder() / L"Temp" / L"___avscanstruct.sys";
    {
        const auto bytes = EncodeScanRequest(FolderRequest(data_.path()));
        std::filesystem::create_directories(requestPath.parent_path());
        FILE* f = _wfopen(requestPath.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(bytes.data(), 1, bytes.size() - 1, f);
        fclose(f);
    }
    EXPECT_TRUE(receiver.RunEngine(engine(), 10000));
    EXPECT_TRUE(receiver.events().empty());
}

TEST_F(EngineStartup, AListOfTargetsNeedsOneEndedByABar) {
    for (int32_t kind : {0, 2}) {
        EngineReceiver receiver;
        ScanRequest request = FolderRequest(data_.path());
        request.header.LocationKind = kind;  // the single target lacks its trailing "|"
        ASSERT_TRUE(receiver.WriteRequest(request));
        EXPECT_TRUE(receiver.RunEngine(engine(), 10000));
        EXPECT_TRUE(receiver.events().empty()) << "location kind " << kind;
    }
}

// Each of the six settings is needed; the chain stops at the first missing one.
TEST_F(EngineStartup, AMissingSettingEndsTheEngineWithoutAHandshake) {
    for (const wchar_t* name :
         {L"ScanAutoClean", L"ScanPowerScan", L"ScanQuarantine", L"AppEffects", L"AppSounds", L"Language"}) {
        settings_.SetEngineDefaults();
        settings_.Remove(name);
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
        EXPECT_TRUE(receiver.RunEngine(engine(), 10000));
        EXPECT_TRUE(receiver.events().empty()) << "without " << ::testing::PrintToString(std::wstring(name));
    }
}

}  // namespace

namespace {

using namespace veltrane::testing;

// Each database failure shows its own box and ends the engine before the hand-shake.
class EngineDatabases : public EngineProcessTest {
protected:
    void ExpectStartupBox(const wchar_t* text) {
        EngineReceiver receiver;
        ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
        ChildProcess engine(this->engine(),
                            L"-r" + std::to_wstring(reinterpret_cast<intptr_t>(receiver.window())));
        const auto box = WaitForMessageBox(engine.id(), 20000);
        ASSERT_TRUE(box) << "no message box";
        EXPECT_EQ(box->title, L"Error!");
        EXPECT_EQ(box->text, text);
        CloseMessageBox(*box);
        EXPECT_TRUE(engine.WaitForExit(10000));
        EXPECT_TRUE(receiver.events().empty());
    }
};

TEST_F(EngineDatabases, MissingSignatureDatabase) {
    std::filesystem::remove(program_ / L"System" / L"sigexf.db");
    ExpectStartupBox(L"Error loading database x1!");
}

TEST_F(EngineDatabases, SignatureDatabaseWithTheWrongPassword) {
    ASSERT_TRUE(CopyFileW((program_ / L"trtexp.sys").wstring().c_str(),
                          (program_ / L"System" / L"sigexf.db").wstring().c_str(), FALSE));
    ExpectStartupBox(L"Error loading database x1!");
}

TEST_F(EngineDatabases, SignatureTableThatCannotBeQueried) {
    {
        // Straight through SQLite: the suite's own layer has no way to drop a table.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((program_ / L"System" / L"sigexf.db").string().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE VIRSIGS", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ExpectStartupBox(L"Invalid database access x1!");
}

TEST_F(EngineDatabases, BytePatternListWithoutAValidLine) {
    program_.folder().WriteFile(L"System\\bytexf.db", "not a pattern\r\n00112233|too short name\r\n");
    ExpectStartupBox(L"Error loading database x2!");
}

// Memory running out while the pattern list loads (made to happen through
// the engine's fault point): a box of its own and a normal shut-down.
TEST_F(EngineDatabases, AnExceptionWhileLoading) {
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", L"engine-patterns");
    ExpectStartupBox(L"Unexpected database loading error!");
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", nullptr);
}

TEST_F(EngineDatabases, MissingThreatDatabase) {
    std::filesystem::remove(program_ / L"trtexp.sys");
    ExpectStartupBox(L"Error loading database x3!");
}

}  // namespace
