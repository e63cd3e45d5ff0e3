// ModScan, the threat part: fills the list from the detection tables of
// "trtexp.sys" (MALQUEUE, the threat queue; AVSCAN, the results of a scan from
// the main window), quarantines or removes detected files, leaves entries for
// later in the queue, marks entries whose file has gone, and collects the
// threat section of the scan report.
//
// An action that did not happen is never recorded as done: a file is filed
// as removed or quarantined only when it is gone from its place (and, for
// quarantine, its verified copy exists); otherwise the entry stays pending
// (in the queue) and the report says that no action was taken.
#pragma once

#include "suite/classification/malware_type_table.h"
#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_entry.h"
#include "outside/dbaccess/db_access.h"
#include "outside/fileactions/file_actions.h"
#include "outside/fileactions/file_presence.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrane::app {

enum class ThreatSource : int32_t { Queue = 0, ScanResults = 1 };

// The file an action on a stored detection works on, found on the disk
// (LocateStoredObject): a plain file exactly as its text names it, a
// member's archive only when it holds the member. Nothing else is ever taken
// in its place.
StoredObject TargetOnDisk(const std::wstring& storedPath, bool inArchive, const ArchiveReaders& readers);

class ThreatActions {
public:
    // db holds "trtexp.sys"; types gives the type and risk columns; text the
    // language texts. All are borrowed and must outlive this object.
    ThreatActions(db::DbAccess& db, std::wstring programFolder, ThreatTextLookup text,
                  const classification::MalwareTypeTable& types);

    // Lets window messages run between rows (the program's pump by default).
    void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Writes the scan report after actions on scan results (ModReports.WriteScanReport(1)).
    void SetReportWriter(std::function<void()> writer) { writeReport_ = std::move(writer); }

    // ModScan.FillThreatList: source Queue lists MALQUEUE rows with action "0",
    // ScanResults every AVSCAN row.
    void FillThreatList(ListViewControl& list, ThreatSource source);
    // How many entries FillThreatList(list, ScanResults) would list now;
    // nothing when the table cannot be read.
    std::optional<int32_t> ListedScanResults();

    // What one pass achieved on the entries it was asked to act on (pending
    // entries, all or the marked ones, unless left for later): how many were
    // quarantined or removed, and how many stayed where they were.
    // saved: the rows were written as the pass left them; false when the
    // database refused, the rows then stay as they were before the pass.
    struct ActionCounts {
        int32_t acted = 0;
        int32_t failed = 0;
        bool saved = true;
    };
    // ModScan.TakeActionOnThreats: works through every entry and empties the
    // list. queue: the entries came from MALQUEUE (else AVSCAN). The rows are
    // written in one transaction after the files were acted on: results go
    // to the queue as a scan's start moves them. Leaving results for later
    // acts on no file; when the database refuses the move, the list and the
    // rows stay as they were and no report is written.
    [[nodiscard]] ActionCounts TakeActionOnThreats(ListViewControl& list, bool leaveForLater, bool all, bool remove,
                                                   bool queue);

    // ModScan.ApplySelectedAction on the 1-based item. Done: the file was
    // quarantined or removed and its rows record it; the entry then shows
    // handled (tag and icon 1). NotSaved: the file was dealt with, but the
    // database refused the rows (the entry shows handled, the rows stay
    // pending until a clean-up pass finds the file gone). NotTaken: the
    // entry and the rows stay as they were.
    enum class SelectedAction { NotTaken, Done, NotSaved };
    [[nodiscard]] SelectedAction ApplySelectedAction(ListViewControl& list, int32_t index, bool dropFromQueue,
                                                     bool remove);

    // ModScan.MarkThreatsHandled and MarkThreatHandled: an entry whose file
    // has gone turns handled ("X", icon 1) once its queue row is deleted
    // (queue) or its AVSCAN row got action "1"; a refused write leaves the
    // entry pending for the next pass. True for an entry that changed.
    void MarkThreatsHandled(ListViewControl& list, bool queue);
    bool MarkThreatHandled(ListViewControl& list, int32_t index, bool queue);

    // The file actions: true only when the file is gone from its place.
    bool QuarantineFile(const std::wstring& path);
    bool RemoveFile(const std::wstring& path);

    // ModScan.AddToActionQueue: one queue row. Rows already queued for the
    // path stay (they may carry another name); an identical row is not added
    // twice. Inside a transaction the caller holds, the row is part of it.
    bool AddToActionQueue(const std::wstring& name, int32_t inArchive, const std::wstring& path, int32_t action);

    // Before a scan from the main window: the results an earlier scan left
    // in AVSCAN (its window ended before they were acted on or left for
    // later) are left for later now, each pending one queued as leaving the
    // results would have queued it, and AVSCAN is emptied, so the new scan's
    // list and report hold only its own detections. One transaction: it
    // takes the write lock before it reads, so no engine's row falls between
    // the read and the delete, and a failure or a kill changes nothing.
    // Moved: AVSCAN is empty now. NothingToMove: the database took no write,
    // but AVSCAN held no row either. Kept: the rows stay in AVSCAN.
    enum class ResultsMove { Moved, NothingToMove, Kept };
    [[nodiscard]] ResultsMove LeaveEarlierScanResultsForLater();

    // The threat section of the next scan report (built by TakeActionOnThreats).
    const std::wstring& ThreatListText() const { return threatListText_; }

private:
    struct DetectionRow {
        std::wstring name, archive, path;
        std::optional<int32_t> action;  // none when the row holds no code
    };
    // A row without an action code is not listed.
    static bool Listed(const DetectionRow& row) { return row.action.has_value(); }
    // Every row of the table that meets the condition (blank: every row);
    // nothing when the table cannot be read. The set is closed before it returns.
    std::optional<std::vector<DetectionRow>> ReadRows(const wchar_t* table, const std::wstring& condition);
    // The queue row of a pending detection left for later: its listed name
    // without the blanks around it, its stored path and kind, no action yet.
    [[nodiscard]] bool QueueForLater(const std::wstring& name, bool inArchive, const std::wstring& storedPath);

    // A row as an action left it: its stored path and kind, the code achieved.
    struct ActedRow {
        std::wstring storedPath;
        bool inArchive = false;
        int32_t code = 0;
    };
    // LeaveEarlierScanResultsForLater, with the codes of the rows acted on
    // written first, in the same transaction.
    [[nodiscard]] ResultsMove MoveScanResultsToQueue(const std::vector<ActedRow>& acted);
    // The queue rows acted on, and the handled rows of the queue, deleted in one transaction.
    [[nodiscard]] bool DropActedQueueRows(const std::vector<ActedRow>& acted);

    // Files acted on in one pass, with the code achieved, and which of them
    // were taken as the archive of a member.
    struct ActedTargets {
        std::map<std::wstring, int32_t> codes;
        std::set<std::wstring> archives;
    };
    // TargetOnDisk, where an archive acted on earlier in the pass still
    // counts for the members it held.
    StoredObject TargetOf(const std::wstring& storedPath, bool inArchive, const ActedTargets& actedOn) const;
    // Removes or quarantines one target; the code achieved, kNoAction when the
    // file is still in place or cannot be reached. A target that is gone
    // counts as done and touches no file.
    int32_t ActOnTarget(const StoredObject& target, bool remove, ActedTargets& actedOn);
    void Pump();
    std::wstring ObjectText(const std::wstring& storedPath, bool inArchive) const;

    db::DbAccess& db_;
    std::wstring programFolder_;
    ThreatTextLookup text_;
    const classification::MalwareTypeTable& types_;
    FileActions files_;
    ArchiveReaders readers_;
    std::function<void()> pump_;
    std::function<void()> writeReport_;
    std::wstring threatListText_;
};

}  // namespace veltrane::app
