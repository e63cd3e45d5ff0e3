// Writes detection rows into a threat database the way every engine does,
// as one of several processes at once:
//   dbaccess_queue_writer <database> <writer tag> <row count> <start event name>
// Each row replaces the rows of its path (a delete and an insert in one
// transaction). Half the paths are the writer's own, half are shared with
// the other writers. The exit code is the number of writes that failed.
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"

#include <windows.h>

#include <string>

using namespace veltrane::db;

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 1000;
    const std::wstring database = argv[1], tag = argv[2];
    const int count = _wtoi(argv[3]);
    if (HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, argv[4])) {
        WaitForSingleObject(start, 30000);
        CloseHandle(start);
    }
    DbAccess access;
    if (!access.OpenDatabase2(database, L"", schema::kThreatPassword)) return 1001;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring path = (i % 2 == 0) ? L"C:\\own\\" + tag + L"\\it's file " + std::to_wstring(i) + L".exe"
                                               : L"C:\\shared\\file " + std::to_wstring(i) + L".exe";
        auto transaction = access.BeginTransaction();
        const bool written = transaction && access.DeleteRecord(L"MALQUEUE", SqlEquals(L"MALPATH", path)) &&
                             access.AddRecord(L"MALQUEUE", L"MALNAME,MALARCH,MALPATH,AVACTION",
                                              SqlValueList({L"Writer." + tag, L"0", path, L"0"})) &&
                             transaction->Commit();
        if (!written) ++failures;
    }
    return failures;
}
