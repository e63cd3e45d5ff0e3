/*
 * Encodes a threat row's state in one short string and reads it back, and derives from the same
 * row the file it concerns and its report text. PendingTag writes a mark digit, an optional member
 * mark and the path; the tag readers rely on exactly that layout. Nothing here keeps state: report
 * labels come through the caller's lookup, and stored numbers are parsed leniently from text.
 */
#include "app/core/threats/threat_entry.h"

#include "app/core/shared/age_text.h"
#include "suite/text/numeric_text.h"

namespace veltrane::app {

bool IsPendingTag(const std::wstring& tag) { return tag.size() >= 2; }

// A handled tag and an unmarked pending one both give 0, so IsPendingTag has to tell them apart.
int32_t TagMark(const std::wstring& tag) {
    return !tag.empty() && tag[0] >= L'0' && tag[0] <= L'9' ? tag[0] - L'0' : 0;
}

bool TagInArchive(const std::wstring& tag) { return tag.size() >= 2 && tag[1] == kTagMemberMark; }

std::wstring TagStoredPath(const std::wstring& tag) {
    if (tag.size() < 2) return std::wstring();
    return tag.substr(TagInArchive(tag) ? 2 : 1);
}

// Marked member "C:\a.zip" becomes "2|C:\a.zip", and TagStoredPath then skips two characters. An
// empty path for a plain file leaves one digit, which no longer counts as pending.
std::wstring PendingTag(const std::wstring& storedPath, bool marked, bool inArchive) {
    std::wstring tag = marked ? L"2" : L"0";
    if (inArchive) tag += kTagMemberMark;
    return tag + storedPath;
}

bool StoredInArchive(const std::wstring& archiveColumn) { return suite::LeadingNumber(archiveColumn) == 1; }

int32_t HandledTagCode(const std::wstring& tag) {
    if (tag == kTagRemoved) return kRemoved;
    if (tag == kTagHandled) return kQuarantined;
    return kNoAction;
}

bool CleanUpWorksOnQueue(int32_t prevFrame, int32_t activeFrame, int32_t activeSubFrame) {
    return (prevFrame == 10 && activeFrame == 21) || (activeFrame == 10 && (activeSubFrame == 0 || activeSubFrame == 1));
}

std::wstring TrimThreatText(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

ActionTarget TargetOfObject(const std::wstring& objectText, bool inArchive) {
    if (!inArchive) return {TrimThreatText(objectText), 0};
    const size_t member = objectText.rfind(L"^^^");
    // Searching from the right keeps earlier separators: "a.zip^^^b^^^c" gives "a.zip^^^b". A
    // separator at position 0 would leave no file name, so the whole text is kept.
    if (member != std::wstring::npos && member >= 1) return {TrimThreatText(objectText.substr(0, member)), 1};
    return {TrimThreatText(objectText), 1};
}

std::wstring ObjectDisplayText(const std::wstring& resolved, bool inArchive) {
    std::wstring text = resolved;
    if (!inArchive) return text;
    for (size_t at = text.find(L"^^^"); at != std::wstring::npos; at = text.find(L"^^^", at + 3))
        text.replace(at, 3, L" | ");
    return text;
}

int32_t ActionCodeValue(const std::wstring& stored) {
    const int64_t value = suite::LeadingNumber(stored);
    // Checked before narrowing: 4294967297 would otherwise wrap to 1 and read as kRemoved.
    return value > INT32_MAX || value < INT32_MIN ? kNoAction : static_cast<int32_t>(value);
}

std::wstring ThreatBlockLines(const ThreatBlockFields& fields, const std::wstring& indent,
                              const ThreatTextLookup& text) {
    auto line = [&](const wchar_t* key, const std::wstring& value) {
        return indent + text(key) + L" " + value + L"\r\n";
    };
    return line(L"TEXT_TACTION_INFECTED_OBJECT", fields.object) + line(L"TEXT_TACTION_INFECTION", fields.name) +
           line(L"TEXT_TACTION_INFECTION_TYPE", fields.type) + line(L"TEXT_TACTION_RISK_LEVEL", fields.risk);
}

std::wstring ThreatActionLine(int32_t code, const std::wstring& indent, const ThreatTextLookup& text) {
    return indent + text(L"TEXT_ACTION2") + L" " + ReportActionText(code, text) + L"\r\n";
}

}  // namespace veltrane::app
