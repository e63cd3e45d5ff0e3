// What tools/run-scan's driver reads from the "(CM).log" report of a
// context-menu scan: its lines, and the objects the scan could not fully
// read, which the report names after its list of detections.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// The labels the engine puts before an object it could not fully read (the
// texts of the keys "TEXT_NOT_SCANNED_..."), in every language of the
// program folder, so a report in any of them is read.
std::vector<std::wstring> NotScannedLabels(const std::filesystem::path& installFolder);

struct ScanReport {
    std::vector<std::wstring> lines;
    std::vector<std::wstring> notScanned;  // as the report names them
};

// The report's lines (the engine writes it in the ANSI code page) and the
// objects named after one of the labels; nothing when it cannot be read.
std::optional<ScanReport> ReadScanReport(const std::filesystem::path& file, const std::vector<std::wstring>& labels);

}  // namespace veltrane::testing
