// Single rows of the configuration table PROGCONFIG ("config.sys"), read and
// rewritten by their ConfigID. The main program, the background process and
// the updater all use these two.
#pragma once

#include "outside/dbaccess/db_access.h"

#include <string>

namespace veltrane::app {

// ConfigData of the row, or an empty text when there is none.
std::wstring GetConfig(db::DbAccess& configDb, const std::wstring& id);

// Rewrites ConfigData of an existing row (a missing row is not created);
// the update's ok flag. Both texts are quoted, so an apostrophe in either is
// stored as it is.
bool SetConfig(db::DbAccess& configDb, const std::wstring& id, const std::wstring& value);

}  // namespace veltrane::app
