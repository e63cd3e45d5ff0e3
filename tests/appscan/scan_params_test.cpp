// The scan presets and the request they become, and the rules that say
// whether a scan's list holds every detection the engine told of.
#include "app/core/scan/scan_params.h"
#include "app/core/scan/scan_request_builder.h"

#include <gtest/gtest.h>

#include <map>

using namespace veltrane;
using namespace veltrane::app;

namespace {

ScanPresetSources Sources() {
    ScanPresetSources s;
    s.peExtensions = L"0.EXE***0.Dll***";
    s.excluded = {L"C:\\Skip\\|", true};
    s.priority = {L"C:\\First\\|", true};
    s.selectedDrives = [] { return std::wstring(L"C:\\*.*|"); };
    s.essentialLocations = [] { return std::wstring(L"C:\\Users\\u\\*.*|"); };
    return s;
}

// One expected preset. The rows fill it by position, so a field added in the middle shifts every
// value after it. In the int16_t fields -1 means on and 0 means off.
struct PresetRow {
    const char* name;
    int32_t type, kind;
    int16_t processes, registry, allExts, onlyPe, archives, byHeader, sizeLimit;
    double maxFile, maxArchive;
};

TEST(ScanPresets, QuickAndFullFieldsFollowTheirTable) {
    // The sizes are whole MiB in bytes: 5 and 25 for the quick scan, 20 and 100 for the full one.
    // The quick scan keeps to program extensions and skips the registry, while the full scan reads
    // every extension.
    const PresetRow rows[] = {
        {"quick", 0, 2, -1, 0, 0, -1, -1, 0, -1, 5242880, 26214400},
        {"full", 1, 2, -1, -1, -1, 0, -1, -1, -1, 20971520, 104857600},
    };
    for (const PresetRow& r : rows) {
        SCOPED_TRACE(r.name);
        ScanParams p;
        p.ObjectsScanned = 9;  // the presets reset the record themselves
        if (r.type == 0)
            SetupQuickScan(p, kEssentialLocations, L"", Sources());
        else
            SetupFullScan(p, kEssentialLocations, L"", Sources());
        EXPECT_EQ(p.ScanState, 0);
        EXPECT_EQ(p.ScanType, r.type);
        EXPECT_EQ(p.LocationKind, r.kind);
        EXPECT_EQ(p.ScanProcesses, r.processes);
        EXPECT_EQ(p.ScanRegistry, r.registry);
        EXPECT_EQ(p.ScanAllExtensions, r.allExts);
        EXPECT_EQ(p.ScanOnlyPEExtensions, r.onlyPe);
        EXPECT_EQ(p.ScanArchives, r.archives);
        EXPECT_EQ(p.DetectArchiveByHeader, r.byHeader);
        EXPECT_EQ(p.UseSizeLimit, r.sizeLimit);
        EXPECT_EQ(p.MinFileSize, 0);
        EXPECT_EQ(p.MaxFileSize, r.maxFile);
        EXPECT_EQ(p.MinArchiveSize, 0);
        EXPECT_EQ(p.MaxArchiveSize, r.maxArchive);
        EXPECT_EQ(p.Targets, L"C:\\Users\\u\\*.*|");
        // The quick scan lowers the source list, "0.EXE***0.Dll***" to "0.exe***0.dll***". The
        // full scan leaves the field empty since it reads all extensions.
        EXPECT_EQ(p.Extensions, r.type == 0 ? L"0.exe***0.dll***" : L"");
        EXPECT_EQ(p.ExcludedLocations, L"C:\\Skip\\|");
        EXPECT_EQ(p.PriorityLocations, L"C:\\First\\|");
        // The 9 set before the preset ran must be gone.
        EXPECT_EQ(p.ObjectsScanned, 0);
    }
}

TEST(ScanPresets, TargetsByLocationKindAndListsOnlyWithItems) {
    ScanPresetSources s = Sources();
    // The texts stay filled and only the flags go, so the empty results below show that the flag
    // decides.
    s.excluded.hasItems = false;
    s.priority.hasItems = false;
    ScanParams p;
    SetupQuickScan(p, kAllDrives, L"", s);
    EXPECT_EQ(p.Targets, L"C:\\*.*|");
    // The same record is used again on purpose: nothing of the drive scan may remain. The given
    // folder ends in a backslash and gets the mask "*.*" added.
    SetupFullScan(p, kOnePath, L"D:\\data\\", s);
    EXPECT_EQ(p.Targets, L"D:\\data\\*.*");
    EXPECT_EQ(p.LocationKind, kOnePath);
    EXPECT_EQ(p.ExcludedLocations, L"");
    EXPECT_EQ(p.PriorityLocations, L"");
}

TEST(ScanPresets, SinglePathScanMarksTheQueueAndHasNoLimits) {
    ScanParams p;
    // Reset by the caller here, while the quick and full presets do it themselves.
    ResetScanParams(p);
    // The trailing backslash marks a folder, which gets the mask. The file path below is taken as
    // it is.
    SetupPathScan(p, L"C:\\dir\\");
    EXPECT_EQ(p.Targets, L"C:\\dir\\*.*");
    SetupPathScan(p, L"C:\\dir\\file.exe");
    EXPECT_EQ(p.Targets, L"C:\\dir\\file.exe");
    // This field holds a fixed word here instead of an extension list. ScanAllExtensions is on, so
    // no extension is needed to choose files.
    EXPECT_EQ(p.Extensions, L"RTP");
    EXPECT_EQ(p.ScanType, 2);
    EXPECT_EQ(p.LocationKind, 1);
    EXPECT_EQ(p.ScanAllExtensions, -1);
    EXPECT_EQ(p.ScanArchives, -1);
    EXPECT_EQ(p.DetectArchiveByHeader, -1);
    EXPECT_EQ(p.ScanProcesses, 0);
    EXPECT_EQ(p.UseSizeLimit, 0);
    EXPECT_EQ(p.MaxFileSize + p.MaxArchiveSize + p.MinFileSize + p.MinArchiveSize, 0);
}

TEST(ScanPresets, CustomScanReadsTheDialogChoices) {
    AdvancedScanChoices c;
    c.scanExcluded = true;
    c.scanRegistry = true;
    c.scanArchives = true;
    c.useSizeLimit = true;
    c.detectByHeader = true;
    c.fileExtensions = L"*.EXE; *.dll;";
    // The four limits are smallest file, largest file, smallest archive and largest archive, typed
    // as text in MiB. "1" becomes 1048576 bytes and " 2.5 MiB" becomes 2621440, so blanks in front
    // and words behind do no harm. "none" has no number and gives 0.
    c.sizeLimits[0] = L"1";
    c.sizeLimits[1] = L" 2.5 MiB";
    c.sizeLimits[2] = L"none";
    c.sizeLimits[3] = L"-4";
    ScanParams p;
    ResetScanParams(p);
    SetupAdvancedScan(p, L"E:\\x\\", c, Sources());
    EXPECT_EQ(p.Targets, L"E:\\x\\*.*");
    EXPECT_EQ(p.Extensions, L"0.EXE***0.dll***");  // blanks go, case stays
    EXPECT_EQ(p.ExcludedLocations, L"C:\\Skip\\|");
    // The source has priority entries, but the dialog did not ask for them, so the field stays
    // empty.
    EXPECT_EQ(p.PriorityLocations, L"");
    EXPECT_EQ(p.ScanRegistry, -1);
    EXPECT_EQ(p.ScanProcesses, 0);
    EXPECT_EQ(p.DetectArchiveByHeader, -1);
    EXPECT_EQ(p.MinFileSize, 1048576.0);
    EXPECT_EQ(p.MaxFileSize, 2.5 * 1048576.0);
    EXPECT_EQ(p.MinArchiveSize, 0);
    EXPECT_EQ(p.MaxArchiveSize, 0);  // a negative limit means none

    // With this choice the typed extensions are ignored and the program list is used instead, in
    // lower case, unlike the typed list, which keeps its case.
    c.onlyPeExtensions = true;
    c.scanExcluded = false;
    ResetScanParams(p);
    SetupAdvancedScan(p, L"E:\\x\\", c, Sources());
    EXPECT_EQ(p.Extensions, L"0.exe***0.dll***");
    EXPECT_EQ(p.ExcludedLocations, L"");
}

// A request must name something that exists: an empty location gives the
// targets "*.*", which the engine would read in its own folder.
TEST(ScanPresets, TargetsNameSomethingOnlyWhenAFullPathExists) {
    // The value tells whether the path is a folder. Folder keys end in a backslash, so a lookup
    // must keep it.
    const std::map<std::wstring, bool> existing = {
        {L"C:\\data\\", true}, {L"C:\\", true}, {L"C:\\data\\one.exe", false}, {L"\\\\server\\share\\", true}};
    const PathLookup exists = [&existing](const std::wstring& path, bool folder) {
        // Asked for a folder, a file does not count: this is what makes "C:\data\one.exe\*.*" fail
        // although the file exists.
        const auto found = existing.find(path);
        return found != existing.end() && (!folder || found->second);
    };
    const struct {
        const char* name;
        int32_t kind;
        const wchar_t* targets;
        bool names;
    } cases[] = {
        {"an existing folder with its mask", kOnePath, L"C:\\data\\*.*", true},
        {"an existing file", kOnePath, L"C:\\data\\one.exe", true},
        {"a share", kOnePath, L"\\\\server\\share\\*.*", true},
        {"no location: the mask alone", kOnePath, L"*.*", false},
        {"nothing", kOnePath, L"", false},
        {"a folder that is not there", kOnePath, L"C:\\gone\\*.*", false},
        {"a file that is not there", kOnePath, L"C:\\data\\two.exe", false},
        {"a file given as a folder", kOnePath, L"C:\\data\\one.exe\\*.*", false},
        {"a relative folder", kOnePath, L"data\\*.*", false},
        {"a list with one existing entry", kAllDrives, L"Q:\\*.*|C:\\*.*|", true},
        {"a list of nothing that exists", kAllDrives, L"Q:\\*.*|R:\\*.*|", false},
        {"an empty list", kEssentialLocations, L"", false},
        {"a list of bars", kEssentialLocations, L"||", false},
    };
    // A list passes as soon as one entry exists, as with "Q:\*.*|C:\*.*|". A text of bars alone
    // has no entry and fails like an empty one, and a relative folder fails because it is not a
    // full path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanParams p;
        p.LocationKind = c.kind;
        p.Targets = c.targets;
        EXPECT_EQ(TargetsNameSomething(p, exists), c.names);
    }
}

TEST(ScanPresets, DriveAndEssentialLocationLists) {
    // Only the letter counts: it is raised to upper case and a label such as "[data]" is dropped.
    // An empty entry becomes drive C.
    EXPECT_EQ(SelectedDrivesTargets({L"c:", L"d: [data]", L""}), L"C:\\*.*|D:\\*.*|C:\\*.*|");
    std::map<std::wstring, std::wstring> env = {{L"USERPROFILE", L"C:\\users\\u"},
                                                {L"WINDIR", L"C:\\windows"},
                                                {L"PROGRAMFILES", L"C:\\Program Files"}};
    // Reading a missing name through env[] gives an empty string, which plays the part of a
    // variable that is not set.
    auto lookup = [&](const wchar_t* name) { return env[name]; };
    // Without a value for "PROGRAMFILES(X86)" there is no entry for it, rather than a bare "\*.*".
    // Of the Windows folder only Temp is included.
    EXPECT_EQ(EssentialLocationsTargets(lookup),
              L"C:\\users\\u\\*.*|C:\\windows\\Temp\\*.*|C:\\Program Files\\*.*|");
    // Once it is set, this folder comes before the plain one.
    env[L"PROGRAMFILES(X86)"] = L"C:\\Program Files (x86)";
    EXPECT_EQ(EssentialLocationsTargets(lookup),
              L"C:\\users\\u\\*.*|C:\\windows\\Temp\\*.*|C:\\Program Files (x86)\\*.*|C:\\Program Files\\*.*|");
}

// Plain ASCII is the code page; "~" paths are the short forms this codec knows.
class FakeCodec : public AnsiCodec {
public:
    std::map<std::wstring, std::wstring> shortNames;
    std::optional<std::string> ToAnsi(const std::wstring& text) const override {
        std::string out;
        for (wchar_t c : text) {
            // One character outside ASCII fails the whole text. Nothing is replaced by a question
            // mark, which would name a different path.
            if (c > 0x7F) return std::nullopt;
            out += static_cast<char>(c);
        }
        return out;
    }
    std::optional<std::wstring> ShortPath(const std::wstring& path) const override {
        // Found only by the exact path, with its trailing backslash. No disk is asked, so the
        // tests need no real short names.
        const auto found = shortNames.find(path);
        if (found == shortNames.end()) return std::nullopt;
        return found->second;
    }
};

TEST(ScanRequestBuild, QuickPresetBecomesTheWholeRecord) {
    ScanParams p;
    SetupQuickScan(p, kEssentialLocations, L"", Sources());
    const auto built = BuildScanRequest(p, FakeCodec());
    ASSERT_TRUE(built.request);
    const auto bytes = EncodeScanRequest(*built.request);
    // The encoded record has a fixed expected size. A field added or widened on one side changes
    // it and stops the test here, before the fields are read back.
    ASSERT_EQ(bytes.size(), 21578u);
    const auto back = DecodeScanRequest(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header.ScanType, 0);
    EXPECT_EQ(back->header.MaxFileSize, 5242880.0);
    EXPECT_EQ(back->header.MaxArchiveSize, 26214400.0);
    EXPECT_EQ(back->Targets, "C:\\Users\\u\\*.*|");
    EXPECT_EQ(back->Extensions, "0.exe***0.dll***");
}

// The rows sit on both sides of each limit. "C:\" and "*.*" add 6 characters, so 4090 letters make
// 4096, which still fits, and 4091 make 4097, which fails. For extensions 1024 fits and 1025
// fails. Targets and extensions are refused rather than shortened, since a cut one would change
// what is scanned.
TEST(ScanRequestBuild, FieldsThatWouldBeCutFailTheRequest) {
    struct Row {
        const char* name;
        std::wstring targets, extensions;
        ScanRequestError error;
    } rows[] = {
        {"targets at the width", L"C:\\" + std::wstring(4090, L'a') + L"*.*", L"", ScanRequestError::None},
        {"targets past the width", L"C:\\" + std::wstring(4091, L'a') + L"*.*", L"", ScanRequestError::TargetsTooLong},
        {"extensions at the width", L"C:\\x\\*.*", std::wstring(1024, L'e'), ScanRequestError::None},
        {"extensions past the width", L"C:\\x\\*.*", std::wstring(1025, L'e'), ScanRequestError::ExtensionsTooLong},
        {"extension outside the code page", L"C:\\x\\*.*", L"0.\u0436***", ScanRequestError::ExtensionsNotRepresentable},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScanParams p;
        p.Targets = r.targets;
        p.Extensions = r.extensions;
        const auto built = BuildScanRequest(p, FakeCodec());
        EXPECT_EQ(built.error, r.error);
        // A request is there exactly when no error is reported, so callers may test either.
        EXPECT_EQ(built.request.has_value(), r.error == ScanRequestError::None);
    }
}

TEST(ScanRequestBuild, LocationListsAreCutAfterAWholeEntry) {
    std::wstring excluded;
    // Grows past 9000 characters so that the list is sure to exceed the 8192 of its field.
    for (int i = 0; excluded.size() < 9000; ++i) excluded += L"C:\\folder" + std::to_wstring(i) + L"\\|";
    ScanParams p;
    p.Targets = L"C:\\*.*|";
    p.ExcludedLocations = excluded;
    const auto built = BuildScanRequest(p, FakeCodec());
    ASSERT_TRUE(built.request);
    const std::string& cut = built.request->ExcludedLocations;
    EXPECT_LE(cut.size(), 8192u);
    // An entry here has at most 14 characters, so a cut at the last whole one loses only a few. A
    // much shorter result would mean that entries which fit were dropped.
    EXPECT_GT(cut.size(), 8100u);
    EXPECT_EQ(cut.back(), '|');
    // The result must be the unchanged beginning of the list, with no entry skipped or reordered.
    EXPECT_EQ(std::string(excluded.begin(), excluded.begin() + static_cast<long>(cut.size())), cut);
    // What the engine reads back ends at that entry, not in the padding.
    const auto back = DecodeScanRequest(EncodeScanRequest(*built.request));
    EXPECT_EQ(back->ExcludedLocations, cut);

    // Six characters would give "a|bb|c", so the cut goes back to the last bar and leaves "a|bb|".
    // A list of exactly the limit stays whole, and one whose first entry does not fit becomes
    // empty.
    EXPECT_EQ(CutListAtWholeEntry("a|bb|ccc|", 6), "a|bb|");
    EXPECT_EQ(CutListAtWholeEntry("a|bb|ccc|", 9), "a|bb|ccc|");
    EXPECT_EQ(CutListAtWholeEntry("abcdef|", 3), "");
}

TEST(ScanRequestBuild, PathsOutsideTheCodePageUseTheirShortForm) {
    FakeCodec codec;
    // The key is the folder without its mask, so the short form has to be looked up for the folder
    // alone and "*.*" added again afterwards.
    codec.shortNames[L"C:\\\u0436\u0436\u0436\\"] = L"C:\\ZZZ~1\\";
    ScanParams p;
    p.Targets = L"C:\\\u0436\u0436\u0436\\*.*";
    // Only the entry that needs it is replaced, and "C:\ok\" passes through as it is.
    p.ExcludedLocations = L"C:\\ok\\|C:\\\u0436\u0436\u0436\\|";
    auto built = BuildScanRequest(p, codec);
    ASSERT_TRUE(built.request);
    EXPECT_EQ(built.request->Targets, "C:\\ZZZ~1\\*.*");
    EXPECT_EQ(built.request->ExcludedLocations, "C:\\ok\\|C:\\ZZZ~1\\|");

    // The error is reported instead of leaving the target out, which would scan less than was
    // asked for.
    p.Targets = L"C:\\\u0436\u0436\\*.*";  // no short form: the scan does not start
    built = BuildScanRequest(p, codec);
    EXPECT_FALSE(built.request);
    EXPECT_EQ(built.error, ScanRequestError::TargetNotRepresentable);
}

// What the list lacks after each way a scan can end: the engine names a row
// the database refused (the report names it); an engine ended by force, or
// one that ended without its final message, may have told of threats that
// neither have a row nor were named. An engine that ended by itself after a
// stop or with its final message named every row it could not write.
TEST(ScanListRules, DetectionsTheListLacksNamedOrNot) {
    // For a forced or unfinished end the missing rows are threats less listed, and the unnamed
    // ones are that less named, neither below 0: 3 threats, 1 listed and 1 named give 2 not listed
    // and 1 not named. After any other end the engine's word is taken, so the not listed are just
    // the named ones and none is unnamed.
    const struct {
        const char* name;
        int32_t state, threats, listed, named;
        bool byForce;
        bool notEveryRecorded;
        int32_t notNamed, notListed;
    } rows[] = {
        {"finished, every threat listed", kScanFinished, 2, 2, 0, false, false, 0, 0},
        {"finished, every threat refused and named", kScanFinished, 2, 0, 2, false, false, 0, 2},
        {"finished, one refused and named", kScanFinished, 2, 1, 1, false, false, 0, 1},
        // A finished engine names what it could not write: a count short of
        // the threats (two detections of one member share a row) is no loss.
        {"finished, fewer rows than threats", kScanFinished, 2, 1, 0, false, false, 0, 0},
        {"stopped, ended by itself, one named", kScanStopped, 2, 1, 1, false, false, 0, 1},
        {"stopped, ended by itself, fewer rows", kScanStopped, 2, 1, 0, false, false, 0, 0},
        // Ended without its final message after its threat texts.
        {"ended unfinished, nothing listed or named", kScanEndedUnfinished, 1, 0, 0, false, true, 1, 1},
        {"ended unfinished, one of three listed", kScanEndedUnfinished, 3, 1, 0, false, true, 2, 2},
        {"ended unfinished, one listed, one named, one neither", kScanEndedUnfinished, 3, 1, 1, false, true, 1, 2},
        {"ended unfinished, every threat listed or named", kScanEndedUnfinished, 3, 2, 1, false, false, 0, 1},
        {"ended unfinished, more rows than threats", kScanEndedUnfinished, 1, 2, 0, false, false, 0, 0},
        {"ended unfinished, no threat", kScanEndedUnfinished, 0, 0, 0, false, false, 0, 0},
        // Ended by force once a stop's bound had passed.
        {"ended by force, nothing listed or named", kScanStopped, 2, 0, 0, true, true, 2, 2},
        {"ended by force, one named, one neither", kScanStopped, 2, 0, 1, true, true, 1, 2},
        {"ended by force, every threat listed", kScanStopped, 2, 2, 0, true, false, 0, 0},
        {"ended by force before any threat", kScanStopped, 0, 0, 0, true, false, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScanParams p;
        p.ScanState = r.state;
        p.ThreatsDetected = r.threats;
        p.DetectionsListed = r.listed;
        p.DetectionsNotStored = r.named;
        // A separate flag, since a forced end leaves the state at stopped, just like a stop the
        // engine carried out by itself.
        p.EngineEndedByForce = r.byForce;
        // In every row this is true exactly when the number not named is above 0, and a new row
        // has to keep the two in step.
        EXPECT_EQ(NotEveryDetectionRecorded(p), r.notEveryRecorded);
        EXPECT_EQ(DetectionsNotNamed(p), r.notNamed);
        EXPECT_EQ(DetectionsNotListed(p), r.notListed);
    }
}

}  // namespace
