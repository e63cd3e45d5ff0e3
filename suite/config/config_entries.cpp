/*
 * Reads and rewrites single PROGCONFIG rows through the caller's open database object.
 */
#include "suite/config/config_entries.h"

#include "outside/dbaccess/sql_text.h"

namespace veltrane::app {

std::wstring GetConfig(db::DbAccess& configDb, const std::wstring& id) {
    std::wstring value;
    // The chain stops at the first step that fails, so a failed read and a missing row both return
    // empty text.
    if (configDb.ReadDBSet(L"PROGCONFIG", L"ConfigID,ConfigData") && configDb.ReadDBMoveFirst() &&
        configDb.ReadDBFindRecord(db::SqlEquals(L"ConfigID", id)))
        value = configDb.ReadDBSingleRecord(L"ConfigData").value_or(L"");
    configDb.ReadDBFlush();
    return value;
}

bool SetConfig(db::DbAccess& configDb, const std::wstring& id, const std::wstring& value) {
    return configDb.UpdateRecord(L"PROGCONFIG", db::SqlEquals(L"ConfigData", value), db::SqlEquals(L"ConfigID", id));
}

}  // namespace veltrane::app
