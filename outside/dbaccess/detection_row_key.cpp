#include "outside/dbaccess/detection_row_key.h"

#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

std::wstring DetectionRowCondition(std::wstring_view storedPath, bool inArchive) {
    // "IS" also takes a row whose flag is empty or missing as a plain file.
    return SqlEquals(L"MALPATH", storedPath) +
           (inArchive ? L" AND CAST(MALARCH AS INTEGER) IS 1" : L" AND CAST(MALARCH AS INTEGER) IS NOT 1");
}

std::wstring DetectionRowIdentity(std::wstring_view storedPath, bool inArchive) {
    std::wstring identity(inArchive ? L"1|" : L"0|");
    identity.reserve(identity.size() + storedPath.size());
    for (const wchar_t c : storedPath) identity += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return identity;
}

}  // namespace veltrane::db
