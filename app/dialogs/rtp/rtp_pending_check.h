// What the engine achieved for the detections of the scanned location, told
// by the threat queue (MALQUEUE): a row still pending (action "0") whose file
// lies in the location and is still there, else a quarantined row ("2"),
// else a removed one ("1"). The settings alone cannot tell: a file held open
// without delete sharing is neither removed nor quarantined and stays
// pending, and with both switches on the engine quarantines.
#pragma once

#include "app/dialogs/rtp/rtp_rules.h"
#include "outside/dbaccess/db_access.h"
#include "outside/fileactions/archive_members.h"

#include <string>

namespace veltrane::app::rtp {

// db holds "trtexp.sys"; readers tell whether a member's archive still holds
// it. A queue that cannot be read, or holds no row of the location, answers
// Unknown (the settings' text is shown).
[[nodiscard]] AchievedAction AchievedActionInLocation(db::DbAccess& db, const std::wstring& scanLocation,
                                                      const ArchiveReaders& readers);

}  // namespace veltrane::app::rtp
