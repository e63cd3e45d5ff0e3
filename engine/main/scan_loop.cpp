#include "engine/main/scan_loop.h"

#include "suite/protocol/engine_messages.h"
#include "engine/archive/archive_marks.h"
#include "engine/archive/rar_marks.h"
#include "engine/detection/byte_source.h"
#include "engine/detection/pe_sections.h"
#include "engine/main/archive_scan.h"
#include "engine/main/protocol_sender.h"
#include "engine/main/walker.h"
#include "libs/win32/ansi_text.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/fileactions/file_presence.h"

#include <optional>
#include <vector>

namespace veltrane::engine {

namespace {

bool IsLocationList(const EngineState& state) {
    return state.Params.LocationKind == 0 || state.Params.LocationKind == 2;
}

bool MustStop(const EngineState& state) {
    return state.ScanCommand == protocol::ScanCmdStop || state.StopRequested == 1;
}

// Quarantine keeps a verified copy before the file goes; a file that cannot
// be removed keeps no copy either, so the quarantine only holds what left.
MalAction QuarantineAndRemove(Engine& engine, const std::wstring& path) {
    std::wstring copy;
    if (!engine.Resources.ActionFiles.QuarantineFile(path, engine.State.InstallFolder, &copy)) return MalActionNone;
    if (engine.Resources.ActionFiles.RemoveFile(path)) return MalActionQuarantined;
    DeleteFileW(copy.c_str());
    return MalActionNone;
}

MalAction Remove(Engine& engine, const std::wstring& path) {
    return engine.Resources.ActionFiles.RemoveFile(path) ? MalActionRemoved : MalActionNone;
}

// Removal or quarantine of exactly this file. One that is already gone needs
// no action and counts as done: as what this engine did to it when an
// earlier action took it, else as removed (deleted since the scan). A file
// on a drive or share that does not answer is not gone.
MalAction ActOnFile(Engine& engine, const std::wstring& path, MalAction asked) {
    if (asked != MalActionRemoved && asked != MalActionQuarantined) return MalActionNone;
    if (CheckFilePresence(path) == FilePresence::Gone) {
        const auto earlier = engine.State.ActedOn.find(path);
        return earlier != engine.State.ActedOn.end() ? earlier->second : MalActionRemoved;
    }
    const MalAction achieved = asked == MalActionRemoved ? Remove(engine, path) : QuarantineAndRemove(engine, path);
    if (achieved != MalActionNone) engine.State.ActedOn[path] = achieved;
    return achieved;
}

// The detection as the threat queue files it, with its block in a
// single-path scan's report; nothing to file for a path the file layer
// rejects. file: the file on disk the detection was found in (the archive of
// a member).
std::optional<ThreatQueue::Detection> DetectionToFile(Engine& engine, const std::wstring& name, bool inArchive,
                                                      const std::wstring& path, const std::wstring& file,
                                                      MalAction achieved) {
    if (engine.State.SinglePathRequest)
        engine.Resources.ReportBlocks.AppendDetectionBlock(engine.Resources.Language.Lookup(),
                                                           engine.Resources.Language.TypeTable(), name, path,
                                                           static_cast<ReportActionMode>(achieved));
    const auto checked = engine.Resources.DetectionFiles.CheckDetectionPath(path, inArchive);
    if (!checked) return std::nullopt;
    return ThreatQueue::Detection{{name, inArchive ? 1 : 0, *checked, achieved}, file};
}

void FileDetection(Engine& engine, const std::wstring& name, const std::wstring& path, MalAction achieved) {
    if (auto detection = DetectionToFile(engine, name, false, path, path, achieved))
        engine.Queue.QueueDetections({std::move(*detection)});
}

// Files one detection. The window is told first: should its row wait for a
// held database and the window end the engine meanwhile, it has still
// counted every detection. A file on disk is acted on before its row is
// written, so the row carries the action achieved; a member waits for the
// action on its archive.
void ReportDetection(Engine& engine, const std::wstring& path, const std::wstring& name, bool inArchive) {
    EngineState& state = engine.State;
    ReportThreatToWindow(state);
    if (inArchive) {
        state.PendingMemberDetections.push_back(
            {name, state.CurrentArchivePath + L"^^^" + state.CurrentMemberName});
    } else {
        FileDetection(engine, name, path, ApplyActionMode(engine, path));
    }
}

// A signature whose name cannot be read (an empty NAME, a read failing while
// an update replaces the database) still names a detection: after its hash.
std::wstring SignatureName(Engine& engine, const std::string& digest) {
    const std::wstring key(digest.begin(), digest.end());
    auto name = engine.Resources.SignatureDb.ReadRecordInDirect(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                                               db::SqlEquals(L"SIGNATURE", key), L"NAME");
    if (!name || name->empty()) return L"Signature." + key;
    return *name;
}

}  // namespace

void ScanTargets(Engine& engine, bool powerScan) {
    EngineState& state = engine.State;
    Walker& walker = *engine.Resources.Walk;
    engine.Resources.FileAccess.PrepareSectorBuffer(state.Targets.substr(0, 2));
    // The scanning pass replays what the counting pass found when it could
    // keep all of it; otherwise it walks the targets again.
    if (state.CountingPass) walker.StartRecording();
    else if (walker.ScanRecorded()) return;
    if (!IsLocationList(state)) {
        walker.WalkTarget(state.Targets, powerScan);
        return;
    }
    for (int32_t i = 0; i < state.TargetCount && i < static_cast<int32_t>(state.TargetList.size()); ++i) {
        walker.WalkTarget(state.TargetList[static_cast<size_t>(i)], powerScan);
        if (MustStop(state)) return;
    }
}

bool IsExcludedFolder(const EngineState& state, const std::wstring& folder) {
    return state.Excluded.Contains(folder);
}

namespace {

// The steps every scanned object begins with: counted, paused or stopped,
// filtered (a member by its own name: an unpacked copy has a made-up one),
// shown. False when the object is not scanned further; abort is then set
// when the scan must stop.
bool BeginObject(Engine& engine, const std::wstring& path, double size, bool inArchive, int32_t& abort,
                 FilterDecision& decision) {
    EngineState& state = engine.State;
    state.FilesScanned += 1;
    // Between files on disk the signature read lock goes once it has been
    // held long enough (a member lets it go as its scan ends), so an update
    // waiting to commit gets its turn.
    if (!inArchive) engine.Resources.SignatureDb.ReleaseHeldReadIfDue();
    // Rows kept while the threat database is held wait for no detection.
    engine.Queue.RetryKeptRowsIfDue();
    if (state.ScanCommand == protocol::ScanCmdPause) WaitWhilePaused(state);
    if (MustStop(state)) {
        abort = 1;
        return false;
    }
    const std::wstring memberFilterName =
        inArchive ? state.CurrentArchivePath + L"\\" + state.CurrentMemberName : std::wstring();
    decision = PassesFileFilter(state.Filter, inArchive ? memberFilterName : path, size);
    if (!decision.passes) return false;
    const bool stop = inArchive ? ProgressStep(state,
                                               ArchiveMemberProgressText(state.CurrentArchivePath,
                                                                         state.CurrentMemberName),
                                               ProgressArchiveMember)
                                : ProgressStep(state, path, ProgressFile);
    if (stop) {
        abort = 1;
        return false;
    }
    return true;
}

archive::ArchiveMarks MarksAtStart(ByteSource& source) {
    return archive::MarksAtStart(source.View(0, archive::kArchiveMarksLength));
}

// Which readers the archive step offers a file to: none, the ZIP reader, or
// the ZIP and the RAR reader.
struct ArchiveStep {
    bool open = false;
    bool rar = false;
};

// A file named as an archive is offered to the ZIP reader, which finds a
// directory behind any prefix, and to the RAR reader when the RAR marks lie
// at its start or behind a prefix (looked for while the file is open, so a
// range locked against the look is named by the caller). Any other file
// (archives recognised by header) only when it begins with an archive's
// marks: stray records further in make no archive, and no damaged one.
ArchiveStep ArchiveStepFor(const FilterDecision& decision, ScanFileAccess& file, uint64_t fileSize) {
    if (!decision.archiveCandidate) return {};
    if (decision.namedAsArchive)
        return {true, archive::CarriesRarArchive(file, file.GetOpenFileSize().value_or(fileSize))};
    const archive::ArchiveMarks marks = MarksAtStart(file);
    return {marks != archive::ArchiveMarks::None, marks == archive::ArchiveMarks::Rar};
}

// Program: a valid executable, all of whose executable sections were
// hashed; ProgramCut: one whose section table asked for more hashing than
// the bounds allow (the sections within them were hashed); ProgramPastEnd:
// one with an executable section whose data runs past the end of the file;
// Unread: a read the size of the object says must give bytes failed or came
// short (a drive that stopped answering, a file cut while it was open), so
// what it held was not tested.
enum class ContentResult { Detected, Program, ProgramCut, ProgramPastEnd, NestedArchive, Unread, Other };

// The content tests in their order: byte patterns, then the hashes of the
// executable sections. The scan file is closed before a detection is
// reported, so the action can take the file.
ContentResult TestContent(Engine& engine, ByteSource& source, uint64_t size, const std::wstring& path,
                          bool inArchive) {
    EngineState& state = engine.State;
    EngineResources& res = engine.Resources;
    if (res.Patterns && res.Patterns->count() >= 1 && size >= kPatternTestMinSize && size <= kPatternTestMaxSize) {
        // Only the object's own bytes are searched, and only when all were
        // read: a file that grew since it was opened is searched as it was.
        const auto read = source.View(0, kPatternTestMaxSize);
        if (read.size() < size) return ContentResult::Unread;
        if (const auto hit = res.Patterns->FindFirst(read.first(static_cast<size_t>(size)))) {
            state.ThreatsFound += 1;
            res.FileAccess.CloseScanFile();
            ReportDetection(engine, path, win32::FromAnsi(res.Patterns->pattern(*hit).name), inArchive);
            return ContentResult::Detected;
        }
    }
    PeSectionWalker pe(source);
    bool sectionUnread = false;
    if (pe.IsPortableExecutable(size)) {
        const uint32_t sections = pe.GetSectionCount();
        for (uint32_t index = 1; index <= sections; ++index) {
            if (!pe.ReadExecutableSection()) continue;
            // The walk found the section's data inside the file: a hash that
            // fails means its read failed or came short. Later sections are
            // still tested; the file is named unless one of them is known.
            if (!res.Hasher.HashSection(source, pe.SectionDataPos(), pe.SectionDataSize())) {
                sectionUnread = true;
                continue;
            }
            const std::string& digest = res.Hasher.DigestText();
            if (!res.SignatureDb.IsSignatureExists2(digest, pe.SectionDataSize())) continue;
            state.ThreatsFound += 1;
            res.FileAccess.CloseScanFile();
            ReportDetection(engine, path, SignatureName(engine, digest), inArchive);
            return ContentResult::Detected;
        }
        if (sectionUnread || pe.ReadCameShort()) return ContentResult::Unread;
        if (pe.SectionPastEnd()) return ContentResult::ProgramPastEnd;
        return pe.SectionsCut() ? ContentResult::ProgramCut : ContentResult::Program;
    }
    if (pe.ReadCameShort()) return ContentResult::Unread;
    // Archives inside archives stay unopened, and say so.
    if (inArchive && state.Filter.scanArchives && MarksAtStart(source) != archive::ArchiveMarks::None)
        return ContentResult::NestedArchive;
    return ContentResult::Other;
}

// A file that is there but could not be read: named, never passed as clean,
// and counted apart when another program held it.
void ReportUnreadable(Engine& engine, const std::wstring& path, bool inArchive,
                      std::wstring_view label = kNotScannedUnreadable) {
    EngineState& state = engine.State;
    if (engine.Resources.FileAccess.HeldByAnother()) {
        state.HeldByAnotherCount += 1;
        label = kNotScannedUnreadable;
    }
    ReportNotScanned(engine,
                     inArchive ? ArchiveMemberProgressText(state.CurrentArchivePath, state.CurrentMemberName) : path,
                     label);
}

// What the content tests left unscanned: a member's archive is named once
// its scan ends; a file on disk now (one whose read failed, by the caller).
void NoteContentCut(Engine& engine, ContentResult content, const std::wstring& path, bool inArchive) {
    const wchar_t* label = content == ContentResult::ProgramCut       ? kNotScannedSections
                           : content == ContentResult::ProgramPastEnd ? kNotScannedSectionPastEnd
                                                                      : nullptr;
    if (!label && content != ContentResult::NestedArchive && content != ContentResult::Unread) return;
    if (inArchive) engine.State.ArchiveMemberNotFullyScanned = true;
    else if (label) ReportNotScanned(engine, path, label);
}

// A file that passed the filter only as a possible archive is scanned only
// when it begins as one.
bool PassedAsWhatItIs(const FilterDecision& decision, ByteSource& source) {
    return !decision.onlyAsArchive || MarksAtStart(source) != archive::ArchiveMarks::None;
}

}  // namespace

void ScanFile(Engine& engine, const std::wstring& path, double size, bool inArchive, int32_t& abort) {
    EngineState& state = engine.State;
    EngineResources& res = engine.Resources;
    FilterDecision decision;
    if (!BeginObject(engine, path, size, inArchive, abort, decision)) return;
    if (!res.FileAccess.OpenScanFile(path)) {
        // A file deleted since the walk found it is simply gone; one that is
        // there but cannot be read, or whose drive stopped answering, is
        // named, never passed as clean. The open's "not found" alone does not
        // tell these apart.
        if (!res.FileAccess.OpenFoundNoFile() || CheckFilePresence(path) != FilePresence::Gone)
            ReportUnreadable(engine, path, inArchive);
        return;
    }

    if (inArchive && !state.QuietMode) state.ArchiveMemberCount += 1;
    else if (!inArchive && !state.QuietMode) state.ArchiveMemberCount = 0;
    // The content is tested at the size of the file as opened: the walk's
    // listing may be older (a file replaced by a shorter one since), and a
    // test at that size would pass what it could not read.
    const std::optional<uint64_t> openSize = res.FileAccess.GetOpenFileSize();
    if (!openSize) {
        res.FileAccess.CloseScanFile();
        ReportUnreadable(engine, path, inArchive, kNotScannedReadFailed);
        return;
    }
    const uint64_t fileSize = *openSize;

    const bool scanned = PassedAsWhatItIs(decision, res.FileAccess);
    const ContentResult content =
        scanned ? TestContent(engine, res.FileAccess, fileSize, path, inArchive) : ContentResult::Other;
    // The archive reader unpacks the next member for as long as that takes.
    if (inArchive) res.SignatureDb.ReleaseHeldRead();
    const ArchiveStep archiveStep = scanned && content == ContentResult::Other && !inArchive
                                        ? ArchiveStepFor(decision, res.FileAccess, fileSize)
                                        : ArchiveStep{};
    if (content != ContentResult::Detected &&
        (content == ContentResult::Unread || res.FileAccess.ReadFailed())) {
        // A read failed (a range another program locked, a drive that
        // stopped answering) or came short: not scanned.
        res.FileAccess.CloseScanFile();
        ReportUnreadable(engine, path, inArchive, kNotScannedReadFailed);
        return;
    }
    res.FileAccess.CloseScanFile();
    NoteContentCut(engine, content, path, inArchive);
    if (archiveStep.open) {
        // ... and the first member of an archive as well.
        res.SignatureDb.ReleaseHeldRead();
        ScanArchive(engine, path, archiveStep.rar);
    }
}

void ScanMemberBytes(Engine& engine, std::span<const uint8_t> bytes, int32_t& abort) {
    EngineState& state = engine.State;
    FilterDecision decision;
    const double size = static_cast<double>(bytes.size());
    if (!BeginObject(engine, std::wstring(), size, true, abort, decision)) return;
    if (!state.QuietMode) state.ArchiveMemberCount += 1;
    MemoryByteSource source(bytes);
    if (!PassedAsWhatItIs(decision, source)) return;
    const ContentResult content = TestContent(engine, source, bytes.size(), std::wstring(), true);
    // The archive reader unpacks the next member for as long as that takes.
    engine.Resources.SignatureDb.ReleaseHeldRead();
    NoteContentCut(engine, content, std::wstring(), true);
}

void ReportNotScanned(Engine& engine, const std::wstring& objectText, std::wstring_view reportLabelKey) {
    EngineState& state = engine.State;
    state.NotScannedCount += 1;
    if (state.SinglePathRequest)
        engine.Resources.ReportBlocks.AppendNotScannedLine(engine.Resources.Language.Lookup(), reportLabelKey,
                                                           objectText);
    ReportNotScannedToWindow(state, objectText);
}

MalAction ApplyActionMode(Engine& engine, const std::wstring& path) {
    const EngineSettings& s = engine.State.Settings;
    if (s.Quarantine) return ActOnFile(engine, path, MalActionQuarantined);
    if (s.AutoClean) return ActOnFile(engine, path, MalActionRemoved);
    return MalActionNone;
}

MalAction ApplyUserAction(Engine& engine, const std::wstring& path, int32_t action) {
    return ActOnFile(engine, path, static_cast<MalAction>(action));
}

void FileArchiveDetections(Engine& engine, const std::wstring& archivePath, int32_t threatsBefore) {
    EngineState& state = engine.State;
    MalAction achieved = MalActionNone;
    if (state.ThreatsFound > threatsBefore) achieved = ApplyActionMode(engine, archivePath);
    auto pending = std::move(state.PendingMemberDetections);
    state.PendingMemberDetections.clear();
    // One write for all of them: thousands of members are filed well inside
    // the window's bound after a stop.
    std::vector<ThreatQueue::Detection> detections;
    detections.reserve(pending.size());
    for (const auto& member : pending)
        if (auto detection = DetectionToFile(engine, member.Name, true, member.Path, archivePath, achieved))
            detections.push_back(std::move(*detection));
    engine.Queue.QueueDetections(std::move(detections));
}

std::wstring NotStoredObject(const std::wstring& displayPath, const std::wstring& threatName) {
    return displayPath + L" (" + threatName + L")";
}

std::wstring NotStoredLine(const std::wstring& label, const std::wstring& object) {
    return label.empty() ? object : label + L" " + object;
}

void NameUnfiledDetections(Engine& engine) {
    EngineState& state = engine.State;
    // A short last try: the window ends the engine a few seconds after a
    // stop, and what is not written must be named before.
    if (engine.Queue.LastTry()) return;
    EngineLanguage& language = engine.Resources.Language;
    // A scan for the main window loads no language: the label is loaded for
    // these texts alone, since the window's report lists them as they come.
    const bool ownLanguage = !state.SinglePathRequest;
    if (ownLanguage) {
        language.CreateLanguageObject();
        language.LoadEngineLanguage(state.InstallFolder, state.Settings.Language);
    }
    const std::wstring label = language.GetText(kNotStoredDetection);
    std::vector<std::wstring> lines;
    lines.reserve(engine.Queue.UnfiledRows().size());
    for (const ThreatQueue::UnfiledRow& row : engine.Queue.UnfiledRows()) {
        const bool inArchive = row.ArchiveFlag == 1;
        const std::wstring object = NotStoredObject(
            engine.Resources.DetectionFiles.GetDisplayPath(row.Path, inArchive).value_or(row.Path), row.Name);
        state.NotScannedCount += 1;
        if (state.SinglePathRequest) {
            engine.Resources.ReportBlocks.AppendNotScannedLine(language.Lookup(), kNotStoredDetection, object);
            engine.Resources.ReportBlocks.MarkNotQueued(language.Lookup(), row.Name, row.Path);
        }
        lines.push_back(NotStoredLine(label, object));
    }
    ReportNotStoredToWindow(state, lines);
    if (ownLanguage) language.ReleaseLanguageObject();
}

}  // namespace veltrane::engine
