// The rules of one entry of the threat list, apart from any window: what its
// tag says, which file an action works on, and the entry's block of the scan
// report. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app {

using ThreatTextLookup = std::function<std::wstring(const std::wstring& key)>;

// Tags: "0" & stored path pending, "2" & stored path pending and marked by
// the user, "X" removed, "Y" otherwise handled. A row filed as an archive
// member has kTagMemberMark between the digit and its path: "^" is legal in
// names, so the path alone cannot say, and "|" is refused in names, so it
// never begins a stored path.
inline constexpr wchar_t kTagRemoved[] = L"X";
inline constexpr wchar_t kTagHandled[] = L"Y";
inline constexpr wchar_t kTagMemberMark = L'|';

// Action codes of AVACTION and of the report's action line.
enum ThreatActionCode : int32_t { kNoAction = 0, kRemoved = 1, kQuarantined = 2 };

// A tag of two or more characters is pending.
bool IsPendingTag(const std::wstring& tag);
// The numeric value of the tag's first character (2 = marked).
int32_t TagMark(const std::wstring& tag);
// The stored path: the tag after its digit (and member mark).
std::wstring TagStoredPath(const std::wstring& tag);
// Whether a pending tag's row names an archive member.
bool TagInArchive(const std::wstring& tag);
std::wstring PendingTag(const std::wstring& storedPath, bool marked = false, bool inArchive = false);
// A row's archive flag (MALARCH): "1" for an archive member, anything else a
// plain file.
bool StoredInArchive(const std::wstring& archiveColumn);
// The action code of a handled tag: 1 for "X", 2 for "Y", 0 otherwise.
int32_t HandledTagCode(const std::wstring& tag);

// Where a stored text places its file, as far as the text and its row's
// archive flag go: a plain file is the whole text, a member's archive the
// text up to its last "^^^", trimmed. Member names may hold "^^^": an action
// finds a member's archive on the disk instead (TargetOnDisk, only an
// archive that holds the member), and this only places the detection, for
// example in a scanned location; it never names a file to act on.
struct ActionTarget {
    std::wstring file;
    int32_t inArchive = 0;
};
ActionTarget TargetOfObject(const std::wstring& objectText, bool inArchive);

// The object column's text: a member's every "^^^" shown as " | "; a plain
// file as the path it is.
std::wstring ObjectDisplayText(const std::wstring& resolved, bool inArchive);

// The numeric value of a stored action code ("0", "1", "2", " 2" ...).
int32_t ActionCodeValue(const std::wstring& stored);

// Whether the clean-up pass works on the queue: on the queue screen reached
// from the main page (PrevFrame 10, ActiveFrame 21), or on the main page's
// first two tabs (ActiveFrame 10, ActiveSubFrame 0 or 1).
bool CleanUpWorksOnQueue(int32_t prevFrame, int32_t activeFrame, int32_t activeSubFrame);

// Blanks at both ends removed.
std::wstring TrimThreatText(const std::wstring& text);

struct ThreatBlockFields {
    std::wstring object;  // sub-item 3
    std::wstring name;    // the item text
    std::wstring type;    // sub-item 1
    std::wstring risk;    // sub-item 2
};

// The four labelled lines of an entry, each with the given indent and CR LF.
std::wstring ThreatBlockLines(const ThreatBlockFields& fields, const std::wstring& indent,
                              const ThreatTextLookup& text);
// The action line ("TEXT_ACTION2", a blank, the action's text, CR LF).
std::wstring ThreatActionLine(int32_t code, const std::wstring& indent, const ThreatTextLookup& text);

}  // namespace veltrane::app
