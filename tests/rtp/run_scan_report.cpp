/*
 * Turns a scan report into lines and picks out the objects named after known labels.
 * ReportLabelsIn must run first: it gathers the label texts from the language tables, and
 * ReadScanReport matches each line against them. Both sides are wide strings by then, so the
 * comparison is exact and case-sensitive.
 */
#include "tests/rtp/run_scan_report.h"

#include "libs/win32/ansi_text.h"
#include "outside/langstore/language_table.h"
#include "outside/langstore/locale_files.h"

#include <string_view>

namespace veltrane::testing {
namespace {

constexpr std::string_view kNotScannedKeyPrefix = "TEXT_NOT_SCANNED_";
constexpr std::string_view kNotStoredKey = "TEXT_NOT_STORED_DETECTION";
constexpr std::size_t kMaxLanguageFileBytes = 4u << 20;
constexpr std::size_t kMaxReportBytes = 64u << 20;

// The object a report line names after the label, or nothing.
std::optional<std::wstring> ObjectAfterLabel(std::wstring_view line, const std::vector<std::wstring>& labels) {
    const std::size_t start = line.find_first_not_of(L' ');
    if (start == std::wstring_view::npos) return std::nullopt;
    line.remove_prefix(start);
    for (const std::wstring& label : labels) {
        // Needs a blank and at least one character after the label, which also keeps the index in
        // range. With the label "Locked:", "Locked: a" gives "a", but "Locked: " gives nothing.
        if (line.size() > label.size() + 1 && line.substr(0, label.size()) == label && line[label.size()] == L' ')
            return std::wstring(line.substr(label.size() + 1));
    }
    return std::nullopt;
}

}  // namespace

ReportLabels ReportLabelsIn(const std::filesystem::path& installFolder) {
    const std::wstring folder = (installFolder / L"Locales").wstring() + L"\\";
    ReportLabels labels;
    for (const std::wstring& name : langstore::ListLanguageFiles(folder)) {
        const auto bytes = langstore::ReadWholeFile(folder + name, kMaxLanguageFileBytes);
        const auto table = bytes ? langstore::ParseLanguageTable(*bytes) : std::nullopt;
        // A language file that cannot be read or parsed is passed over; the others still supply
        // their labels.
        if (!table) continue;
        for (const auto& [key, text] : table->texts) {
            if (text.empty()) continue;
            if (key.rfind(kNotScannedKeyPrefix, 0) == 0) labels.notScanned.push_back(text);
            if (key == kNotStoredKey) labels.notStored.push_back(text);
        }
    }
    return labels;
}

std::optional<ScanReport> ReadScanReport(const std::filesystem::path& file, const ReportLabels& labels) {
    const auto bytes = langstore::ReadWholeFile(file.wstring(), kMaxReportBytes);
    if (!bytes) return std::nullopt;
    const std::wstring text = win32::FromAnsi(*bytes);
    ScanReport report;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(L'\n', begin);
        // A last line without a newline still counts, while a final newline adds no empty line:
        // "a\r\nb" gives "a" and "b".
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (auto object = ObjectAfterLabel(line, labels.notScanned)) report.notScanned.push_back(std::move(*object));
        // Labels are tried one at a time because ObjectAfterLabel does not tell which one matched,
        // and the entry has to carry it.
        for (const std::wstring& label : labels.notStored)
            if (auto object = ObjectAfterLabel(line, {label})) report.notStored.push_back({label, std::move(*object)});
        // Moved only now, since the label searches above still read the line; the objects they
        // return are copies.
        report.lines.push_back(std::move(line));
        begin = end + 1;
    }
    return report;
}

}  // namespace veltrane::testing
