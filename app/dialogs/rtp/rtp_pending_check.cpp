#include "app/dialogs/rtp/rtp_pending_check.h"

#include "app/core/threats/threat_actions.h"

#include <utility>
#include <vector>

namespace veltrane::app::rtp {

AchievedAction AchievedActionInLocation(db::DbAccess& db, const std::wstring& scanLocation) {
    // The rows are read and the set closed before any file is looked at.
    std::vector<std::pair<std::wstring, int32_t>> rows;
    if (db.ReadDBSet(L"MALQUEUE", L"MALPATH,AVACTION", L"") && db.ReadDBCount() > 0) {
        db.ReadDBMoveFirst();
        while (!db.IsEndOfSet()) {
            auto path = db.ReadDBSingleRecord(L"MALPATH");
            auto action = db.ReadDBSingleRecord(L"AVACTION");
            if (path && action) rows.emplace_back(*path, ActionCodeValue(*action));
            db.ReadDBMoveNext();
        }
    }
    db.ReadDBFlush();
    bool quarantined = false, removed = false;
    for (const auto& [stored, action] : rows) {
        // A member of an archive is acted on through its archive.
        const std::wstring file = TargetOnDisk(stored).file;
        if (!InScanLocation(file, scanLocation)) continue;
        if (action == kNoAction && CheckFilePresence(file) == FilePresence::Present) return AchievedAction::Pending;
        quarantined = quarantined || action == kQuarantined;
        removed = removed || action == kRemoved;
    }
    if (quarantined) return AchievedAction::Quarantined;
    if (removed) return AchievedAction::Removed;
    return AchievedAction::Unknown;
}

}  // namespace veltrane::app::rtp
