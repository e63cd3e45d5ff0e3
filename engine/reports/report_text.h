#pragma once

#include "suite/classification/malware_type_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrane::engine {

// A local date and time as the report's clock gives it.
struct ReportMoment {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

enum class EngineReportKind { Realtime, Explorer };

// The fixed first words of every report (not a language text).
inline constexpr std::wstring_view kReportBanner = L"Veltrane(Malware Security Suite)";

// "YYYYMMDD-HHNNSS".
std::wstring ReportStamp(const ReportMoment& moment);

// Stamp & "(RTP).log" or stamp & "(CM).log". A later attempt n (2, 3, ...)
// inserts "-n" after the stamp, so a second report made in the same second
// gets its own file and the main program still lists it.
std::wstring EngineReportFileName(EngineReportKind kind, const ReportMoment& moment, int attempt);

// The engine's action mode as the reports name it.
enum class ReportActionMode : std::int32_t { None = 0, Removed = 1, Quarantined = 2 };

// The detections of one single-path scan, one block per detection.
class DetectionList {
public:
    void AppendDetectionBlock(const classification::TextLookup& text, const classification::MalwareTypeTable& types,
                              std::wstring_view threatName, std::wstring_view path, ReportActionMode actionMode);
    // The detection's row was never written: a block of it that says it
    // waits in the action queue says instead that it was not added.
    void MarkNotQueued(const classification::TextLookup& text, std::wstring_view threatName, std::wstring_view path);
    // One object whose content could not be scanned, with the label that
    // says why (a language key).
    void AppendNotScannedLine(const classification::TextLookup& text, std::wstring_view labelKey,
                              std::wstring_view objectText);
    std::wstring Text() const;
    const std::wstring& NotScannedText() const { return notScanned_; }
    void Clear() {
        blocks_.clear();
        blocksByPath_.clear();
        notScanned_.clear();
    }

private:
    struct Block {
        std::wstring threatName, path;
        ReportActionMode actionMode = ReportActionMode::None;
        std::wstring lines;       // up to the action line
        std::wstring actionLine;  // with its line end
    };
    std::vector<Block> blocks_;
    // The blocks of each path: a scan's end marks thousands of them.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view path) const { return std::hash<std::wstring_view>{}(path); }
    };
    std::unordered_map<std::wstring, std::vector<size_t>, PathHash, std::equal_to<>> blocksByPath_;
    std::wstring notScanned_;
};

// The whole text of a real-time report. dateText is the moment in the
// system's general date format.
std::wstring BuildRealtimeReport(const classification::TextLookup& text, const classification::MalwareTypeTable& types,
                                 std::wstring_view threatName, std::wstring_view path, std::wstring_view actionText,
                                 std::wstring_view dateText);

// A detection as a real-time report names it: the threat, the path as shown
// and the action text under them (one line or more).
struct RealtimeDetection {
    std::wstring threatName;
    std::wstring path;
    std::wstring actionText;
};

// One report of real time's end and the number of detections it names.
struct RealtimeEndReport {
    std::wstring text;
    std::size_t detections = 0;
};

// The reports written when real time ends, naming the detections whose rows
// were never written: the banner, a line with their number, one block per
// detection as a real-time report gives one (its lines 5 to 9) and the date.
// As few reports as keep each text within maxUnits UTF-16 units, one when
// they fit; a detection's block is never split. None for no detection.
std::vector<RealtimeEndReport> BuildRealtimeEndReports(const classification::TextLookup& text,
                                                       const classification::MalwareTypeTable& types,
                                                       const std::vector<RealtimeDetection>& detections,
                                                       std::wstring_view dateText, std::size_t maxUnits);

// The whole text of an Explorer-scan report.
std::wstring BuildExplorerReport(const classification::TextLookup& text, const DetectionList& detections,
                                 std::wstring_view dateText);

}  // namespace veltrane::engine
