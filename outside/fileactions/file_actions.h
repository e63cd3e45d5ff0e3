// FileActions: removal and quarantine of detected files, the paths stored with
// detections, and the process list, in place of the maker's file component.
//
// A detection path names a file on disk, or a member inside an archive as
// archive path & "^^^" & member name. "^" is legal in file and folder names,
// so the text alone never says which: the scan that filed it does (the row's
// archive flag), and removal and quarantine act on exactly the file they are
// given.
#pragma once

#include <windows.h>

#include "outside/fileactions/archive_members.h"
#include "outside/fileactions/file_presence.h"
#include "suite/processes/device_paths.h"
#include "suite/processes/process_control.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane {

constexpr wchar_t kMemberSeparator[] = L"^^^";

// The file on disk that a stored detection text names, and whether it is
// there. A plain file is the text itself, never a file of a name cut at a
// "^^^" in it. A member (inArchive) lies in its archive: the longest part of
// the text before a "^^^" that is an archive the suite's readers open and
// that holds the rest of the text as a member (member names may hold "^^^"
// too). When no part is, the member is gone with its archive and no file is
// named (file empty): a file of a cut name is never taken in its place.
// Unreachable when the volume does not answer or an archive cannot be read
// now.
struct StoredObject {
    std::wstring file;
    bool inArchive = false;
    FilePresence presence = FilePresence::Gone;
};
StoredObject LocateStoredObject(const std::wstring& stored, bool inArchive, const ArchiveReaders& readers);

struct ProcessEntry {
    uint32_t id = 0;
    uint32_t parentId = 0;
    uint32_t threads = 0;
    std::wstring imageName;
};

// The process table the main window's process list is filled from: the
// count (at most kMaxProcesses) and records numbered 0 to kMaxProcesses, of
// which 1 to count are used (record 0 stays empty).
struct ProcessTable {
    static constexpr int32_t kMaxProcesses = 1024;
    int32_t count = 0;
    std::array<ProcessEntry, kMaxProcesses + 1> records{};
};

class FileActions {
public:
    // The clock whose tick goes into a quarantine copy's unique part: the
    // system's milliseconds since it started. A test holds it still to meet
    // names already taken without racing it.
    using TickSource = std::function<DWORD()>;
    explicit FileActions(TickSource tick = GetTickCount) : tick_(std::move(tick)) {}

    // Accepts a detection path when it names a file by a full path (drive or
    // network share), or, inArchive, a member behind an archive's full path
    // and a "^^^"; the text is returned as it should be filed. A plain file's
    // name may end in "^^^" like any other. The file need not exist any more:
    // it may just have been removed or quarantined.
    std::optional<std::wstring> CheckDetectionPath(const std::wstring& path, bool inArchive) const;
    // The text shown for a stored detection path: a member as "archive - member",
    // a plain file as the path it is.
    std::optional<std::wstring> GetDisplayPath(const std::wstring& stored, bool inArchive) const;
    // The object a stored detection path names; nothing when it cannot be resolved.
    std::optional<std::wstring> ResolveObjectPath(const std::wstring& stored, bool inArchive) const;
    // Deletes exactly this file (a read-only file too), never a part of its
    // path nor a file its name would be rewritten to ("x.com." is not
    // "x.com"). True only when the file is gone afterwards.
    bool RemoveFile(const std::wstring& path) const;
    // Writes a transformed copy of exactly this file into installFolder\Quarantine as
    // "<name>.<unique>.quarantine" (the name's first 64 units when longer;
    // "_<name>..." when that would name a device, as "nul.com" does; a
    // unique part already taken gets a number behind it, so no copy is
    // written over another) and reads it back to verify it. The original is left alone: the caller
    // removes it only after this returned true.
    bool QuarantineFile(const std::wstring& path, const std::wstring& installFolder,
                        std::wstring* quarantinePath = nullptr) const;
    // Reads a quarantine file back: its original path and bytes.
    static bool ReadQuarantineFile(const std::wstring& quarantinePath, std::wstring& originalPath,
                                   std::vector<uint8_t>& bytes);

    std::vector<ProcessEntry> ListProcesses() const;
    std::wstring GetProcessPath(uint32_t processId) const;

    // The process list's calls, in their order: GetProcessCount fills the
    // table (false, and an empty table, when no process list can be read; a
    // longer list is cut at kMaxProcesses); RefreshProcesses reads the drive
    // table once for the GetProcessPath calls of every listed process;
    // ReleaseProcesses lets it go, so later calls read the drives afresh.
    bool GetProcessCount(ProcessTable& table) const;
    void RefreshProcesses();
    void ReleaseProcesses();
    bool KillProcess(uint32_t processId) const;
    // Ends the process only while it still runs the image a list row shows
    // (path, or the name when the row has no path); a reused id is left alone.
    [[nodiscard]] app::ImageKillResult KillProcessShown(uint32_t processId, const std::wstring& imagePath,
                                                        const std::wstring& imageName) const;

private:
    TickSource tick_;
    std::optional<app::DeviceTable> devices_;
};

}  // namespace veltrane
