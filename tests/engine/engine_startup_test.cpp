#include "tests/engine/engine_fixture.h"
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
        ChildProcess engine(this->engine(), arguments);
        ASSERT_TRUE(engine.started());
        EXPECT_TRUE(engine.WaitForExit(10000)) << "still running with " << ::testing::PrintToString(std::wstring(arguments));
        EXPECT_FALSE(WaitForMessageBox(engine.id(), 0));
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
