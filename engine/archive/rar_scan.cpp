#include "engine/archive/rar_scan.h"

#include "engine/archive/work_folder.h"

#include <memory>
#include <vector>

namespace veltrane::archive {

namespace {

constexpr uint64_t kDefaultMemberCap = 512ull << 20;
constexpr unsigned int kDirectoryAttribute = 0x10;

// The archive handle is closed on every path out.
class OpenArchive {
public:
    OpenArchive(const RundakLibrary& library, void* handle) : library_(library), handle_(handle) {}
    ~OpenArchive() {
        if (handle_) library_.Close(handle_);
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    void* get() const { return handle_; }

private:
    const RundakLibrary& library_;
    void* handle_;
};

bool StopRequested(const RarScanRequest& request) { return request.stopFlag && *request.stopFlag != 0; }

}  // namespace

RarScanResult ScanRarArchive(const RundakLibrary& library, const RarScanRequest& request) {
    RarScanResult result;
    std::wstring name = request.archivePath;
    RAROpenArchiveDataEx open{};
    open.ArcNameW = name.data();
    open.OpenMode = RAR_OM_EXTRACT;
    OpenArchive archive(library, library.Open(&open));
    if (!archive.get() || open.OpenResult != ERAR_SUCCESS) return result;
    result.opened = true;

    const uint64_t cap = request.sizeCap ? request.sizeCap : kDefaultMemberCap;
    // The header record is large: keep it off the stack.
    auto header = std::make_unique<RARHeaderDataEx>();
    uint32_t members = 0;
    while (library.ReadHeader(archive.get(), header.get()) == ERAR_SUCCESS) {
        if (++members > request.maxMembers || StopRequested(request)) break;
        const uint64_t size = (uint64_t{header->UnpSizeHigh} << 32) | header->UnpSize;
        if ((header->FileAttr & kDirectoryAttribute) || (header->Flags & RHDF_DIRECTORY) || size > cap) {
            library.ProcessFile(archive.get(), RAR_SKIP, nullptr, nullptr);
            continue;
        }
        std::wstring tempFile = request.nextTempFile();
        if (library.ProcessFile(archive.get(), RAR_EXTRACT, nullptr, tempFile.data()) != ERAR_SUCCESS) {
            DeleteWorkFile(tempFile);
            continue;
        }
        header->FileNameW[sizeof header->FileNameW / sizeof(wchar_t) - 1] = L'\0';
        const bool abort = request.scanMember && request.scanMember(tempFile, header->FileNameW, size);
        ++result.membersScanned;
        DeleteWorkFile(tempFile);
        if (abort) break;
    }
    return result;
}

}  // namespace veltrane::archive
