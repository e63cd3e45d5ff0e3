#include "engine/archive/zip_scan.h"

#include "libs/win32/test_fault.h"
#include "suite/text/literal_path.h"

namespace veltrane::archive {
namespace {

int ZELVOR_CALL OnMember(const ZelvorMember* member, void* context) {
    const auto& request = *static_cast<const ZipScanRequest*>(context);
    if (!member || !request.scanMember) return 0;
    ZipMember scanned;
    scanned.name = member->name ? member->name : L"NO NAME";
    scanned.inMemory = member->bytes != nullptr;
    if (scanned.inMemory) scanned.bytes = std::span<const uint8_t>(member->bytes, static_cast<size_t>(member->size));
    if (member->unpackedPath) scanned.unpackedPath = member->unpackedPath;
    scanned.size = member->size;
    scanned.damaged = member->damaged != 0;
    try {
        return request.scanMember(scanned) ? 1 : 0;
    } catch (...) {
        // A failing scan of one member leaves the others to be scanned.
        return 0;
    }
}

}  // namespace

ZipScanResult ScanZipArchive(const zelvor::ZelvorLibrary& library, const ZipScanRequest& request) {
    ZipScanResult result;
    ZelvorScanOptions options{};
    options.structSize = sizeof options;
    // The library opens exactly the file listed, also one whose name ends in
    // a dot or blank.
    const std::wstring archive = text::LiteralPath(request.archivePath);
    options.archive = archive.c_str();
    options.workFolder = request.workFolder.c_str();
    options.maxMemoryBytes = kMemberMemoryBytes;
    options.maxMemberBytes = request.sizeCap ? request.sizeCap : kDefaultMemberSizeCap;
    options.maxTotalBytes = request.maxTotalBytes;
    options.onMember = OnMember;
    options.context = const_cast<ZipScanRequest*>(&request);
    // Test builds: the library cannot open the file, as when another program took it.
    result.code = win32::AtTestFault(L"zip-open") ? ZELVOR_UNREADABLE : library.ScanMembers(options, result.report);
    // No directory found: the caller says what that means beside the RAR side.
    if (result.code == ZELVOR_NOT_ZIP || result.code == ZELVOR_BAD_PARAMETER || result.code == ZELVOR_DAMAGED ||
        result.code == ZELVOR_TRUNCATED || result.Unreadable())
        return result;
    result.isZip = true;
    result.succeeded = result.code == ZELVOR_OK || result.code == ZELVOR_STOPPED;
    return result;
}

}  // namespace veltrane::archive
