/*
 * Deletes a database and its companions one by one and goes on after a failure, so one stuck file
 * does not keep the others.
 */
#include "outside/dbaccess/database_files.h"

namespace veltrane::db {

bool DeleteDatabaseFiles(const std::filesystem::path& file) {
    bool allGone = true;
    for (const wchar_t* suffix : {L"", L"-journal", L"-wal", L"-shm"}) {
        std::filesystem::path part = file;
        part += suffix;
        std::error_code error;
        if (!std::filesystem::exists(part, error)) {
            if (error) allGone = false;
            continue;
        }
        // Windows refuses to delete a read-only file. Only the outcome of the removal below
        // counts.
        std::filesystem::permissions(part, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                     error);
        if (!std::filesystem::remove(part, error) || error) allGone = false;
    }
    return allGone;
}

}  // namespace veltrane::db
