#include "engine/reports/report_text.h"

#include "suite/text/list_text.h"

namespace veltrane::engine {
namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";
constexpr std::wstring_view kIndent = L"        ";
// A detection block's lines but its path and threat name, with room for
// their labels in any language.
constexpr size_t kBlockChars = 512;

void AppendTwoDigits(std::wstring& out, unsigned value) {
    out.push_back(wchar_t(L'0' + (value / 10) % 10));
    out.push_back(wchar_t(L'0' + value % 10));
}

// Appends one line and its CR LF, to a text of its own or to one given.
class ReportLines {
public:
    ReportLines() : text_(owned_) {}
    explicit ReportLines(std::wstring& into) : text_(into) {}
    ReportLines(const ReportLines&) = delete;
    ReportLines& operator=(const ReportLines&) = delete;
    ReportLines& Reserve(size_t chars) {
        text_.reserve(text_.size() + chars);
        return *this;
    }
    ReportLines& Line(std::wstring_view a = {}, std::wstring_view b = {}, std::wstring_view c = {}) {
        text_.append(a).append(b).append(c).append(kLineEnd);
        return *this;
    }
    // "label text" & " " & value.
    ReportLines& Labelled(std::wstring_view indent, const std::wstring& label, std::wstring_view value) {
        text_.append(indent).append(label).append(L" ").append(value).append(kLineEnd);
        return *this;
    }
    std::wstring Take() { return std::move(text_); }

private:
    std::wstring owned_;
    std::wstring& text_;
};

std::wstring_view ActionKey(ReportActionMode mode) {
    switch (mode) {
        case ReportActionMode::Removed: return L"REALTIME_ACTION_TAKEN_REMOVED";
        case ReportActionMode::Quarantined: return L"REALTIME_ACTION_TAKEN_QUA";
        case ReportActionMode::None: break;
    }
    return L"REALTIME_ACTION_TO_BE_TAKEN";
}

// The banner, then the line that says what the report is about.
std::wstring RealtimeReportHead(const classification::TextLookup& text, std::wstring_view heading) {
    return ReportLines().Line(kReportBanner, L" - ", text(L"TEXT_RTP_LOC")).Line().Line(heading).Line().Take();
}

// One detection's lines and the empty line after them.
std::wstring RealtimeDetectionBlock(const classification::TextLookup& text,
                                   const classification::MalwareTypeTable& types, std::wstring_view threatName,
                                   std::wstring_view path, std::wstring_view actionText) {
    std::wstring risk;
    const std::wstring type = types.GetMalwareTypeAndRisk(threatName, risk);
    return ReportLines()
        .Labelled({}, text(L"TEXT_TACTION_INFECTED_OBJECT"), path)
        .Labelled({}, text(L"TEXT_TACTION_INFECTION"), threatName)
        .Labelled({}, text(L"TEXT_TACTION_INFECTION_TYPE"), type)
        .Labelled({}, text(L"TEXT_TACTION_RISK_LEVEL"), risk)
        .Line(actionText)
        .Line()
        .Take();
}

std::wstring RealtimeReportTail(const classification::TextLookup& text, std::wstring_view dateText) {
    return ReportLines().Labelled({}, text(L"TEXT_RTP_T_AND_D"), dateText).Line().Line(L"---").Take();
}

// The heading of the report of real time's end; its "/RPL1/" takes the
// number of detections the report names.
constexpr wchar_t kEndHeadingKey[] = L"TEXT_RTP_END_NOT_STORED";

}  // namespace

std::wstring ReportStamp(const ReportMoment& moment) {
    std::wstring stamp;
    AppendTwoDigits(stamp, moment.year / 100u);
    AppendTwoDigits(stamp, moment.year % 100u);
    AppendTwoDigits(stamp, moment.month);
    AppendTwoDigits(stamp, moment.day);
    stamp.push_back(L'-');
    AppendTwoDigits(stamp, moment.hour);
    AppendTwoDigits(stamp, moment.minute);
    AppendTwoDigits(stamp, moment.second);
    return stamp;
}

std::wstring EngineReportFileName(EngineReportKind kind, const ReportMoment& moment, int attempt) {
    std::wstring name = ReportStamp(moment);
    if (attempt > 1) {
        name += L"-" + std::to_wstring(attempt);
    }
    name += kind == EngineReportKind::Realtime ? L"(RTP).log" : L"(CM).log";
    return name;
}

void DetectionList::AppendDetectionBlock(const classification::TextLookup& text,
                                         const classification::MalwareTypeTable& types, std::wstring_view threatName,
                                         std::wstring_view path, ReportActionMode actionMode) {
    std::wstring risk;
    const std::wstring type = types.GetMalwareTypeAndRisk(threatName, risk);
    // Sized once: thousands of blocks grown step by step would leave the
    // heap strewn with the pieces they outgrew, and every later allocation
    // of the scan's end has to search past them.
    ReportLines lines;
    lines.Reserve(kBlockChars + path.size() + threatName.size())
        .Line()
        .Labelled(kIndent, text(L"TEXT_TACTION_INFECTED_OBJECT"), path)
        .Labelled(kIndent, text(L"TEXT_TACTION_INFECTION"), threatName)
        .Labelled(kIndent, text(L"TEXT_TACTION_INFECTION_TYPE"), type)
        .Labelled(kIndent, text(L"TEXT_TACTION_RISK_LEVEL"), risk);
    blocksByPath_[std::wstring(path)].push_back(blocks_.size());
    blocks_.push_back({std::wstring(threatName), std::wstring(path), actionMode, lines.Take(),
                       ReportLines().Line(text(ActionKey(actionMode))).Take()});
}

void DetectionList::MarkNotQueued(const classification::TextLookup& text, std::wstring_view threatName,
                                  std::wstring_view path) {
    const auto blocks = blocksByPath_.find(path);
    if (blocks == blocksByPath_.end()) return;
    // A file removed or quarantined says so truly, with a row or without.
    for (const size_t index : blocks->second) {
        Block& block = blocks_[index];
        if (block.actionMode != ReportActionMode::None || block.threatName != threatName) continue;
        block.actionLine.clear();
        ReportLines(block.actionLine).Line(text(L"REALTIME_ACTION_NOT_QUEUED"));
    }
}

std::wstring DetectionList::Text() const {
    std::wstring text;
    for (const Block& block : blocks_) text.append(block.lines).append(block.actionLine);
    return text;
}

void DetectionList::AppendNotScannedLine(const classification::TextLookup& text, std::wstring_view labelKey,
                                         std::wstring_view objectText) {
    ReportLines(notScanned_).Labelled(kIndent, text(labelKey), objectText);
}

std::wstring BuildRealtimeReport(const classification::TextLookup& text, const classification::MalwareTypeTable& types,
                                 std::wstring_view threatName, std::wstring_view path, std::wstring_view actionText,
                                 std::wstring_view dateText) {
    return RealtimeReportHead(text, text(L"TEXT_NEW_T_DETECTED")) +
           RealtimeDetectionBlock(text, types, threatName, path, actionText) + RealtimeReportTail(text, dateText);
}

std::vector<RealtimeEndReport> BuildRealtimeEndReports(const classification::TextLookup& text,
                                                       const classification::MalwareTypeTable& types,
                                                       const std::vector<RealtimeDetection>& detections,
                                                       std::wstring_view dateText, std::size_t maxUnits) {
    const std::wstring heading = text(kEndHeadingKey);
    const auto head = [&](std::size_t count) {
        return RealtimeReportHead(text, app::ReplacePlaceholder(heading, std::to_wstring(count)));
    };
    const std::wstring tail = RealtimeReportTail(text, dateText);
    std::vector<RealtimeEndReport> reports;
    std::wstring blocks;
    std::size_t count = 0;
    const auto finish = [&] {
        reports.push_back({head(count) + blocks + tail, count});
        blocks.clear();
        count = 0;
    };
    for (const RealtimeDetection& detection : detections) {
        const std::wstring block =
            RealtimeDetectionBlock(text, types, detection.threatName, detection.path, detection.actionText);
        if (count > 0 && head(count + 1).size() + blocks.size() + block.size() + tail.size() > maxUnits) finish();
        blocks += block;
        ++count;
    }
    if (count > 0) finish();
    return reports;
}

std::wstring BuildExplorerReport(const classification::TextLookup& text, const DetectionList& detections,
                                 std::wstring_view dateText) {
    // The list begins with its own empty line; a list too short to hold a
    // block means no detection.
    const std::wstring list = detections.Text();
    const std::wstring body = list.size() >= 3 ? list : text(L"TEXT_REPORT_NO_THREATS");
    ReportLines lines;
    lines.Line(kReportBanner, L" - ", text(L"TEXT_CUSTOM_LOC"))
        .Line()
        .Labelled({}, text(L"TEXT_RTP_T_AND_D"), dateText)
        .Line()
        .Line(text(L"TEXT_REPORT_LIST"))
        .Line()
        .Line(body)
        .Line();
    // Objects the scan could not read are named, so a report without threats
    // never passes them as clean.
    if (!detections.NotScannedText().empty()) lines.Line().Line(detections.NotScannedText());
    lines.Line().Line(L"---");
    return lines.Take();
}

}  // namespace veltrane::engine
