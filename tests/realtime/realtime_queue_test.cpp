/*
 * Checks how changed paths are filtered, collected once and handed out in passes. MakeQueue gives
 * each queue test the same ignored folders and an ASCII-only lower-caser for comparing paths.
 * Collect puts a path in, BeginPass fixes what the pass covers, and TakeNext hands those paths out
 * in order until none is left. A path marked as detected is kept out until the detections are
 * forgotten. The last test looks at the list of engine work folders itself.
 */
#include "engine/realtime/realtime_queue.h"
#include "suite/files/engine_work_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

using namespace veltrane::engine::realtime;
using veltrane::files::EngineWorkFolders;

namespace {

// Adds 32 to A through Z only, so 'A' (65) becomes 'a' (97). Other characters and the length stay
// as they are, whatever the locale.
std::wstring AsciiLower(std::wstring_view text) {
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; });
    return lower;
}

RealtimeQueue MakeQueue() {
    // The work folders come with a closing backslash, the quarantine folder below without one. The
    // queue has to treat both as whole folder names, or "Quarantine2" would be ignored too.
    std::vector<std::wstring> ignored = EngineWorkFolders(L"C:\\Windows");
    ignored.push_back(L"C:\\Program Files (x86)\\Veltrane\\Quarantine");
    return RealtimeQueue(ignored, &AsciiLower);
}

// One whole pass: the paths pending when it begins.
std::vector<std::wstring> TakePass(RealtimeQueue& queue) {
    // Has to come before the first TakeNext: it draws the line between this pass and paths that
    // arrive later.
    queue.BeginPass();
    std::vector<std::wstring> taken;
    while (std::optional<std::wstring> path = queue.TakeNext()) taken.push_back(*path);
    EXPECT_TRUE(queue.PassDone());
    return taken;
}

TEST(RealtimeQueueTest, OnlyModifiedAndNewNameActionsAreWanted) {
    RealtimeQueue queue = MakeQueue();
    struct Case {
        std::uint32_t action;
        bool wanted;
    };
    // Windows reports a changed file as 3 and the new name of a renamed one as 5. Going on to 6
    // checks that 5 is not just a lower bound.
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, true}, Case{6, false}}) {
        EXPECT_EQ(queue.Wanted(L"D:\\file.exe", c.action), c.wanted) << c.action;
    }
}

TEST(RealtimeQueueTest, OnlyPathsInsideTheIgnoredFoldersAreIgnored) {
    RealtimeQueue queue = MakeQueue();
    struct Case {
        const wchar_t* path;
        bool wanted;
    };
    // The digits after "___avtemparch017" are a letter's character code: 68 is D, 100 is d, and 64
    // is the character just before A.
    const Case cases[] = {
        {L"C:\\Windows\\Temp\\___avtemparch077\\member.exe", false},
        {L"c:\\WINDOWS\\temp\\___AVTEMPARCH027\\x\\member.dll", false},
        {L"C:\\Windows\\Temp\\___avtemparch01768\\member.exe", false},   // drive D's engine
        {L"C:\\Windows\\Temp\\___avtemparch017100\\member.exe", false},  // lower-case code
        {L"C:\\Program Files (x86)\\Veltrane\\Quarantine\\q.bin", false},
        // Same names elsewhere, or longer names: ordinary files.
        {L"D:\\Windows\\Temp\\___avtemparch077\\member.exe", true},
        {L"C:\\Windows\\Temp\\___avtemparch077old\\member.exe", true},
        {L"C:\\Windows\\Temp\\___avtemparch0\\member.exe", true},
        {L"C:\\Windows\\Temp\\___avtemparch01764\\member.exe", true},     // code 64 is no letter
        {L"C:\\Program Files (x86)\\Veltrane\\Quarantine2\\q.bin", true},
        {L"C:\\Users\\me\\Quarantine\\q.bin", true},
        {L"C:\\", false},  // too short to be a file
    };
    for (const Case& c : cases) EXPECT_EQ(queue.Wanted(c.path, 3), c.wanted) << c.path;
}

TEST(RealtimeQueueTest, APathReportedManyTimesIsPendingOnceInItsFirstSpelling) {
    RealtimeQueue queue = MakeQueue();
    EXPECT_TRUE(queue.Collect(L"D:\\Down\\Setup.EXE", 3));
    // Collect answers true only for a path that was not pending yet. The comparison ignores case,
    // and another wanted action (5 below) does not make a second entry.
    EXPECT_FALSE(queue.Collect(L"d:\\down\\setup.exe", 3));
    EXPECT_FALSE(queue.Collect(L"D:\\Down\\Setup.EXE", 5));
    EXPECT_EQ(TakePass(queue), std::vector<std::wstring>{L"D:\\Down\\Setup.EXE"});
    EXPECT_TRUE(TakePass(queue).empty());
}

TEST(RealtimeQueueTest, APathThatIsAPrefixOfAnotherNeverHidesIt) {
    RealtimeQueue queue = MakeQueue();
    // Each path begins or ends with the text of another one, so a lookup by partial text would
    // refuse some of them.
    for (const wchar_t* path : {L"D:\\a.exe", L"D:\\a.exe.bak", L"D:\\a.ex", L"D:\\x\\D:\\a.exe"}) {
        EXPECT_TRUE(queue.Collect(path, 3)) << path;
    }
    EXPECT_EQ(TakePass(queue),
              (std::vector<std::wstring>{L"D:\\a.exe", L"D:\\a.exe.bak", L"D:\\a.ex", L"D:\\x\\D:\\a.exe"}));

    // The detection refuses "A.EXE" in any case, while its longer and shorter neighbours still get
    // through.
    queue.MarkDetected(L"D:\\a.exe");
    for (const wchar_t* path : {L"D:\\a.exe.bak", L"D:\\A.EXE", L"D:\\a.ex"}) queue.Collect(path, 3);
    EXPECT_EQ(TakePass(queue), (std::vector<std::wstring>{L"D:\\a.exe.bak", L"D:\\a.ex"}));
}

// A pass taken in slices: what arrives meanwhile, and a path collected again
// while it is being scanned (a file its writer still holds), waits for the
// next pass, behind what was there first.
TEST(RealtimeQueueTest, APassTakesWhatWasPendingWhenItBeganInOrder) {
    RealtimeQueue queue = MakeQueue();
    for (const wchar_t* path : {L"D:\\1.exe", L"D:\\2.exe", L"D:\\3.exe"}) queue.Collect(path, 3);
    queue.BeginPass();
    EXPECT_EQ(queue.TakeNext(), L"D:\\1.exe");
    EXPECT_FALSE(queue.IsPending(L"D:\\1.exe"));
    EXPECT_TRUE(queue.IsPending(L"d:\\2.EXE"));
    // Goes in before 1.exe is collected again, which is why the next pass starts with late.exe.
    queue.Collect(L"D:\\late.exe", 3);
    queue.Collect(L"D:\\1.exe", 3);
    queue.Collect(L"D:\\3.exe", 3);  // still pending in this pass: keeps its place
    EXPECT_FALSE(queue.PassDone());
    EXPECT_EQ(queue.TakeNext(), L"D:\\2.exe");
    EXPECT_EQ(queue.TakeNext(), L"D:\\3.exe");
    EXPECT_TRUE(queue.PassDone());
    // The pass is over although two paths are pending: they belong to the next BeginPass.
    EXPECT_EQ(queue.TakeNext(), std::nullopt);
    EXPECT_EQ(queue.PendingCount(), 2u);
    EXPECT_EQ(TakePass(queue), (std::vector<std::wstring>{L"D:\\late.exe", L"D:\\1.exe"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(RealtimeQueueTest, DetectionsLastUntilForgotten) {
    RealtimeQueue queue = MakeQueue();
    queue.MarkDetected(L"D:\\Evil.exe");
    EXPECT_TRUE(queue.IsDetected(L"d:\\evil.EXE"));
    EXPECT_FALSE(queue.IsDetected(L"D:\\Evil.exe2"));
    queue.ForgetDetections();
    EXPECT_FALSE(queue.IsDetected(L"D:\\Evil.exe"));
}

TEST(RealtimeQueueTest, EngineWorkFoldersCoverEveryEngine) {
    // The closing backslash is given here and left out in MakeQueue; the folders must come out
    // with a single separator.
    const auto folders = EngineWorkFolders(L"C:\\Windows\\");
    auto has = [&](const wchar_t* folder) { return std::find(folders.begin(), folders.end(), folder) != folders.end(); };
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch077\\"));
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch027\\"));
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch01765\\"));
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch01790\\"));
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch01797\\"));
    EXPECT_TRUE(has(L"C:\\Windows\\Temp\\___avtemparch017122\\"));
    // The two are 077 and 027; the 52 are the codes 65 to 90 and 97 to 122. Letting in the six
    // codes between those ranges would make 60.
    EXPECT_EQ(folders.size(), 2u + 52u);
}

}  // namespace
