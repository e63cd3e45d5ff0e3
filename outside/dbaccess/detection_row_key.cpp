#include "outside/dbaccess/detection_row_key.h"

#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

std::wstring DetectionRowCondition(std::wstring_view storedPath, bool inArchive) {
    // "IS" also takes a row whose flag is empty or missing as a plain file.
    return SqlEquals(L"MALPATH", storedPath) +
           (inArchive ? L" AND CAST(MALARCH AS INTEGER) IS 1" : L" AND CAST(MALARCH AS INTEGER) IS NOT 1");
}

}  // namespace veltrane::db
