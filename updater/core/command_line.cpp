/*
 * Turns the command line into the request fields of RunValues. The named commands are matched
 * first, as whole words and in either letter case; otherwise the text is cut at its slashes and
 * the first number decides how the other fields are read. Ranges are tested on the numbers as
 * read, before any of them is rounded into its field.
 */
#include "updater/core/command_line.h"

#include "suite/text/numeric_text.h"

#include <string>
#include <vector>

namespace veltrane::updater {

using suite::LeadingNumber;
using suite::RoundToInt32;
using suite::TrimBlanks;

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A text with n slashes gives n + 1 pieces, empty ones included, so "0///" still counts as four
// fields. The pieces are views into the text and must not outlive it.
std::vector<std::string_view> SplitAtSlash(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find('/', start);
        fields.push_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return fields;
        start = slash + 1;
    }
}

double FieldNumber(std::string_view field) { return LeadingNumber(TrimBlanks(field)); }

}  // namespace

bool ParseCommandLine(std::string_view commandLine, RunValues& values) {
    const std::string_view text = TrimBlanks(commandLine);
    if (text.empty()) return false;

    const std::string lower = Lower(text);
    if (lower == "--execdb" || lower == "--execupdb" || lower == "--execapp") {
        values.packageTarget = lower == "--execapp" ? kTargetApplication : kTargetDatabase;
        values.textMode = false;
        values.requestType = kRequestFirst;
        values.requestKind = kKindUpdate;
        values.packageSelector = lower == "--execapp" ? 1 : 0;
        return true;
    }

    const auto fields = SplitAtSlash(text);
    if (fields.size() < 4) return false;
    const double type = LeadingNumber(fields[0]);
    if (type < 0 || type > 4) return false;
    values.requestType = RoundToInt32(type);

    switch (values.requestType) {
    case kRequestFirst:
        // The other three fields are not looked at, and requestKind keeps what the caller set, by
        // default a version check.
        return true;
    case kRequestPackage: {
        const double first = FieldNumber(fields[1]);
        const double second = FieldNumber(fields[2]);
        const double selector = FieldNumber(fields[3]);
        if (first < 0 || second < 0 || selector < 0 || selector > 1) return false;
        // An update starts with a first request whose kind is update, so the 2 of the command line
        // is not kept as the request type. The fields first and second only have to be
        // non-negative and are then dropped.
        values.requestType = kRequestFirst;
        values.requestKind = kKindUpdate;
        values.packageSelector = RoundToInt32(selector);
        return true;
    }
    case kRequestFeedback: {
        const double tid = FieldNumber(fields[1]);
        const double stype = FieldNumber(fields[2]);
        if (tid < 1 || tid > 6 || stype < 1 || stype > 7) return false;
        values.feedbackTid = RoundToInt32(tid);
        values.feedbackSType = RoundToInt32(stype);
        return true;
    }
    // Types 1 and 4 pass the range test above and are refused here.
    default:
        return false;
    }
}

}  // namespace veltrane::updater
