#include "app/core/threats/threat_actions.h"

#include "app/core/shared/timed_wait.h"
#include "outside/dbaccess/detection_row_key.h"
#include "outside/dbaccess/sql_text.h"
#include "libs/win32/test_fault.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

namespace veltrane::app {

namespace {

constexpr wchar_t kQueueTable[] = L"MALQUEUE";
constexpr wchar_t kScanTable[] = L"AVSCAN";
constexpr wchar_t kRowFields[] = L"MALNAME,MALARCH,MALPATH,AVACTION";
constexpr wchar_t kIndent[] = L"    ";

// A plain file and a member may share the path text: a row is its path and kind.
std::wstring RowCondition(const std::wstring& storedPath, bool inArchive) {
    return db::DetectionRowCondition(storedPath, inArchive);
}

std::wstring ActionAssignment(int32_t code) { return db::SqlEquals(L"AVACTION", std::to_wstring(code)); }

}  // namespace

StoredObject TargetOnDisk(const std::wstring& storedPath, bool inArchive, const ArchiveReaders& readers) {
    // Never trimmed: a name may end in a blank, and its twin without it is another file.
    return LocateStoredObject(storedPath, inArchive, readers);
}

ThreatActions::ThreatActions(db::DbAccess& db, std::wstring programFolder, ThreatTextLookup text,
                             const classification::MalwareTypeTable& types)
    : db_(db), programFolder_(std::move(programFolder)), text_(std::move(text)), types_(types),
      readers_(programFolder_), pump_(&PumpPendingMessages) {}

void ThreatActions::Pump() {
    if (pump_) pump_();
}

std::wstring ThreatActions::ObjectText(const std::wstring& storedPath, bool inArchive) const {
    const auto resolved = files_.ResolveObjectPath(storedPath, inArchive);
    return resolved ? ObjectDisplayText(*resolved, inArchive) : text_(L"TEXT_ERROR");
}

std::optional<std::vector<ThreatActions::DetectionRow>> ThreatActions::ReadRows(const wchar_t* table,
                                                                               const std::wstring& condition) {
    std::optional<std::vector<DetectionRow>> rows;
    if (db_.ReadDBSet(table, kRowFields, condition)) {
        rows.emplace();
        for (db_.ReadDBMoveFirst(); !db_.IsEndOfSet(); db_.ReadDBMoveNext()) {
            const auto action = db_.ReadDBSingleRecord(L"AVACTION");
            rows->push_back({db_.ReadDBSingleRecord(L"MALNAME").value_or(L""),
                             db_.ReadDBSingleRecord(L"MALARCH").value_or(L""),
                             db_.ReadDBSingleRecord(L"MALPATH").value_or(L""),
                             action ? std::optional<int32_t>(ActionCodeValue(*action)) : std::nullopt});
        }
    }
    db_.ReadDBFlush();
    return rows;
}

void ThreatActions::FillThreatList(ListViewControl& list, ThreatSource source) {
    list.Clear();
    // The rows are read first and the set closed before any message runs, so
    // a handler that uses the database meanwhile cannot move this cursor.
    const bool queue = source == ThreatSource::Queue;
    const auto rows = ReadRows(queue ? kQueueTable : kScanTable, queue ? L"AVACTION='0'" : L"");
    if (!rows) return;

    for (const DetectionRow& row : *rows) {
        if (!Listed(row)) continue;
        const bool pending = *row.action == kNoAction;
        const bool inArchive = StoredInArchive(row.archive);
        const int32_t index = list.AddItem(L"  " + row.name, pending ? 0 : 1);
        if (index == 0) continue;
        std::wstring risk;
        list.SetSubItem(index, 1, types_.GetMalwareTypeAndRisk(row.name, risk));
        list.SetSubItem(index, 2, risk);
        list.SetSubItem(index, 3, ObjectText(row.path, inArchive));
        if (pending)
            list.SetTag(index, PendingTag(row.path, false, inArchive));
        else
            list.SetTag(index, *row.action == kRemoved ? kTagRemoved : kTagHandled);
        Pump();
    }
}

std::optional<int32_t> ThreatActions::ListedScanResults() {
    const auto rows = ReadRows(kScanTable, L"");
    if (!rows) return std::nullopt;
    return static_cast<int32_t>(std::count_if(rows->begin(), rows->end(), &Listed));
}

ThreatActions::ActionCounts ThreatActions::TakeActionOnThreats(ListViewControl& list, bool leaveForLater, bool all,
                                                               bool remove, bool queue) {
    ActionCounts counts;
    // Results left for later act on no file: they move first, and a refused
    // move leaves the list, the rows and the report as they were.
    if (leaveForLater && !queue && MoveScanResultsToQueue({}) == ResultsMove::Kept) {
        counts.saved = false;
        return counts;
    }
    threatListText_.clear();
    ActedTargets actedOn;
    std::vector<ActedRow> acted;
    while (list.Count() >= 1) {
        const std::wstring tag = list.Tag(1);
        const ThreatBlockFields fields{list.SubItem(1, 3), list.Text(1), list.SubItem(1, 1), list.SubItem(1, 2)};
        threatListText_ += ThreatBlockLines(fields, kIndent, text_);

        int32_t code = kNoAction;
        if (!IsPendingTag(tag)) {
            code = HandledTagCode(tag);
        } else {
            const std::wstring stored = TagStoredPath(tag);
            const bool inArchive = TagInArchive(tag);
            const auto resolved = files_.ResolveObjectPath(stored, inArchive);
            const bool actOn = !leaveForLater && (all || TagMark(tag) == 2);
            if (resolved && actOn) code = ActOnTarget(TargetOf(*resolved, inArchive, actedOn), remove, actedOn);
            if (actOn) ++(code != kNoAction ? counts.acted : counts.failed);
            // Not acted on, failed or not resolvable now: a result waits in
            // the queue under its stored path, a queue row simply stays.
            if (code != kNoAction) acted.push_back({stored, inArchive, code});
        }
        threatListText_ += ThreatActionLine(code, kIndent, text_) + L"\r\n";
        list.Remove(1);
        Pump();
    }

    if (queue)
        counts.saved = DropActedQueueRows(acted);
    else if (!leaveForLater)
        counts.saved = MoveScanResultsToQueue(acted) != ResultsMove::Kept;
    if (!queue && writeReport_) writeReport_();
    return counts;
}

ThreatActions::SelectedAction ThreatActions::ApplySelectedAction(ListViewControl& list, int32_t index,
                                                                 bool dropFromQueue, bool remove) {
    const std::wstring tag = list.Tag(index);
    if (!IsPendingTag(tag)) return SelectedAction::NotTaken;
    const std::wstring stored = TagStoredPath(tag);
    const bool inArchive = TagInArchive(tag);
    const auto resolved = files_.ResolveObjectPath(stored, inArchive);
    if (!resolved) return SelectedAction::NotTaken;
    ActedTargets none;
    const int32_t code = ActOnTarget(TargetOnDisk(*resolved, inArchive, readers_), remove, none);
    if (code == kNoAction) return SelectedAction::NotTaken;
    // The file is dealt with whatever the database says: the entry shows it.
    list.SetTag(index, code == kRemoved ? kTagRemoved : kTagHandled);
    list.SetIcon(index, 1);
    auto transaction = db_.BeginTransaction();
    const bool saved = transaction &&
                       db_.UpdateRecord(kScanTable, ActionAssignment(code), RowCondition(stored, inArchive)) &&
                       (!dropFromQueue || db_.DeleteRecord(kQueueTable, RowCondition(stored, inArchive))) &&
                       transaction->Commit();
    return saved ? SelectedAction::Done : SelectedAction::NotSaved;
}

void ThreatActions::MarkThreatsHandled(ListViewControl& list, bool queue) {
    const int32_t count = list.Count();
    for (int32_t index = 1; index <= count && index <= list.Count(); ++index)
        (void)MarkThreatHandled(list, index, queue);  // a refused entry stays pending for the next pass
}

bool ThreatActions::MarkThreatHandled(ListViewControl& list, int32_t index, bool queue) {
    const std::wstring tag = list.Tag(index);
    if (!IsPendingTag(tag)) return false;
    const std::wstring stored = TagStoredPath(tag);
    const bool inArchive = TagInArchive(tag);
    const auto resolved = files_.ResolveObjectPath(stored, inArchive);
    if (!resolved) return false;
    if (TargetOnDisk(*resolved, inArchive, readers_).presence != FilePresence::Gone) return false;
    // A refused write keeps the entry pending: the next pass tries it again.
    const std::wstring row = RowCondition(stored, inArchive);
    const bool written = queue ? db_.DeleteRecord(kQueueTable, row)
                               : db_.UpdateRecord(kScanTable, ActionAssignment(kRemoved), row);
    if (!written) return false;
    list.SetTag(index, kTagRemoved);
    list.SetIcon(index, 1);
    return true;
}

bool ThreatActions::QuarantineFile(const std::wstring& path) {
    std::wstring copy;
    if (!files_.QuarantineFile(path, programFolder_, &copy)) return false;
    if (files_.RemoveFile(path)) return true;
    // The original is still in place: the entry stays pending, and no second
    // copy of it is left behind in the quarantine.
    DeleteFileW(copy.c_str());
    return false;
}

bool ThreatActions::RemoveFile(const std::wstring& path) { return files_.RemoveFile(path); }

bool ThreatActions::AddToActionQueue(const std::wstring& name, int32_t inArchive, const std::wstring& path,
                                     int32_t action) {
    const std::wstring archive = std::to_wstring(inArchive), code = std::to_wstring(action);
    // Other rows of the path stay: a real-time engine may have queued the same
    // file under another name. Only the very same row is not written twice.
    auto transaction = db_.InTransaction() ? std::nullopt : db_.BeginTransaction();
    const auto same = db_.ReadRecordInDirect(
        kQueueTable, L"MALPATH",
        RowCondition(path, inArchive == 1) + L" AND " + db::SqlEquals(L"MALNAME", name) + L" AND " +
            db::SqlEquals(L"MALARCH", archive) + L" AND " + db::SqlEquals(L"AVACTION", code),
        L"MALPATH");
    if (same && !same->empty()) return transaction ? transaction->Commit() : true;
    const bool added = db_.AddRecord(kQueueTable, kRowFields, db::SqlValueList({name, archive, path, code}));
    if (transaction && added) return transaction->Commit();
    return added;
}

bool ThreatActions::QueueForLater(const std::wstring& name, bool inArchive, const std::wstring& storedPath) {
    return AddToActionQueue(TrimThreatText(name), inArchive ? 1 : 0, storedPath, kNoAction);
}

ThreatActions::ResultsMove ThreatActions::LeaveEarlierScanResultsForLater() { return MoveScanResultsToQueue({}); }

ThreatActions::ResultsMove ThreatActions::MoveScanResultsToQueue(const std::vector<ActedRow>& acted) {
    const auto moved = [&]() -> bool {
        // The test build's stand-in for a database whose write lock another program holds.
        auto transaction = win32::AtTestFault(L"scan-results-refuse") ? std::nullopt : db_.BeginTransaction();
        if (!transaction) return false;
        for (const ActedRow& row : acted)
            if (!db_.UpdateRecord(kScanTable, ActionAssignment(row.code), RowCondition(row.storedPath, row.inArchive)))
                return false;
        const auto rows = ReadRows(kScanTable, L"");
        if (!rows) return false;
        for (const DetectionRow& row : *rows) {
            // A result acted on is done with; one with no action achieved
            // (or no code at all) waits in the queue.
            if (row.action.value_or(kNoAction) != kNoAction) continue;
            if (!QueueForLater(row.name, StoredInArchive(row.archive), row.path)) return false;
        }
        return db_.DeleteRecord(kScanTable, L"1=1") && transaction->Commit();
    }();
    if (moved) return ResultsMove::Moved;
    // Refused, and rolled back: whether anything was left unmoved is read
    // without the write lock. A table that cannot be read is taken as holding rows.
    const auto left = ReadRows(kScanTable, L"");
    return left && left->empty() && acted.empty() ? ResultsMove::NothingToMove : ResultsMove::Kept;
}

bool ThreatActions::DropActedQueueRows(const std::vector<ActedRow>& acted) {
    auto transaction = db_.BeginTransaction();
    if (!transaction) return false;
    for (const ActedRow& row : acted)
        if (!db_.DeleteRecord(kQueueTable, RowCondition(row.storedPath, row.inArchive))) return false;
    // Rows an engine filed as handled are done with as well.
    for (int32_t code = 1; code <= 4; ++code)
        if (!db_.DeleteRecord(kQueueTable, ActionAssignment(code))) return false;
    return transaction->Commit();
}

StoredObject ThreatActions::TargetOf(const std::wstring& storedPath, bool inArchive,
                                     const ActedTargets& actedOn) const {
    StoredObject found = TargetOnDisk(storedPath, inArchive, readers_);
    if (!inArchive || found.presence == FilePresence::Present) return found;
    // An archive this pass took already is gone from the disk, yet still the
    // target of its other members: the longest cut taken as such.
    for (size_t member = storedPath.rfind(kMemberSeparator); member != std::wstring::npos && member > 0;
         member = storedPath.rfind(kMemberSeparator, member - 1)) {
        std::wstring archive = storedPath.substr(0, member);
        if (actedOn.archives.count(archive)) return {std::move(archive), true, FilePresence::Present};
    }
    return found;
}

int32_t ThreatActions::ActOnTarget(const StoredObject& target, bool remove, ActedTargets& actedOn) {
    // Two detections in one archive share their target: the first action took it.
    if (const auto earlier = actedOn.codes.find(target.file); !target.file.empty() && earlier != actedOn.codes.end())
        return earlier->second;
    if (target.presence == FilePresence::Gone) return kRemoved;  // nothing is left to act on
    if (target.presence != FilePresence::Present) return kNoAction;
    int32_t code = kNoAction;
    if (CheckFilePresence(target.file) == FilePresence::Gone)
        code = kRemoved;  // deleted meanwhile
    else if (remove ? RemoveFile(target.file) : QuarantineFile(target.file))
        code = remove ? kRemoved : kQuarantined;
    if (code != kNoAction) {
        actedOn.codes.emplace(target.file, code);
        if (target.inArchive) actedOn.archives.insert(target.file);
    }
    return code;
}

}  // namespace veltrane::app
