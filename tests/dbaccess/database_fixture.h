// Databases made by a test: the suite's schema and password check, with the
// rows the test needs.
#pragma once

#include "outside/dbaccess/connection.h"

#include <filesystem>
#include <string>

namespace veltrane::testing {

// Creates the file (and its folder) with the tables; fails the test when it cannot.
db::Connection MakeDatabase(const std::filesystem::path& file, const std::wstring& password, const char* tables,
                            db::JournalMode journal = db::JournalMode::Rollback);

// A count of the rows a query selects.
int64_t CountRows(db::Connection& connection, const std::string& sql);

}  // namespace veltrane::testing
