/*
 * Reads and writes the version rows of PROGCONFIG. RecordDatabaseVersion asks GetConfigNumber for
 * the version on record before it writes, so that an older update text cannot lower it.
 */
#include "updater/program/config_entries.h"

#include "libs/win32/ansi_text.h"

#include "suite/config/config_entries.h"
#include "suite/text/date_value.h"
#include "outside/dbaccess/sql_text.h"
#include "suite/text/numeric_text.h"
#include "updater/program/run_environment.h"

#include <windows.h>

namespace veltrane::updater {

using suite::LeadingWholeNumber;

int32_t GetConfigNumber(db::DbAccess& config, const std::wstring& id) {
    const auto value = config.ReadRecordInDirect(L"PROGCONFIG", L"ConfigData", db::SqlEquals(L"ConfigID", id),
                                                 L"ConfigData");
    return value ? LeadingWholeNumber(db::ToUtf8(*value)) : 0;
}

int32_t RecordDatabaseVersion(db::DbAccess& config, int32_t version, const std::string& versionText) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const app::CivilTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    app::SetConfig(config, L"LAST_UPDATE", app::FormatDateText(time));
    const int32_t recorded = GetConfigNumber(config, L"DATABASE_VERSION");
    // With 12 on record, a 10 changes only LAST_UPDATE and 12 is returned. An equal version passes
    // and rewrites both rows, which refreshes the version text. A missing row reads as 0, so a
    // first version is written.
    if (version < recorded) return recorded;
    app::SetConfig(config, L"DATABASE_VERSION", std::to_wstring(version));
    app::SetConfig(config, L"DATABASE_VERSTR", win32::FromAnsi(versionText));
    return version;
}

}  // namespace veltrane::updater
