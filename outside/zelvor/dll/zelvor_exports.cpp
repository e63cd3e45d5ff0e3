// The exported entries of Zelvor.dll. Nothing may leave them as an exception:
// the callers are plain C-style programs.
#include "outside/zelvor/core/zip_directory.h"
#include "outside/zelvor/dll/ansi_names.h"
#include "outside/zelvor/dll/directory_result.h"
#include "outside/zelvor/dll/scan_session.h"
#include "outside/zelvor/dll/unzip_session.h"
#include "outside/zelvor/dll/win_file.h"
#include "outside/zelvor/zelvor_api.h"

#include <limits>
#include <new>

namespace {

using namespace veltrane::zelvor;

std::vector<std::string> NameList(int count, char** names) {
    std::vector<std::string> list;
    // A null array or a count of zero or less means no list.
    if (count <= 0 || !names) return list;
    // Ends at the count or at the first null pointer, whichever comes first. Empty strings are
    // dropped, so a list of nothing else comes out as no list at all.
    for (int i = 0; i < count && names[i]; ++i)
        if (*names[i]) list.emplace_back(names[i]);
    return list;
}

}  // namespace

extern "C" {

__declspec(dllexport) int ZELVOR_CALL Wiz_Validate(const char* archive, int AllCodes) {
    try {
        if (!archive) return AllCodes ? ZELVOR_NOT_ZIP : 1;
        FileSource source;
        // Only the status is used, so the directory is read with a cap of one member.
        const DirectoryStatus status = source.Open(archive) ? ReadZipDirectory(source, 1).status : DirectoryStatus::NotZip;
        const int code = status == DirectoryStatus::Ok ? ZELVOR_OK : UnreadArchiveCode(source, status);
        // Success is 0 in both modes; without AllCodes every failure becomes 1.
        return code == ZELVOR_OK || AllCodes ? code : 1;
    } catch (...) {
        return AllCodes ? ZELVOR_FAILED : 1;
    }
}

__declspec(dllexport) int ZELVOR_CALL Wiz_SingleEntryUnzipLimited(int ifnc, char** ifnv, int xfnc, char** xfnv,
                                                                  DCL* options, USERFUNCTIONS* callbacks,
                                                                  const ZelvorLimits* limits) {
    if (!options) return ZELVOR_BAD_PARAMETER;
    ZelvorLimits effective{sizeof(ZelvorLimits), kZelvorDefaultMaxMembers, kZelvorDefaultMaxMemberBytes,
                           kZelvorDefaultMaxTotalBytes};
    if (limits) {
        // The size identifies the record's layout, so a caller must set it even when it changes a
        // single limit.
        if (limits->structSize != sizeof(ZelvorLimits)) return ZELVOR_BAD_PARAMETER;
        // The given limits replace the defaults as a whole. A zero is taken literally: a
        // maxTotalBytes of 0 leaves room for empty members only.
        effective = *limits;
    }
    try {
        // The name lists are built inside the try block because copying them can run out of
        // memory.
        UnzipSession session(*options, callbacks, effective, NameList(ifnc, ifnv), NameList(xfnc, xfnv));
        return session.Run();
    } catch (...) {
        return ZELVOR_FAILED;
    }
}

__declspec(dllexport) int ZELVOR_CALL Zelvor_ScanMembers(const ZelvorScanOptions* options, ZelvorScanReport* report) {
    // Both sizes are checked before the report is touched, so a rejected call leaves it as it was.
    if (!options || options->structSize != sizeof(ZelvorScanOptions) || !report ||
        report->structSize != sizeof(ZelvorScanReport))
        return ZELVOR_BAD_PARAMETER;
    *report = ZelvorScanReport{};
    // Clearing the report also wiped its size, which is put back here. After a failure the report
    // keeps what was counted until then.
    report->structSize = sizeof(ZelvorScanReport);
    try {
        ScanSession session(*options, *report);
        return session.Run();
    } catch (...) {
        return ZELVOR_FAILED;
    }
}

__declspec(dllexport) int ZELVOR_CALL Zelvor_ListMembers(const wchar_t* archive, ZELVORNAMEFN onName, void* context) {
    if (!archive || !onName) return ZELVOR_BAD_PARAMETER;
    try {
        FileSource source;
        if (!source.Open(std::wstring(archive))) return UnreadArchiveCode(source, DirectoryStatus::NotZip);
        // The highest possible cap, so the listing is not cut at the default number of members
        // used for unpacking.
        const auto directory = ReadZipDirectory(source, std::numeric_limits<uint32_t>::max());
        if (directory.status != DirectoryStatus::Ok) return UnreadArchiveCode(source, directory.status);
        for (const auto& entry : directory.entries) {
            if (entry.IsDirectory()) continue;
            const std::wstring name = SanitisedMemberName(entry);
            // The name belongs to this pass of the loop, so the callback must copy it to keep it.
            if (onName(name.c_str(), context) != 0) return ZELVOR_STOPPED;
        }
        return ZELVOR_OK;
    } catch (...) {
        return ZELVOR_FAILED;
    }
}

__declspec(dllexport) int ZELVOR_CALL Wiz_SingleEntryUnzip(int ifnc, char** ifnv, int xfnc, char** xfnv,
                                                           DCL* options, USERFUNCTIONS* callbacks) {
    // Null limits select the defaults.
    return Wiz_SingleEntryUnzipLimited(ifnc, ifnv, xfnc, xfnv, options, callbacks, nullptr);
}

}  // extern "C"
