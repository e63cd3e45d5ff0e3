/*
 * Creates password-protected databases for tests and counts rows in them, turning failures into an
 * exception or a count of -1.
 */
#include "tests/dbaccess/database_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace veltrane::testing {

db::Connection MakeDatabase(const std::filesystem::path& file, const std::wstring& password, const char* tables,
                            db::JournalMode journal) {
    std::filesystem::create_directories(file.parent_path());
    auto connection = db::Connection::Create(file, password, journal);
    // Throws because the fatal gtest assertions cannot be used in a function that returns a value.
    if (!connection || !connection->ExecuteScript(tables))
        throw std::runtime_error("cannot create the test database");
    return std::move(*connection);
}

int64_t CountRows(db::Connection& connection, const std::string& sql) {
    auto set = connection.Select(sql);
    // No real count is negative, so -1 fails a comparison with an expected count.
    if (!set || set->RecordCount() != 1) return -1;
    const auto& value = set->rows()[0][0];
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : -1;
}

}  // namespace veltrane::testing
