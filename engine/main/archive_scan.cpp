#include "engine/main/archive_scan.h"

#include "engine/archive/rar_scan.h"
#include "engine/archive/zip_scan.h"
#include "engine/main/scan_loop.h"
#include "outside/archivenames/member_path.h"
#include "outside/fileactions/file_presence.h"

namespace veltrane::engine {

namespace {

// The request's size limit bounds what one member may unpack to.
uint64_t MemberSizeCap(const EngineState& state) {
    const double limit = state.Params.MaxFileSize;
    if (state.Params.UseSizeLimit == 0 || !(limit > 0)) return 0;  // also NaN
    constexpr double kLargest = 1ull << 62;
    return limit >= kLargest ? 0 : static_cast<uint64_t>(limit);
}

// The state a new top-level archive starts with; returns the threat count
// before it, against which its detections are judged.
int32_t BeginArchive(EngineState& state, const std::wstring& path) {
    state.CurrentArchivePath = path;
    state.PendingMemberDetections.clear();
    state.ArchiveHeldAnArchive = false;
    return state.ThreatsFound;
}

// One unpacked member through the per-file scan; true when the scan must stop.
bool ScanMemberFile(Engine& engine, const std::wstring& unpacked, std::wstring memberName, uint64_t size) {
    engine.State.CurrentMemberName = std::move(memberName);
    int32_t abort = 0;
    ScanFile(engine, unpacked, static_cast<double>(size), true, abort);
    return abort == 1;
}

// What an archive's scan leaves to say: the archive path goes into the
// report and the progress text, with the reason.
void ReportIncompleteArchive(Engine& engine, const std::wstring& path, bool damaged, bool passedOver) {
    if (damaged)
        ReportNotScanned(engine, path, kNotScannedArchiveDamaged);
    else if (passedOver || engine.State.ArchiveHeldAnArchive)
        ReportNotScanned(engine, path, kNotScannedArchivePart);
}

// The ZIP side; nothing when the file is no ZIP archive.
std::optional<archive::ZipScanResult> ScanZipArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Zelvor) return std::nullopt;
    const int32_t threatsBefore = BeginArchive(state, path);

    archive::ZipScanRequest request;
    request.archivePath = path;
    request.workFolder = state.ArchiveWorkFolder;
    request.sizeCap = MemberSizeCap(state);
    request.scanMember = [&](const archive::ZipMember& member) {
        if (state.StopRequested != 0) return true;
        if (!member.inMemory) return ScanMemberFile(engine, std::wstring(member.unpackedPath), std::wstring(member.name),
                                                    member.size);
        state.CurrentMemberName = member.name;
        int32_t abort = 0;
        ScanMemberBytes(engine, member.bytes, abort);
        return abort == 1;
    };
    archive::ZipScanResult result = archive::ScanZipArchive(*engine.Resources.Zelvor, request);
    if (!result.isZip) return result;
    FileArchiveDetections(engine, path, threatsBefore);
    if (result.code != ZELVOR_STOPPED)
        ReportIncompleteArchive(engine, path, result.Damaged() || !result.succeeded,
                                result.PassedOver(request.sizeCap != 0));
    return result;
}

// Why the reader refused a file with the RAR marks, as the report says it.
const wchar_t* RefusedRarLabel(unsigned int openResult) {
    switch (static_cast<int>(openResult)) {
    case ERAR_BAD_ARCHIVE:
    case ERAR_BAD_DATA:
        return kNotScannedArchiveDamaged;
    default:
        return kNotScannedArchivePart;  // encrypted headers, an unknown format
    }
}

// The plain read just had the file, yet an archive library could not open
// or read it: another program took it meanwhile, or holds a range of it. It
// is named, never passed as clean, and counted as held, so real-time
// protection tries it again. A file deleted meanwhile is simply gone.
void ReportArchiveNotOpened(Engine& engine, const std::wstring& path) {
    if (engine.State.StopRequested != 0 || CheckFilePresence(path) == FilePresence::Gone) return;
    engine.State.HeldByAnotherCount += 1;
    ReportNotScanned(engine, path, kNotScannedUnreadable);
}

bool RarReaderCouldNotRead(unsigned int openResult) {
    return openResult == ERAR_EOPEN || openResult == ERAR_EREAD;
}

// The RAR side: whether the file was opened as a RAR archive and, when not,
// the reader's answer (ERAR_*; 0 when no reader is there).
struct RarOpening {
    bool opened = false;
    unsigned int refusal = 0;
};
RarOpening ScanRarArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Rundak) return {};
    const int32_t threatsBefore = BeginArchive(state, path);

    archive::RarScanRequest request;
    request.archivePath = path;
    // Numbered by the members scanned so far (always 0 in real-time mode).
    request.nextTempFile = [&] {
        return state.ArchiveWorkFolder + std::to_wstring(state.ArchiveMemberCount) + L".tmp.scanobj";
    };
    request.sizeCap = MemberSizeCap(state);
    request.stopFlag = &state.StopRequested;
    request.scanMember = [&](const std::wstring& unpacked, const std::wstring& member, uint64_t size) {
        // Shown, filtered and filed under the same sanitised path as a ZIP member.
        const std::u16string clean = archive::SanitisedMemberPath(
            std::u16string_view(reinterpret_cast<const char16_t*>(member.data()), member.size()));
        std::wstring name(clean.begin(), clean.end());
        return ScanMemberFile(engine, unpacked, name.empty() ? L"NO NAME" : std::move(name), size);
    };
    const archive::RarScanResult result = archive::ScanRarArchive(*engine.Resources.Rundak, request);
    if (!result.opened) return {false, result.openResult};
    FileArchiveDetections(engine, path, threatsBefore);
    if (state.StopRequested == 0)
        ReportIncompleteArchive(engine, path, result.damaged > 0,
                                result.passedOver > 0 || (result.overSizeCap > 0 && request.sizeCap == 0));
    return {true, 0};
}

}  // namespace

void ScanArchive(Engine& engine, const std::wstring& path, bool rarSignature) {
    // A file that begins with the RAR marks is read as RAR only, also when
    // the RAR reader refuses it: the ZIP reader finds a ZIP behind any
    // prefix, so a RAR holding a stored ZIP would pass for that ZIP, its
    // other members never scanned.
    if (rarSignature) {
        const RarOpening rar = ScanRarArchive(engine, path);
        if (rar.opened) return;
        // The marks say RAR and the reader cannot open it: nothing of it was
        // scanned, and it says so.
        if (RarReaderCouldNotRead(rar.refusal))
            ReportArchiveNotOpened(engine, path);
        else if (engine.State.StopRequested == 0)
            ReportNotScanned(engine, path, RefusedRarLabel(rar.refusal));
        return;
    }
    const auto zip = ScanZipArchive(engine, path);
    if (zip && zip->isZip) return;
    const RarOpening rar = ScanRarArchive(engine, path);
    if (rar.opened) return;
    // One of the readers could not read the file at all: it may be either
    // kind of archive, and nothing of it was scanned.
    if ((zip && zip->Unreadable()) || RarReaderCouldNotRead(rar.refusal)) {
        ReportArchiveNotOpened(engine, path);
        return;
    }
    // It ends like a ZIP archive, but neither reader can take it.
    if (zip && zip->DirectoryDamaged()) ReportNotScanned(engine, path, kNotScannedArchiveDamaged);
}

}  // namespace veltrane::engine
