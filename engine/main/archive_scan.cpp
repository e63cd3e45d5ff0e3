#include "engine/main/archive_scan.h"

#include "engine/archive/rar_scan.h"
#include "engine/archive/zip_scan.h"
#include "engine/main/scan_loop.h"
#include "outside/archivenames/member_path.h"
#include "outside/fileactions/file_presence.h"

#include <algorithm>

namespace veltrane::engine {

namespace {

// What a reader could not do with the file, from least to most: the file is
// named once, for the most that any of its readers left undone. NoReader:
// the library that reads the kind could not be loaded, so nothing of the
// file was read as that kind.
enum class Shortfall { None, NotFullyScanned, Damaged, NoReader, NotOpened };

struct ZipReading {
    Shortfall shortfall = Shortfall::None;
    bool stopped = false;  // a member's scan asked to stop
};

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
    state.ArchiveMemberNotFullyScanned = false;
    return state.ThreatsFound;
}

// One unpacked member through the per-file scan; true when the scan must stop.
bool ScanMemberFile(Engine& engine, const std::wstring& unpacked, std::wstring memberName, uint64_t size) {
    engine.State.CurrentMemberName = std::move(memberName);
    int32_t abort = 0;
    ScanFile(engine, unpacked, static_cast<double>(size), true, abort);
    return abort == 1;
}

// The ZIP side: the file is a ZIP archive when the reader finds its directory.
// Without the reader nothing tells whether it is one: it is named, never
// passed as clean.
ZipReading ReadAsZip(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Zelvor) return {Shortfall::NoReader};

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
    const archive::ZipScanResult result = archive::ScanZipArchive(*engine.Resources.Zelvor, request);
    // The library could not read the file: nothing is known of it, not even that it is no ZIP.
    if (result.Unreadable()) return {Shortfall::NotOpened};
    // It ends like a ZIP archive, but its directory cannot be read.
    if (result.DirectoryDamaged()) return {Shortfall::Damaged};
    if (!result.isZip) return {};
    if (result.code == ZELVOR_STOPPED) return {Shortfall::None, true};
    if (result.Damaged() || !result.succeeded) return {Shortfall::Damaged};
    if (result.PassedOver(request.sizeCap != 0)) return {Shortfall::NotFullyScanned};
    return {};
}

// Why the reader refused a file it found the RAR marks in.
Shortfall RefusedRar(unsigned int openResult) {
    switch (static_cast<int>(openResult)) {
    case ERAR_EOPEN:
    case ERAR_EREAD:
        return Shortfall::NotOpened;
    case ERAR_BAD_ARCHIVE:
    case ERAR_BAD_DATA:
        return Shortfall::Damaged;
    default:
        return Shortfall::NotFullyScanned;  // encrypted headers, an unknown format
    }
}

// The RAR side, for a file the RAR reader's own search finds an archive in.
Shortfall ReadAsRar(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Rundak) return Shortfall::NoReader;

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
    if (!result.opened) return RefusedRar(result.openResult);
    if (result.damaged > 0) return Shortfall::Damaged;
    if (result.passedOver > 0 || (result.overSizeCap > 0 && request.sizeCap == 0)) return Shortfall::NotFullyScanned;
    return Shortfall::None;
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

// What the archive's scan leaves to say: the archive path goes into the
// report and the progress text, with the reason.
void ReportShortfall(Engine& engine, const std::wstring& path, Shortfall shortfall) {
    switch (shortfall) {
    case Shortfall::None:
        return;
    case Shortfall::NotFullyScanned:
        ReportNotScanned(engine, path, kNotScannedArchivePart);
        return;
    case Shortfall::Damaged:
        ReportNotScanned(engine, path, kNotScannedArchiveDamaged);
        return;
    case Shortfall::NoReader:
        ReportNotScanned(engine, path, kNotScannedNoReader);
        return;
    case Shortfall::NotOpened:
        ReportArchiveNotOpened(engine, path);
        return;
    }
}

}  // namespace

void ScanArchive(Engine& engine, const std::wstring& path, bool rarArchive) {
    EngineState& state = engine.State;
    // Every reader that recognises the file reads it: the ZIP reader finds a
    // directory behind any prefix (a RAR archive storing a ZIP holds one), and
    // a RAR archive may carry a ZIP behind it, so neither reader's find keeps
    // the other from reading what it finds. The action on the archive waits
    // for both.
    const int32_t threatsBefore = BeginArchive(state, path);
    const ZipReading zip = ReadAsZip(engine, path);
    Shortfall shortfall = zip.shortfall;
    if (rarArchive && !zip.stopped && state.StopRequested == 0)
        shortfall = std::max(shortfall, ReadAsRar(engine, path));
    FileArchiveDetections(engine, path, threatsBefore);
    if (zip.stopped || state.StopRequested != 0) return;
    if (state.ArchiveMemberNotFullyScanned) shortfall = std::max(shortfall, Shortfall::NotFullyScanned);
    ReportShortfall(engine, path, shortfall);
}

}  // namespace veltrane::engine
