#include "app/dialogs/rtp/rtp_pending_check.h"

#include "app/core/threats/threat_actions.h"

#include <vector>

namespace veltrane::app::rtp {

AchievedAction AchievedActionInLocation(db::DbAccess& db, const std::wstring& scanLocation,
                                        const ArchiveReaders& readers) {
    // The rows are read and the set closed before any file is looked at.
    struct Row {
        std::wstring stored;
        bool inArchive = false;
        int32_t action = kNoAction;
    };
    std::vector<Row> rows;
    if (db.ReadDBSet(L"MALQUEUE", L"MALARCH,MALPATH,AVACTION", L"") && db.ReadDBCount() > 0) {
        db.ReadDBMoveFirst();
        while (!db.IsEndOfSet()) {
            auto archive = db.ReadDBSingleRecord(L"MALARCH");
            auto path = db.ReadDBSingleRecord(L"MALPATH");
            auto action = db.ReadDBSingleRecord(L"AVACTION");
            if (path && action)
                rows.push_back({*path, StoredInArchive(archive.value_or(L"")), ActionCodeValue(*action)});
            db.ReadDBMoveNext();
        }
    }
    db.ReadDBFlush();
    bool quarantined = false, removed = false;
    for (const auto& [stored, inArchive, action] : rows) {
        // A member of an archive is acted on through its archive; the text
        // places it even when its archive is gone.
        if (!InScanLocation(TargetOfObject(stored, inArchive).file, scanLocation)) continue;
        if (action == kNoAction && TargetOnDisk(stored, inArchive, readers).presence == FilePresence::Present)
            return AchievedAction::Pending;
        quarantined = quarantined || action == kQuarantined;
        removed = removed || action == kRemoved;
    }
    if (quarantined) return AchievedAction::Quarantined;
    if (removed) return AchievedAction::Removed;
    return AchievedAction::Unknown;
}

}  // namespace veltrane::app::rtp
