// The updater's version rows of PROGCONFIG, written with the shared row
// writer (suite/config/config_entries.h).
#pragma once

#include "outside/dbaccess/db_access.h"

#include <cstdint>
#include <string>

namespace veltrane::updater {

// The row's leading number; 0 when the row is missing or holds no number.
int32_t GetConfigNumber(db::DbAccess& config, const std::wstring& id);

// LAST_UPDATE = now, and, unless that would lower the recorded version,
// DATABASE_VERSION and DATABASE_VERSTR. Returns the version now on record.
int32_t RecordDatabaseVersion(db::DbAccess& config, int32_t version, const std::string& versionText);

}  // namespace veltrane::updater
