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

}  // namespace

bool ScanZipArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Zelvor) return false;
    const int32_t threatsBefore = state.ThreatsFound;
    state.CurrentArchivePath = path;
    state.PendingMemberDetections.clear();

    archive::ZipScanRequest request;
    request.archivePath = path;
    request.workFolder = state.ArchiveWorkFolder;
    request.sizeCap = MemberSizeCap(state);
    request.stopFlag = &state.StopRequested;
    request.scanMember = [&](const std::wstring& unpacked, const std::wstring& composed, uint64_t size) {
        const size_t prefix = path.size() + 3;  // archive & "^^^"
        state.CurrentMemberName = composed.size() > prefix ? composed.substr(prefix) : L"NO NAME";
        int32_t abort = 0;
        ScanFile(engine, unpacked, static_cast<double>(size), true, abort);
        return abort == 1;
    };
    const archive::ZipScanResult result = archive::ScanZipArchive(*engine.Resources.Zelvor, request);
    if (!result.isZip) return false;
    FileArchiveDetections(engine, path, threatsBefore);
    return result.succeeded;
}

bool ScanRarArchive(Engine& engine, const std::wstring& path) {
    EngineState& state = engine.State;
    if (!engine.Resources.Rundak) return false;
    const int32_t threatsBefore = state.ThreatsFound;
    state.CurrentArchivePath = path;
    state.PendingMemberDetections.clear();

    archive::RarScanRequest request;
    request.archivePath = path;
    // Numbered by the members scanned so far (always 0 in real-time mode).
    request.nextTempFile = [&] {
        return state.ArchiveWorkFolder + std::to_wstring(state.ArchiveMemberCount) + L".tmp.scanobj";
    };
    request.sizeCap = MemberSizeCap(state);
    request.stopFlag = &state.StopRequested;
    request.scanMember = [&](const std::wstring& unpacked, const std::wstring& member, uint64_t size) {
        state.CurrentMemberName = member;
        int32_t abort = 0;
        ScanFile(engine, unpacked, static_cast<double>(size), true, abort);
        return abort == 1;
    };
    const archive::RarScanResult result = archive::ScanRarArchive(*engine.Resources.Rundak, request);
    if (!result.opened) return false;
    FileArchiveDetections(engine, path, threatsBefore);
    return true;
}

}  // namespace veltrane::engine
