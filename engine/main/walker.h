// The folder walk: depth first, pre-order, every file handed to the per-file
// scan (or, in the counting pass, only its size added up). With power scan a
// folder the user may not read but whose access list it may change is opened
// for the walk and its access list put back afterwards.
// The walk goes as deep as the system's paths go: the folders being listed
// are kept in a list of their own, not in a call stack. Whatever it finds
// but cannot enter or read (a folder it may not read, a listing the system
// refuses, a path longer than the system can open) is named as not scanned.
#pragma once

#include "engine/main/engine_state.h"
#include "engine/main/folder_security.h"
#include "libs/win32/scoped_handles.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

struct Engine;

class Walker {
public:
    explicit Walker(Engine& engine);

    // target: a mask path such as "C:\*.*" or one file's path, taken as
    // written (a name may end in a blank or dot); with blanks around it it is
    // taken trimmed when only that names something.
    void WalkTarget(std::wstring_view target, bool powerScan);

    static double FileSizeToDouble(DWORD low, DWORD high);

    // The counting pass keeps the files it finds (up to kMaxRecordedChars of
    // paths), and the objects it names as not scanned, so that the scanning
    // pass needs no second walk of the disk. A folder opened by an access
    // fix-up, or more files than fit, make the scanning pass walk again as
    // before.
    void StartRecording();
    // Scanning pass: scans the recorded files and names the recorded objects
    // in the order the counting pass met them; false when there is no
    // complete record (walk instead).
    bool ScanRecorded();
    static constexpr size_t kMaxRecordedChars = 1u << 20;

private:
    // A folder being listed: where its entries' names go in the path buffer,
    // and the access list to put back when a fix-up opened it.
    struct OpenFolder {
        win32::ScopedFind find;
        size_t namePosition;
        std::wstring fixedUpFolder;
        std::vector<BYTE> savedDescriptor;
    };

    void Walk(const std::wstring& targetObject, size_t namePosition);
    // Lists the folder whose mask the path buffer holds, its names going at
    // namePosition; on success it is the innermost open folder and entry
    // holds its first entry. object: what is named when the system refuses.
    bool OpenListing(const std::wstring& object, size_t namePosition, WIN32_FIND_DATAW& entry,
                     std::vector<OpenFolder>& open);
    void LeaveFolder(OpenFolder& folder);
    // True when the folder was entered (entry then holds its first entry).
    bool VisitFolder(WIN32_FIND_DATAW& entry, size_t namePosition, std::vector<OpenFolder>& open);
    bool EnterFolder(const std::wstring& folder, size_t afterBackslash, WIN32_FIND_DATAW& entry,
                     std::vector<OpenFolder>& open);
    void VisitFile(const WIN32_FIND_DATAW& entry, size_t namePosition);
    // An object the walk met but did not scan: named in the scanning pass,
    // kept for it in the counting pass.
    void NotScanned(const std::wstring& object, const wchar_t* labelKey);
    void Record(const wchar_t* path, size_t length, double size, const wchar_t* labelKey);

    // Writes text (and a NUL) at the position; false when the path would be
    // longer than the system can open.
    bool WriteAt(size_t position, std::wstring_view text);
    std::wstring CurrentPath() const { return std::wstring(path_.data()); }
    // The path up to position with the name after it, also when it does not fit.
    std::wstring PathWith(size_t position, std::wstring_view name) const;

    Engine& engine_;
    EngineState& state_;
    UserIdentity user_;
    std::vector<wchar_t> path_;
    // The longest path the buffer may hold: the system's limit less what the
    // literal form of this target's paths adds in front.
    size_t pathLimit_ = 0;
    HANDLE token_ = nullptr;
    int32_t walkAbort_ = 0;
    bool fixUpEnabled_ = false;

    // The record of the counting pass: paths one after another, each ended
    // by a NUL, and where each begins with its size. An object named as not
    // scanned has its report label; a file has none.
    struct RecordedObject {
        size_t pathStart;
        double size;
        const wchar_t* notScannedLabel;
    };
    bool recording_ = false;
    bool recordComplete_ = false;
    std::vector<wchar_t> recordedPaths_;
    std::vector<RecordedObject> recordedObjects_;
};

}  // namespace veltrane::engine
