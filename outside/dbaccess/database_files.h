// A database file comes with companions: "-journal" (rollback journal), and
// "-wal" and "-shm" (write-ahead log and its index). Whoever replaces a
// database file must remove them with it: a leftover journal or log would be
// applied to the new file when it is next opened and corrupt it.
#pragma once

#include <filesystem>

namespace veltrane::db {

// Deletes the file and its companions (read-only attributes are no obstacle);
// true when none of them remains.
bool DeleteDatabaseFiles(const std::filesystem::path& file);

}  // namespace veltrane::db
