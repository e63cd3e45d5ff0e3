#include "engine/main/threat_queue.h"

#include "engine/main/detection_notice.h"
#include "engine/main/protocol_sender.h"
#include "libs/win32/test_fault.h"
#include "libs/win32/test_hooks.h"
#include "libs/win32/scoped_handles.h"
#include "outside/dbaccess/detection_row_key.h"
#include "suite/protocol/engine_messages.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <utility>

namespace veltrane::engine {

namespace {

// A request to end real time waits in the thread's queue until its loop runs.
bool QuitRequested() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

// A test lets go of the threat database right here, before the last try of
// the kept rows, or once that try has found it held; in a build without test
// hooks nothing is told. Returns the event the try sets each time it finds
// the database held. The wait's bound only ends one for a test that never
// answers.
win32::ScopedHandle HoldForTestsBeforeTheLastTry() {
    const std::wstring name = win32::TestHookValue(win32::TestHook::LastTryHeld);
    if (name.empty()) return {};
    const win32::ScopedHandle reached(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    const win32::ScopedHandle go(OpenEventW(SYNCHRONIZE, FALSE, (name + L"-go").c_str()));
    if (!reached || !go) return {};
    SetEvent(reached.get());
    WaitForSingleObject(go.get(), 60000);
    return win32::ScopedHandle(OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"-held").c_str()));
}

// A test cuts real time's chunks to this many rows, so that thousands of
// rows take many chunks on a machine of any speed; 0 when unset (always in a
// build without test hooks).
size_t RowsPerChunkForTests() {
    static const size_t rows = [] {
        const std::wstring text = win32::TestHookValue(win32::TestHook::RealtimeRowChunk);
        return text.empty() ? size_t{0} : static_cast<size_t>(std::wcstoul(text.c_str(), nullptr, 10));
    }();
    return rows;
}

}  // namespace

bool ThreatQueue::RefusedForTest(const RowList& rows) {
    for (const UnfiledRow* row : rows)
        if (win32::AtTestFault(L"threat-row-refuse", row->Path)) return true;
    // Refused once, written when tried again.
    for (const UnfiledRow* row : rows)
        if (win32::AtTestFault(L"threat-row-refuse-once", row->Path)) return !std::exchange(refusedOnce_, true);
    return false;
}

bool ThreatQueue::Stopping() const {
    return state_.Mode != EngineMode::RealTime &&
           (state_.ScanCommand == protocol::ScanCmdStop || state_.StopRequested == 1);
}

bool ThreatQueue::StopHeard(Clock::time_point& asked) {
    if (Stopping()) return true;
    if (Clock::now() - asked < kWaitSlice) return false;
    asked = Clock::now();
    return AskWindowWhetherToStop(state_);
}

void ThreatQueue::SetBusyTime(Wait wait) {
    if (busyTime_ == wait) return;
    // Setting it fails only without an open database, where no write waits.
    busyTime_ = db_.SetBusyTime(wait) ? std::optional<Wait>(wait) : std::nullopt;
}

bool ThreatQueue::WithinWait(bool refusedForTest, Wait wait, OnStop onStop, const std::function<bool()>& write) {
    const Clock::time_point deadline = Clock::now() + wait;
    // A fault point refuses the rows as a lock held to the end would.
    if (refusedForTest) {
        databaseHeld_ = true;
        lastTry_ = Clock::now();
        return false;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<Wait>(deadline - Clock::now());
        SetBusyTime(std::clamp(left, Wait{0}, kWaitSlice));
        const bool had = write();
        lastTry_ = Clock::now();
        databaseHeld_ = !had;
        if (databaseHeld_ && heldForTests_) SetEvent(heldForTests_.get());
        if (had || lastTry_ >= deadline) return had;
        // Real time has no window to ask, and waits a moment only.
        if (state_.Mode == EngineMode::RealTime) return false;
        if (onStop == OnStop::GiveUp && (Stopping() || AskWindowWhetherToStop(state_))) return false;
    }
}

std::vector<RowOutcome> ThreatQueue::WriteRows(const RowList& rows, const wchar_t* table, bool late, Wait wait,
                                               OnStop onStop) {
    std::vector<RowOutcome> outcomes(rows.size(), RowOutcome::Held);
    bool refused = RefusedForTest(rows);
    const Clock::time_point endOfRealtimeWrite = Clock::now() + kRealtimeEndWrite;
    size_t next = 0;
    while (next < rows.size()) {
        const bool had = WithinWait(std::exchange(refused, false), wait, onStop, [&] {
            auto writer = DetectionRowWriter::Begin(db_);
            if (!writer) return false;
            const Clock::time_point chunkEnd = Clock::now() + kWaitSlice;
            const size_t first = next;
            do {
                const UnfiledRow& row = *rows[next];
                outcomes[next] = late ? writer->WriteLate(table, row, row.RowsBefore) : writer->Write(table, row);
                ++next;
            } while (next < rows.size() &&
                     !(state_.Mode == EngineMode::RealTime &&
                       (Clock::now() >= chunkEnd || next - first == RowsPerChunkForTests())));
            if (!writer->Commit())
                for (size_t i = first; i < next; ++i)
                    if (outcomes[i] == RowOutcome::Written) outcomes[i] = RowOutcome::Refused;
            return true;
        });
        if (!had || next == rows.size()) break;
        // Real time gives way to a request to end: its end tries the rest.
        // The end itself sees that request still pending (the watch's loop
        // put it back) and writes on, within its own bound, naming the rest.
        if (state_.Mode == EngineMode::RealTime &&
            (onStop == OnStop::GiveUp ? QuitRequested() : Clock::now() >= endOfRealtimeWrite))
            break;
    }
    return outcomes;
}

const wchar_t* ThreatQueue::DetectionTable() const {
    return state_.Mode == EngineMode::OnDemand && !state_.SinglePathRequest ? kScanResultTable : kQueueTable;
}

ThreatQueue::Wait ThreatQueue::FirstWait() const {
    if (state_.Mode == EngineMode::RealTime) return kMomentWait;
    return Stopping() ? kWaitSlice : kFirstWriteWait;
}

void ThreatQueue::Keep(UnfiledRow row) {
    std::wstring identity = db::DetectionRowIdentity(row.Path, row.ArchiveFlag == 1);
    DropUnfiled(row.ArchiveFlag, row.Path);
    unfiled_.push_back(std::move(row));
    unfiledByDetection_.emplace(std::move(identity), std::prev(unfiled_.end()));
}

void ThreatQueue::DropUnfiled(int32_t archiveFlag, const std::wstring& path) {
    const auto kept = unfiledByDetection_.find(db::DetectionRowIdentity(path, archiveFlag == 1));
    if (kept != unfiledByDetection_.end()) static_cast<void>(Forget(kept->second));
}

std::list<ThreatQueue::UnfiledRow>::iterator ThreatQueue::Forget(std::list<UnfiledRow>::iterator row) {
    unfiledByDetection_.erase(db::DetectionRowIdentity(row->Path, row->ArchiveFlag == 1));
    return unfiled_.erase(row);
}

bool ThreatQueue::IsUnfiled(int32_t archiveFlag, const std::wstring& path) const {
    return unfiledByDetection_.contains(db::DetectionRowIdentity(path, archiveFlag == 1));
}

bool ThreatQueue::WriteKeptRows(Wait wait, OnStop onStop) {
    if (unfiled_.empty()) return true;
    RowList rows;
    rows.reserve(unfiled_.size());
    for (const UnfiledRow& row : unfiled_) rows.push_back(&row);
    const std::vector<RowOutcome> outcomes = WriteRows(rows, DetectionTable(), true, wait, onStop);
    auto row = unfiled_.begin();
    for (const RowOutcome outcome : outcomes) {
        // A row the database refused for itself, or one not tried, stays kept.
        if (outcome == RowOutcome::Written || outcome == RowOutcome::Superseded) row = Forget(row);
        else ++row;
    }
    return unfiled_.empty();
}

bool ThreatQueue::RetryKeptRows() { return WriteKeptRows(kMomentWait, OnStop::GiveUp); }

void ThreatQueue::RetryKeptRowsIfDue() {
    if (!databaseHeld_ || unfiled_.empty() || Clock::now() - lastTry_ < kRetryPace) return;
    state_.LetGoBeforeWaiting();
    static_cast<void>(RetryKeptRows());
}

bool ThreatQueue::LastTry() {
    if (unfiled_.empty()) return true;
    heldForTests_ = HoldForTestsBeforeTheLastTry();
    const bool none = state_.Mode == EngineMode::RealTime ? WriteKeptRows(kMomentWait, OnStop::WaitOn)
                      : state_.WindowGone ? WriteKeptRows(kGoneWindowWait, OnStop::WaitOn)
                                          : WriteKeptRows(Stopping() ? kWaitSlice : kLastTryWait, OnStop::GiveUp);
    heldForTests_.Close();
    return none;
}

std::vector<ThreatQueue::UnfiledRow> ThreatQueue::RowsWithTheirBefore(const std::vector<Detection>& detections) {
    // The paths' rows are read before the write: a commit of another program
    // that lands between a failed write and a read after it would look as if
    // it had been there before, and the late write would replace it.
    std::vector<UnfiledRow> rows;
    rows.reserve(detections.size());
    // An archive's thousands of members are read under one lock.
    const auto reading = detections.size() > 1 ? db_.BeginReadTransaction() : std::nullopt;
    for (const Detection& detection : detections) {
        UnfiledRow row;
        static_cast<DetectionRecord&>(row) = detection.Row;
        row.RowsBefore = ReadDetectionRowStamps(db_, row.Path, row.ArchiveFlag);
        rows.push_back(std::move(row));
    }
    return rows;
}

void ThreatQueue::FileNewRows(std::vector<UnfiledRow> rows) {
    if (databaseHeld_) {
        // No wait of their own: they wait for the lock with the rows kept before.
        for (UnfiledRow& row : rows) Keep(std::move(row));
        RetryKeptRowsIfDue();
        return;
    }
    RowList pointers;
    pointers.reserve(rows.size());
    for (const UnfiledRow& row : rows) pointers.push_back(&row);
    const std::vector<RowOutcome> outcomes = WriteRows(pointers, DetectionTable(), false, FirstWait(),
                                                       OnStop::GiveUp);
    // The database takes rows again: those kept before are tried first.
    if (std::find(outcomes.begin(), outcomes.end(), RowOutcome::Written) != outcomes.end())
        static_cast<void>(RetryKeptRows());
    for (size_t i = 0; i < rows.size(); ++i)
        if (outcomes[i] != RowOutcome::Written) Keep(std::move(rows[i]));
}

void ThreatQueue::ShowNotices(const std::vector<Detection>& detections) {
    switch (state_.Mode) {
    case EngineMode::RealTime:
        for (const Detection& detection : detections) {
            const DetectionRecord& row = detection.Row;
            ToastThreatName = row.Name;
            ToastThreatPath = row.Path;
            ShowDetectionFlash(state_, flash_);
            if (ShowThreatToast) ShowThreatToast({row.Name, row.Path, row.Action, detection.File, row.ArchiveFlag});
        }
        break;
    case EngineMode::SinglePath:
    case EngineMode::OnDemand: {
        // The flashes of an archive's members take a while: the window is
        // asked meanwhile, and from a stop on no flash shows.
        Clock::time_point asked = Clock::now();
        const auto stopHeard = [this, &asked] { return StopHeard(asked); };
        for (size_t i = 0; i < detections.size() && !Stopping(); ++i) ShowDetectionFlash(state_, flash_, stopHeard);
        break;
    }
    }
}

void ThreatQueue::QueueDetections(std::vector<Detection> detections) {
    if (detections.empty()) return;
    // The flash a scan waits for, the toast, the rows' own database.
    state_.LetGoBeforeWaiting();
    // Older kept rows of these detections are superseded by them.
    for (const Detection& detection : detections) DropUnfiled(detection.Row.ArchiveFlag, detection.Row.Path);
    FileNewRows(RowsWithTheirBefore(detections));
    ShowNotices(detections);
}

bool ThreatQueue::RecordToastAction(const std::wstring& name, int32_t archiveFlag, const std::wstring& path,
                                    int32_t action) {
    UnfiledRow row;
    static_cast<DetectionRecord&>(row) = {name, archiveFlag, path, action};
    row.RowsBefore = ReadDetectionRowStamps(db_, path, archiveFlag);
    const bool filed = WriteRows({&row}, kQueueTable, false, kMomentWait, OnStop::GiveUp).front() ==
                       RowOutcome::Written;
    if (filed)
        DropUnfiled(archiveFlag, path);
    else  // in the place of the detection's kept row, which would undo it
        Keep(std::move(row));
    ToastThreatName.clear();
    ToastThreatPath.clear();
    return filed;
}

}  // namespace veltrane::engine
