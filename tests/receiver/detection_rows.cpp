#include "tests/receiver/detection_rows.h"

#include "outside/dbaccess/db_access.h"

namespace veltrane::testing {

namespace {
constexpr wchar_t kThreatDbPassword[] = L"KWDvirlx4";
}

std::vector<DetectionRow> ReadDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table) {
    std::vector<DetectionRow> rows;
    db::DbAccess db;
    if (!db.OpenDatabase2((programFolder / L"trtexp.sys").wstring(), L"", kThreatDbPassword)) return rows;
    if (!db.ReadDBSet(table, L"MALNAME,MALARCH,MALPATH,AVACTION")) return rows;
    for (; !db.IsEndOfSet(); db.ReadDBMoveNext()) {
        rows.push_back({db.ReadDBSingleRecord(L"MALNAME").value_or(L""), db.ReadDBSingleRecord(L"MALARCH").value_or(L""),
                        db.ReadDBSingleRecord(L"MALPATH").value_or(L""),
                        db.ReadDBSingleRecord(L"AVACTION").value_or(L"")});
    }
    db.ReadDBFlush();
    return rows;
}

bool ClearDetectionRows(const std::filesystem::path& programFolder, const wchar_t* table) {
    db::DbAccess db;
    if (!db.OpenDatabase2((programFolder / L"trtexp.sys").wstring(), L"", kThreatDbPassword)) return false;
    return db.DeleteRecord(table, L"1=1");
}

}  // namespace veltrane::testing
