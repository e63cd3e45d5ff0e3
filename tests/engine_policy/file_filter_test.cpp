#include "engine/policy/file_filter.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

namespace {

TEST(FileExtension, TakesTheLastDotOfTheNameOnly) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\a\\setup.EXE", L".exe"},
        {L"C:\\a\\setup.rar.001", L".rar"},
        {L"C:\\a\\setup.001", L".001"},
        {L"C:\\a.b\\noext", L""},
        {L"C:\\a\\.config", L".config"},
        {L"a.", L""},  // two characters
        {L"C:\\dir\\file.tar.gz", L".gz"},
    };
    for (auto [path, extension] : cases) EXPECT_EQ(GetFileExtension(path), extension) << path;
}

FilterSettings Limits() {
    FilterSettings s;
    s.useSizeLimit = true;
    s.minFileSize = 0;
    s.maxFileSize = 100;
    s.minArchiveSize = 0;
    s.maxArchiveSize = 1000;
    s.scanAllExtensions = true;
    return s;
}

TEST(FileFilter, SizeBoundsAreInclusiveAndTheArchiveRangeAdmitsFiles) {
    FilterSettings s = Limits();
    EXPECT_TRUE(PassesFileFilter(s, L"C:\\f.bin", 100).passes);
    EXPECT_FALSE(PassesFileFilter(s, L"C:\\f.bin", 101).passes);
    EXPECT_FALSE(PassesFileFilter(s, L"C:\\f.bin", -1).passes);
    s.scanArchives = true;  // any file within the archive range passes the size test
    EXPECT_TRUE(PassesFileFilter(s, L"C:\\f.bin", 101).passes);
    EXPECT_FALSE(PassesFileFilter(s, L"C:\\f.bin", 1001).passes);
}

TEST(FileFilter, ExtensionsArchivesAndQuarantine) {
    FilterSettings s;
    s.extensionFilter = L"0.exe***0.DLL***";
    struct Case {
        bool all, archives, byHeader;
        const wchar_t* path;
        bool passes, candidate, named, onlyAsArchive;
    };
    const Case cases[] = {
        {false, false, false, L"C:\\x.exe", true, false, false, false},
        {false, false, false, L"C:\\x.dll", true, false, false, false},   // the filter is matched without regard to case
        {false, false, false, L"C:\\x.ex", false, false, false, false},
        {false, false, false, L"C:\\x.txt", false, false, false, false},
        {false, true, false, L"C:\\x.zip", true, true, true, false},      // an archive passes although not listed
        {false, true, false, L"C:\\set.rar.001", true, true, true, false},
        {false, false, false, L"C:\\x.zip", false, false, false, false},
        {true, true, false, L"C:\\x.quarantine", false, false, false, false},  // never, even with every extension on
        {false, false, false, L"C:\\noext", false, false, false, false},
        {true, false, false, L"C:\\noext", true, false, false, false},
        // By header every file may be an archive; one whose extension is not
        // listed is scanned only when its first bytes make it one.
        {false, true, true, L"C:\\noext", true, true, false, true},
        {false, true, true, L"C:\\x.jar", true, true, false, true},
        {false, true, true, L"C:\\x.exe", true, true, false, false},
        {true, true, true, L"C:\\x.whl", true, true, false, false},
        {false, true, true, L"C:\\x.ZIP", true, true, true, false},
    };
    for (const Case& c : cases) {
        s.scanAllExtensions = c.all;
        s.scanArchives = c.archives;
        s.detectArchiveByHeader = c.byHeader;
        const FilterDecision d = PassesFileFilter(s, c.path, 10);
        EXPECT_EQ(d.passes, c.passes) << c.path;
        EXPECT_EQ(d.archiveCandidate, c.candidate) << c.path;
        EXPECT_EQ(d.namedAsArchive, c.named) << c.path;
        EXPECT_EQ(d.onlyAsArchive, c.onlyAsArchive) << c.path;
    }
}

TEST(ExcludedFolders, MatchWholeFolderPathsOnly) {
    const ExcludedFolders excluded(L"C:\\Data\\Sub\\|c:\\windows\\|d:\\noslash|");
    EXPECT_TRUE(excluded.Contains(L"c:\\data\\sub\\"));
    EXPECT_TRUE(excluded.Contains(L"C:\\WINDOWS\\"));
    EXPECT_TRUE(excluded.Contains(L"D:\\NoSlash\\"));
    EXPECT_FALSE(excluded.Contains(L"c:\\data\\"));          // a parent of an excluded folder
    EXPECT_FALSE(excluded.Contains(L"c:\\windows\\system32\\"));  // below it: not listed itself
    EXPECT_FALSE(excluded.Contains(L"c:\\win\\"));
    EXPECT_FALSE(ExcludedFolders(L"c:\\|").Contains(L"c:\\"));  // a drive root never
    EXPECT_FALSE(ExcludedFolders(L"c|").enabled());              // shorter than 3 characters: off
}

}  // namespace
