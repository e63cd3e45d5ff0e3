// Real-time protection of what arrives on the drive without being written
// there: files and folders moved in, a tree unpacked or moved into a new
// folder with the old times it kept, a chain of folders deeper than any walk
// bound, a folder given a new name. Each arrives after the engine started,
// and every test file in it is filed.
#include "tests/engine/realtime_engine_fixture.h"

#include "suite/text/literal_path.h"
#include "tests/support/old_tree.h"
#include "tests/support/linux_link.h"

#include <ostream>
#include <set>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

std::wstring Chain(int folders) {
    std::wstring chain;
    for (int i = 0; i < folders; ++i) chain += L"d\\";
    return chain;
}

enum class Road {
    kMovedIn,              // moved onto the drive by a Windows program
    kMovedInByTheHost,     // moved onto the drive by a Linux program (mv)
    kMovedIntoANewFolder,  // a folder is made on the drive, then the tree moved into it
    kUnpackedByTar,        // a tarball of the tree unpacked into a new folder, its times kept
    kRenamedOnTheDrive,    // on the drive before the engine started, then given a new name
};

struct Arrival {
    const char* name;
    Road road;
    // The tree's top entry (a file or a folder) and the files under it that
    // hold the test file; a clean file lies beside each.
    std::wstring top;
    std::vector<std::wstring> testFiles;
};

void PrintTo(const Arrival& arrival, std::ostream* out) { *out << arrival.name; }

const Arrival kArrivals[] = {
    {"AFileMovedIn", Road::kMovedIn, L"moved.com", {L"moved.com"}},
    {"AFileMovedInByTheHost", Road::kMovedInByTheHost, L"moved.com", {L"moved.com"}},
    {"AFolderWithOldTimesMovedIn", Road::kMovedIn, L"downloads", {L"downloads\\a\\b\\test.com"}},
    {"ATreeWithOldTimesMovedIntoANewFolder", Road::kMovedIntoANewFolder, L"pkg",
     {L"pkg\\one\\t.com", L"pkg\\two\\x\\t.com", L"pkg\\three\\t.com", L"pkg\\four\\y\\z\\t.com", L"pkg\\five\\t.com"}},
    {"ATarballUnpackedIntoANewFolderWithItsTimes", Road::kUnpackedByTar, L"pkg",
     {L"pkg\\one\\t.com", L"pkg\\two\\x\\t.com", L"pkg\\three\\t.com", L"pkg\\four\\y\\z\\t.com", L"pkg\\five\\t.com"}},
    {"AChainOf300FoldersMovedIn", Road::kMovedIn, L"d", {Chain(300) + L"run.com"}},
    {"AFolderRenamedOnTheDrive", Road::kRenamedOnTheDrive, L"old-name", {L"old-name\\a\\test.com"}},
};

class EngineRealtimeArrival : public RealtimeEngineTest, public ::testing::WithParamInterface<Arrival> {
protected:
    // The case's tree under folder (ending in "\\"), a clean file beside
    // each test file in a folder, every time long ago.
    void BuildTree(const std::wstring& folder) {
        std::vector<std::pair<std::wstring, std::string>> files;
        for (const std::wstring& file : GetParam().testFiles) {
            files.emplace_back(file, TestFileBytes());
            const size_t slash = file.find_last_of(L'\\');
            if (slash != std::wstring::npos) files.emplace_back(file.substr(0, slash + 1) + L"clean.txt", "a clean file");
        }
        ASSERT_TRUE(WriteOldTree(folder, files));
    }

    // The drive folder as the host names it, with "/".
    std::wstring HostDrive() const { return std::wstring(drive_.hostFolder().begin(), drive_.hostFolder().end()); }

    TempFolder source_;  // outside the drive
};

TEST_P(EngineRealtimeArrival, EveryTestFileInWhatArrivesIsFiled) {
    const Arrival& arrival = GetParam();
    const std::wstring root = drive_.root();
    const bool onTheDrive = arrival.road == Road::kRenamedOnTheDrive;
    const std::wstring from = onTheDrive ? root : source_.wpath() + L"\\";
    ASSERT_NO_FATAL_FAILURE(BuildTree(from));

    // Where the top entry ends up on the drive.
    std::wstring place = root;
    std::wstring top = arrival.top;
    if (arrival.road == Road::kMovedIntoANewFolder || arrival.road == Road::kUnpackedByTar) place += L"unpacked\\";
    if (onTheDrive) top = L"new-name";

    const auto engine = StartEngine();
    switch (arrival.road) {
    case Road::kMovedIn:
        ASSERT_TRUE(MoveFileExW(text::LiteralPath(from + arrival.top).c_str(),
                                text::LiteralPath(place + top).c_str(), 0))
            << GetLastError();
        break;
    case Road::kMovedIntoANewFolder:
        ASSERT_TRUE(CreateDirectoryW((root + L"unpacked").c_str(), nullptr));
        ASSERT_TRUE(MoveFileExW((from + arrival.top).c_str(), (place + top).c_str(), 0)) << GetLastError();
        break;
    case Road::kRenamedOnTheDrive:
        ASSERT_TRUE(MoveFileExW((from + arrival.top).c_str(), (place + top).c_str(), 0)) << GetLastError();
        break;
    case Road::kMovedInByTheHost:
    case Road::kUnpackedByTar: {
        const std::wstring source = LinuxPathOf(source_.path());
        ASSERT_FALSE(source.empty());
        const std::wstring command =
            arrival.road == Road::kMovedInByTheHost
                ? L"mv '" + source + L"/" + arrival.top + L"' '" + HostDrive() + L"/'"
                : L"cd '" + source + L"' && tar -cf tree.tar '" + arrival.top + L"' && mkdir '" + HostDrive() +
                      L"/unpacked' && tar -xf tree.tar -C '" + HostDrive() + L"/unpacked'";
        ASSERT_TRUE(RunLinuxScript(command));
        break;
    }
    }

    std::set<std::wstring> expected;
    for (const std::wstring& file : arrival.testFiles) expected.insert(place + top + file.substr(arrival.top.size()));
    const auto rows = WaitForRows(expected.size(), 20000);
    std::set<std::wstring> filed;
    for (const auto& row : rows) filed.insert(row.path);
    EXPECT_EQ(filed, expected);
    EXPECT_TRUE(engine->Running());
}

INSTANTIATE_TEST_SUITE_P(Roads, EngineRealtimeArrival, ::testing::ValuesIn(kArrivals),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.name); });

}  // namespace
