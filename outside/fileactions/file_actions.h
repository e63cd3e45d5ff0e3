// FileActions: removal and quarantine of detected files, the paths stored with
// detections, and the process list, in place of the maker's file component.
//
// A detection path names a file on disk, or a member inside an archive as
// archive path & "^^^" & member name; the part before the last "^^^" is the
// file on disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

constexpr wchar_t kMemberSeparator[] = L"^^^";

// The file on disk of a detection path (the part before the last "^^^").
std::wstring FileOnDisk(const std::wstring& detectionPath);

struct ProcessEntry {
    uint32_t id = 0;
    uint32_t parentId = 0;
    uint32_t threads = 0;
    std::wstring imageName;
};

class FileActions {
public:
    // Accepts a detection path when it names a file by a full path (drive or
    // network share), with or without an archive member; the text is returned
    // as it should be filed. The file need not exist any more: it may just
    // have been removed or quarantined.
    std::optional<std::wstring> CheckDetectionPath(const std::wstring& path) const;
    // The text shown for a stored detection path: a member as "archive - member".
    std::optional<std::wstring> GetDisplayPath(const std::wstring& stored) const;
    // The object a stored detection path names; nothing when it cannot be resolved.
    std::optional<std::wstring> ResolveObjectPath(const std::wstring& stored) const;
    // Whether the file on disk of a detection path exists.
    bool FileExists(const std::wstring& detectionPath) const;

    // Deletes the file on disk (a read-only file too). True only when the file
    // is gone afterwards.
    bool RemoveFile(const std::wstring& path) const;
    // Writes a transformed copy into installFolder\Quarantine as
    // "<name>.<unique>.quarantine" and reads it back to verify it. The original
    // is left alone: the caller removes it only after this returned true.
    bool QuarantineFile(const std::wstring& path, const std::wstring& installFolder,
                        std::wstring* quarantinePath = nullptr) const;
    // Reads a quarantine file back: its original path and bytes.
    static bool ReadQuarantineFile(const std::wstring& quarantinePath, std::wstring& originalPath,
                                   std::vector<uint8_t>& bytes);

    std::vector<ProcessEntry> ListProcesses() const;
    std::wstring GetProcessPath(uint32_t processId) const;
    bool KillProcess(uint32_t processId) const;
};

}  // namespace veltrane
