#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::testing {

struct DetectionRow {
    std::wstring name;
    std::wstring archive;  // "1" for a member inside an archive
    std::wstring path;
    std::wstring action;   // "0" none, "1" removed, "2" quarantined
};

// The rows of MALQUEUE or AVSCAN of the program folder's "trtexp.sys".
std::vector<DetectionRow> ReadDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table);
bool ClearDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table);

}  // namespace veltrane::testing
