// Finding a row of a record set by a criterion such as ConfigID='LAST_SCAN'.
// The criterion is an SQL condition over the set's own columns; SQLite itself
// judges it against each row, so it means what it would mean in a WHERE
// clause, and text compares without regard to ASCII case, as the suite's
// tables do.
#pragma once

#include "outside/dbaccess/connection.h"
#include "outside/dbaccess/recordset.h"

#include <string_view>

namespace veltrane::db {

// From the current row forward: moves to the first row that satisfies the
// criterion and returns true, or leaves the set at its end and returns false
// (also for a criterion that does not compile).
bool FindForward(Connection& connection, Recordset& set, std::string_view criterion);

}  // namespace veltrane::db
