// What tools/run-scan's driver reads from the "(CM).log" report of a
// context-menu scan: its lines, the objects the scan could not fully read
// and the detections it could not add to the threat queue, which the report
// names after its list of detections.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// The labels the engine puts before what it names after the list, in every
// language of the program folder, so a report in any of them is read: before
// an object it could not fully read (the texts of the keys
// "TEXT_NOT_SCANNED_..."), and before a detection whose row the threat
// database refused (the text of "TEXT_NOT_STORED_DETECTION").
struct ReportLabels {
    std::vector<std::wstring> notScanned;
    std::vector<std::wstring> notStored;
};
ReportLabels ReportLabelsIn(const std::filesystem::path& installFolder);

struct ScanReport {
    std::vector<std::wstring> lines;
    std::vector<std::wstring> notScanned;  // as the report names them
    // The detections the threat queue lacks: the label the report names
    // each with, and its "path (threat)".
    struct NotStored {
        std::wstring label, object;
    };
    std::vector<NotStored> notStored;
};

// The report's lines (the engine writes it in the ANSI code page) and what
// is named after one of the labels; nothing when it cannot be read.
std::optional<ScanReport> ReadScanReport(const std::filesystem::path& file, const ReportLabels& labels);

}  // namespace veltrane::testing
