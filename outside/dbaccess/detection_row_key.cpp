#include "outside/dbaccess/detection_row_key.h"

#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

namespace {

constexpr std::wstring_view kMemberSeparator = L"^^^";

// The case-sensitive end of a stored path: a member's own name; nothing for
// a plain file.
std::wstring_view CaseKeptTail(std::wstring_view storedPath, bool inArchive) {
    if (!inArchive) return {};
    const size_t member = MemberNameStart(storedPath);
    return member == std::wstring_view::npos ? std::wstring_view() : storedPath.substr(member);
}

}  // namespace

size_t MemberNameStart(std::wstring_view storedPath) {
    // The first separator: a member's name may hold one of its own, and is
    // then never folded into another member's row.
    const size_t separator = storedPath.find(kMemberSeparator, 3);
    if (separator == std::wstring_view::npos || separator + kMemberSeparator.size() >= storedPath.size())
        return std::wstring_view::npos;
    return separator + kMemberSeparator.size();
}

std::wstring DetectionRowCondition(std::wstring_view storedPath, bool inArchive) {
    std::wstring condition = SqlEquals(L"MALPATH", storedPath);
    // MALPATH's own comparison folds case; the member's name is compared
    // again as it is. Both sides count characters as the database does.
    const std::wstring_view tail = CaseKeptTail(storedPath, inArchive);
    if (!tail.empty()) {
        const std::wstring quoted = SqlQuote(tail);
        condition += L" AND substr(MALPATH, -length(" + quoted + L"))=" + quoted + L" COLLATE BINARY";
    }
    // "IS" also takes a row whose flag is empty or missing as a plain file.
    return condition +
           (inArchive ? L" AND CAST(MALARCH AS INTEGER) IS 1" : L" AND CAST(MALARCH AS INTEGER) IS NOT 1");
}

std::wstring DetectionRowIdentity(std::wstring_view storedPath, bool inArchive) {
    const std::wstring_view tail = CaseKeptTail(storedPath, inArchive);
    const std::wstring_view folded = storedPath.substr(0, storedPath.size() - tail.size());
    std::wstring identity(inArchive ? L"1|" : L"0|");
    identity.reserve(identity.size() + storedPath.size());
    for (const wchar_t c : folded) identity += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    identity += tail;
    return identity;
}

}  // namespace veltrane::db
