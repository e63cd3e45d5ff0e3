#include "engine/archive/zip_scan.h"

#include "engine/archive/ansi_path.h"
#include "engine/archive/member_path.h"
#include "engine/archive/work_folder.h"

#include <windows.h>

namespace veltrane::archive {
namespace {

struct ActiveScan {
    const ZipScanRequest* request = nullptr;
    uint32_t membersScanned = 0;
};

// The one archive being scanned; the callbacks carry no context.
thread_local ActiveScan* g_active = nullptr;

class ActiveScanScope {
public:
    explicit ActiveScanScope(ActiveScan& scan) { g_active = &scan; }
    ~ActiveScanScope() { g_active = nullptr; }
    ActiveScanScope(const ActiveScanScope&) = delete;
    ActiveScanScope& operator=(const ActiveScanScope&) = delete;
};

bool StopRequested(const ZipScanRequest& request) { return request.stopFlag && *request.stopFlag != 0; }

uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int ZELVOR_CALL ZipPrintCallback(char*, unsigned long) { return 0; }
int ZELVOR_CALL ZipReplaceCallback(char*) { return IDM_REPLACE_ALL; }
int ZELVOR_CALL ZipPasswordCallback(char*, int, const char*, const char*) { return 1; }
void ZELVOR_CALL ZipMessageCallback(unsigned long, unsigned long, unsigned, unsigned, unsigned, unsigned, unsigned,
                                    unsigned, char, char*, char*, unsigned long, char) {}

// After each member is written: scan it, delete it, and answer the stop flag.
int ZELVOR_CALL ZipServiceCallback(const char* writtenPath, unsigned long) {
    ActiveScan* scan = g_active;
    if (!scan || !writtenPath) return 1;
    const ZipScanRequest& request = *scan->request;
    const std::wstring path = FromAnsi(writtenPath);
    bool abort = StopRequested(request);
    if (!abort && request.scanMember) {
        try {
            const std::wstring member = MemberNameFromWrittenPath(path);
            abort = request.scanMember(path, ComposeMemberName(request.archivePath, member), FileSize(path));
            ++scan->membersScanned;
        } catch (...) {
            // A failing scan of one member leaves the others to be scanned.
        }
    }
    DeleteWorkFile(path);
    return abort || StopRequested(request) ? 1 : 0;
}

}  // namespace

ZipScanResult ScanZipArchive(const ZelvorLibrary& library, const ZipScanRequest& request) {
    ZipScanResult result;
    const auto archive = ToAnsiPath(request.archivePath);
    const auto folder = ToAnsiPath(request.workFolder);
    if (!archive || !folder || request.workFolder.empty()) return result;
    result.code = library.Validate(*archive);
    if (result.code != ZELVOR_OK) return result;
    result.isZip = true;

    DCL options{};
    options.noflag = 1;  // replace without asking; members are written flat
    options.lpszZipFN = archive->c_str();
    options.lpszExtractDir = folder->c_str();
    USERFUNCTIONS callbacks{};
    callbacks.print = ZipPrintCallback;
    callbacks.replace = ZipReplaceCallback;
    callbacks.password = ZipPasswordCallback;
    callbacks.SendApplicationMessage = ZipMessageCallback;
    callbacks.ServCallBk = ZipServiceCallback;
    const ZelvorLimits limits{sizeof(ZelvorLimits), request.maxMembers,
                              request.sizeCap ? request.sizeCap : kDefaultMemberSizeCap,
                              kZelvorDefaultMaxTotalBytes};

    ActiveScan scan{&request, 0};
    {
        ActiveScanScope scope(scan);
        result.code = library.Unzip({}, options, callbacks, &limits);
    }
    result.membersScanned = scan.membersScanned;
    result.succeeded = result.code == ZELVOR_OK || result.code == ZELVOR_STOPPED;
    EmptyWorkFolder(request.workFolder);
    return result;
}

}  // namespace veltrane::archive
