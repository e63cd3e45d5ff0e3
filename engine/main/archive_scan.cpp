#include "engine/main/archive_scan.h"

#include "engine/archive/rar_scan.h"
#include "engine/archive/zip_scan.h"
#include "engine/main/scan_loop.h"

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
    return state.ThreatsFound;
}

// One unpacked member through the per-file scan; true when the scan must stop.
bool ScanMember(Engine& engine, const std::wstring& unpacked, const std::wstring& memberName, uint64_t size) {
    engine.State.CurrentMemberName = memberName;
    int32_t abort = 0;
    ScanFile(engine, unpacked, static_cast<double>(size), true, abort);
    return abort == 1;
}

}  // namespace

bool ScanZipArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Zelvor) return false;
    const int32_t threatsBefore = BeginArchive(state, path);

    archive::ZipScanRequest request;
    request.archivePath = path;
    request.workFolder = state.ArchiveWorkFolder;
    request.sizeCap = MemberSizeCap(state);
    request.stopFlag = &state.StopRequested;
    request.scanMember = [&](const std::wstring& unpacked, const std::wstring& composed, uint64_t size) {
        const size_t prefix = path.size() + 3;  // archive & "^^^"
        return ScanMember(engine, unpacked, composed.size() > prefix ? composed.substr(prefix) : L"NO NAME", size);
    };
    const archive::ZipScanResult result = archive::ScanZipArchive(*engine.Resources.Zelvor, request);
    if (!result.isZip) return false;
    FileArchiveDetections(engine, path, threatsBefore);
    return result.succeeded;
}

bool ScanRarArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Rundak) return false;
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
        return ScanMember(engine, unpacked, member, size);
    };
    const archive::RarScanResult result = archive::ScanRarArchive(*engine.Resources.Rundak, request);
    if (!result.opened) return false;
    FileArchiveDetections(engine, path, threatsBefore);
    return true;
}

}  // namespace veltrane::engine
