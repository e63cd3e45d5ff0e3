// The folder walk: depth first, pre-order, every file handed to the per-file
// scan (or, in the counting pass, only its size added up). With power scan a
// folder the user may not read but whose access list it may change is opened
// for the walk and its access list put back afterwards.
#pragma once

#include "engine/main/engine_state.h"
#include "engine/main/folder_security.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

struct Engine;

class Walker {
public:
    explicit Walker(Engine& engine);

    // target: a mask path such as "C:\*.*" or one file's path.
    void WalkTarget(std::wstring_view target, bool powerScan);

    static double FileSizeToDouble(DWORD low, DWORD high);

    // The counting pass keeps the files it finds (up to kMaxRecordedChars of
    // paths), so that the scanning pass needs no second walk of the disk.
    // A folder opened by an access fix-up, or more files than fit, make the
    // scanning pass walk again as before.
    void StartRecording();
    // Scanning pass: scans the recorded files in the order the counting pass
    // met them; false when there is no complete record (walk instead).
    bool ScanRecorded();
    static constexpr size_t kMaxRecordedChars = 1u << 20;

private:
    void WalkFolder(size_t namePosition, int depth);
    // Writes text (and a NUL) at the position; false when it would not fit.
    bool WriteAt(size_t position, std::wstring_view text);
    std::wstring CurrentPath() const { return std::wstring(path_.data()); }
    bool EnterFolder(size_t afterBackslash, int depth);
    void VisitFolder(const WIN32_FIND_DATAW& entry, size_t namePosition, int depth);
    void VisitFile(const WIN32_FIND_DATAW& entry, size_t namePosition);

    Engine& engine_;
    EngineState& state_;
    UserIdentity user_;
    std::vector<wchar_t> path_;
    HANDLE token_ = nullptr;
    int32_t walkAbort_ = 0;
    bool fixUpEnabled_ = false;

    // The record of the counting pass: paths one after another, each ended
    // by a NUL, and where each begins with its size.
    struct RecordedFile {
        size_t pathStart;
        double size;
    };
    bool recording_ = false;
    bool recordComplete_ = false;
    std::vector<wchar_t> recordedPaths_;
    std::vector<RecordedFile> recordedFiles_;
};

}  // namespace veltrane::engine
