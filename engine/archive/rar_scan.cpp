#include "engine/archive/rar_scan.h"

#include "engine/archive/work_folder.h"
#include "libs/win32/test_fault.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace veltrane::archive {

namespace {

constexpr uint64_t kDefaultMemberCap = 512ull << 20;
constexpr unsigned int kDirectoryAttribute = 0x10;

bool StopRequested(const RarScanRequest& request) { return request.stopFlag && *request.stopFlag != 0; }

// The size of what a damaged member left in its work file; nothing when it left none.
std::optional<uint64_t> LeftBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace

RarScanResult ScanRarArchive(const RundakLibrary& library, const RarScanRequest& request) {
    RarScanResult result;
    // The library opens exactly the file listed, also one whose name ends in
    // a dot or blank.
    std::wstring name = text::LiteralPath(request.archivePath);
    RAROpenArchiveDataEx open{};
    open.ArcNameW = name.data();
    open.OpenMode = RAR_OM_EXTRACT;
    // Test builds: the library cannot open the file, as when another program took it.
    OpenRarArchive archive(library, win32::AtTestFault(L"rar-open") ? nullptr : library.Open(&open));
    if (!archive.get() || open.OpenResult != ERAR_SUCCESS) {
        result.openResult = open.OpenResult != ERAR_SUCCESS ? open.OpenResult : unsigned(ERAR_EOPEN);
        return result;
    }
    result.opened = true;

    const uint64_t cap = request.sizeCap ? request.sizeCap : kDefaultMemberCap;
    // The header record is large: keep it off the stack.
    auto header = std::make_unique<RARHeaderDataEx>();
    uint64_t unpacked = 0;
    for (;;) {
        const int read = library.ReadHeader(archive.get(), header.get());
        if (read == ERAR_END_ARCHIVE) break;
        if (read != ERAR_SUCCESS) {
            ++result.damaged;  // a header that cannot be read ends the walk
            break;
        }
        if (StopRequested(request)) break;
        const uint64_t size = (uint64_t{header->UnpSizeHigh} << 32) | header->UnpSize;
        if ((header->FileAttr & kDirectoryAttribute) || (header->Flags & RHDF_DIRECTORY)) {
            library.ProcessFile(archive.get(), RAR_SKIP, nullptr, nullptr);
            continue;
        }
        if (size > cap || size > request.maxTotalBytes - std::min(unpacked, request.maxTotalBytes)) {
            library.ProcessFile(archive.get(), RAR_SKIP, nullptr, nullptr);
            if (size > cap) ++result.overSizeCap;
            else ++result.passedOver;
            continue;
        }
        std::wstring tempFile = request.nextTempFile();
        const int processed = library.ProcessFile(archive.get(), RAR_EXTRACT, nullptr, tempFile.data());
        uint64_t scanSize = size;
        if (processed != ERAR_SUCCESS) {
            if (processed == ERAR_BAD_DATA || processed == ERAR_BAD_ARCHIVE) ++result.damaged;
            else ++result.passedOver;
            // A member whose bytes came out but do not check is still
            // scanned, as a ZIP member is; the archive stays named damaged.
            const auto left = processed == ERAR_BAD_DATA ? LeftBytes(tempFile) : std::nullopt;
            if (!left) {
                DeleteWorkFile(tempFile);
                continue;
            }
            scanSize = *left;
        }
        unpacked += scanSize;
        header->FileNameW[sizeof header->FileNameW / sizeof(wchar_t) - 1] = L'\0';
        const bool abort = request.scanMember && request.scanMember(tempFile, header->FileNameW, scanSize);
        ++result.membersScanned;
        DeleteWorkFile(tempFile);
        if (abort) break;
    }
    return result;
}

}  // namespace veltrane::archive
