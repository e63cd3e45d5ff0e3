// Folders at any depth, with the real engine: any program can make a chain
// of nested folders far deeper than a walk by recursion would go. The scan
// reaches every folder the system can open, and names each one it cannot
// enter, never cutting the walk short in silence.
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/exact_names.h"
#include "tests/support/linux_link.h"

#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

// The industry's standard test file, assembled so this source is not one.
std::string TestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

class EngineDeepFolders : public EngineProcessTest {
protected:
    void SetUp() override { ClearDetectionRows(program_.path(), L"AVSCAN"); }

    // The scan of the data folder, to its end. A single-path scan (as the
    // Explorer entry asks) also writes its report.
    enum class Kind { Folder, SinglePath };
    void Scan(EngineReceiver& receiver, Kind kind = Kind::Folder) {
        ScanRequest request = FolderRequest(data_.path());
        if (kind == Kind::SinglePath) request.Extensions = "RTP";
        ASSERT_TRUE(receiver.WriteRequest(request));
        ASSERT_TRUE(receiver.RunEngine(engine(), 120000));
        EXPECT_TRUE(receiver.finished());
    }
};

// 300 folders down, made through the literal form as any program can: the
// test file at the bottom is found and nothing is named as left unread.
// (The power scan tests walk such a chain in the scanning pass itself.)
TEST_F(EngineDeepFolders, TheTestFile300FoldersDownIsFound) {
    const auto deepest = MakeExactFolderChain(data_.wpath(), L"d", 300);
    ASSERT_TRUE(deepest);
    const std::wstring bottom = *deepest + L"\\run.com";
    ASSERT_TRUE(WriteExactFile(bottom, TestFileBytes()));
    data_.WriteFile(L"clean.txt", "nothing here");

    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(Scan(receiver));
    EXPECT_EQ(FiledPaths(), std::set<std::wstring>{bottom});
    EXPECT_EQ(receiver.LastCounters(), std::make_pair(2, 1));
    EXPECT_TRUE(NotScanned(receiver).empty());
}

// A chain deeper than the system opens: under Wine a Windows path reaches
// as far as its Linux path may be long, so the chain is made from the Linux
// side. The scan names the first folder it cannot open, and what lies below
// is not passed as clean.
TEST_F(EngineDeepFolders, AFolderDeeperThanTheSystemOpensIsNamed) {
    const std::wstring top = LinuxPathOf(data_.path());
    ASSERT_FALSE(top.empty());
    // Removed from the Linux side before the temporary folder goes: Windows
    // programs reach only as far as the scan does.
    struct RemoveChain {
        std::wstring top;
        ~RemoveChain() { RunLinuxScript(L"rm -rf '" + top + L"/dddddddd'"); }
    } removeChain{top};
    // The test file is moved to the bottom once the chain is made.
    data_.WriteFile(L"run.com", TestFileBytes());
    constexpr int kLevels = 480;  // 480 names of 8 letters: beyond Linux's 4096 bytes
    ASSERT_TRUE(RunLinuxScript(L"cd '" + top + L"' && for i in $(seq " + std::to_wstring(kLevels) +
                               L"); do mkdir dddddddd && cd dddddddd || exit 1; done && mv '" + top +
                               L"/run.com' run.com"));
    data_.WriteFile(L"clean.txt", "nothing here");

    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(Scan(receiver));
    EXPECT_TRUE(FiledPaths().empty());
    const std::set<std::wstring> named = NotScanned(receiver);
    ASSERT_EQ(named.size(), 1u);
    const std::wstring& folder = *named.begin();
    // A folder of the chain, named with its closing backslash, deep down.
    EXPECT_EQ(folder.rfind(data_.wpath() + L"\\dddddddd\\", 0), 0u) << folder;
    EXPECT_TRUE(folder.ends_with(L"\\dddddddd\\")) << folder;
    EXPECT_GT(folder.size(), 3000u) << folder;
}

// A path longer than the system opens is named as such, with the report's
// label for it: the folder is not entered and the test file below it is not
// passed as clean. (A test build takes the limit of plain paths here, which
// a test can reach; the system's own is 32,767 characters.)
TEST_F(EngineDeepFolders, APathLongerThanTheSystemOpensIsNamed) {
    const FaultPoint limit(L"walk-plain-path-limit");
    const auto deepest = MakeExactFolderChain(data_.wpath(), L"d", 150);
    ASSERT_TRUE(deepest);
    ASSERT_TRUE(WriteExactFile(*deepest + L"\\run.com", TestFileBytes()));
    data_.WriteFile(L"clean.txt", "nothing here");

    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(Scan(receiver, Kind::SinglePath));
    EXPECT_TRUE(FiledPaths(L"MALQUEUE").empty());
    const std::set<std::wstring> named = NotScanned(receiver);
    ASSERT_EQ(named.size(), 1u);
    const std::wstring& folder = *named.begin();
    // A folder of the chain, about as long as a plain path may be.
    EXPECT_EQ((*deepest + L"\\").rfind(folder, 0), 0u) << folder;
    EXPECT_TRUE(folder.ends_with(L"\\d\\")) << folder;
    EXPECT_GT(folder.size(), 200u) << folder;
    EXPECT_LT(folder.size(), static_cast<size_t>(MAX_PATH)) << folder;
    const std::string report = SinglePathReportText();
    EXPECT_NE(report.find("Not scanned (its path is longer than Windows can open): " +
                          std::string(folder.begin(), folder.end())),
              std::string::npos)
        << report;
}

// A folder whose listing the system refuses (no access, no handle left; a
// test fault refuses it here) is named with the report's label for it, and
// the test file in it is not passed as clean; the walk goes on past it and
// scans the rest of the tree.
TEST_F(EngineDeepFolders, AFolderWhoseListingIsRefusedIsNamed) {
    data_.WriteFile(L"refused\\run.com", TestFileBytes());
    data_.WriteFile(L"refused\\inner\\clean.txt", "nothing here");
    const auto found = data_.WriteFile(L"walked\\run.com", TestFileBytes());
    data_.WriteFile(L"walked\\inner\\clean.txt", "nothing here");
    data_.WriteFile(L"clean.txt", "nothing here");
    const std::wstring refused = data_.wpath() + L"\\refused\\";
    const FaultPoint fault((L"walk-refuse-listing:" + refused).c_str());

    EngineReceiver receiver;
    ASSERT_NO_FATAL_FAILURE(Scan(receiver, Kind::SinglePath));
    EXPECT_EQ(NotScanned(receiver), std::set<std::wstring>{refused});
    EXPECT_EQ(FiledPaths(L"MALQUEUE"), std::set<std::wstring>{found.wstring()});
    EXPECT_EQ(receiver.LastCounters(), std::make_pair(3, 1));
    const std::string report = SinglePathReportText();
    EXPECT_NE(report.find("Not scanned (in use or no access): " + std::string(refused.begin(), refused.end())),
              std::string::npos)
        << report;
}

}  // namespace
