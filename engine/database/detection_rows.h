// The detection rows of the threat database "trtexp.sys": tables MALQUEUE
// (the threat queue) and AVSCAN (results of a scan from the main window),
// columns MALNAME, MALARCH, MALPATH, AVACTION, all text.
#pragma once

#include "engine/database/dbase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::engine {

inline constexpr const wchar_t* kQueueTable = L"MALQUEUE";
inline constexpr const wchar_t* kScanResultTable = L"AVSCAN";
inline constexpr const wchar_t* kDetectionFields = L"MALNAME,MALARCH,MALPATH,AVACTION";

// How the write of a detection row came out.
enum class RowOutcome {
    Written,
    // The write lock could not be had: another program holds the database.
    Held,
    // The database took the lock but not this row (a full disk, a row the
    // database itself rejects).
    Refused,
    // A row written late found the path's MALQUEUE rows changed since its
    // detection: they stand, and the late one is not needed there.
    Superseded,
};

// The MALQUEUE rows of one detection as they stand, one stamp (row id, name
// and action) a row: what a row written later may replace.
using DetectionRowStamps = std::vector<std::wstring>;

// One detection's row as the engine files it.
struct DetectionRecord {
    std::wstring Name;
    int32_t ArchiveFlag = 0;
    std::wstring Path;  // as the row holds it
    int32_t Action = 0;
};

// Rows filed together in one write transaction: thousands of an archive's
// members cost one commit, and another program's write waits for all of
// them or none. Each row stands in a savepoint of its own, so one the
// database refuses (a row it rejects) leaves the rows around it. Nothing is
// written unless committed.
class DetectionRowWriter {
public:
    // Takes the write lock, waiting as the busy time allows; nothing when
    // another program holds it.
    static std::optional<DetectionRowWriter> Begin(DBase& threats);

    // Files one detection: deletes the MALQUEUE rows of the path and kind (a
    // plain file and a member may share the path text) and inserts the row
    // into table (MALQUEUE or AVSCAN). Values are quoted, so any name or path
    // is stored as it is. Written or Refused.
    RowOutcome Write(const wchar_t* table, const DetectionRecord& row);
    // Files a detection whose first write was refused, later. `before`: the
    // path's MALQUEUE rows read before that write. Rows that have changed
    // since (one added by a newer detection or an action taken on the file,
    // one deleted because the file was handled from the queue; any row when
    // those could not be read) are never undone: the late row then goes into
    // AVSCAN beside them (a scan's list holds all its detections) and into
    // MALQUEUE not at all (Superseded). Read inside the write transaction,
    // so no other writer comes between.
    RowOutcome WriteLate(const wchar_t* table, const DetectionRecord& row,
                         const std::optional<DetectionRowStamps>& before);
    // False when the commit failed (a full disk): nothing was written then.
    [[nodiscard]] bool Commit() { return transaction_.Commit(); }

private:
    DetectionRowWriter(DBase& threats, db::Transaction transaction)
        : threats_(&threats), transaction_(std::move(transaction)) {}

    DBase* threats_;
    db::Transaction transaction_;
};

// The stamps of the path's MALQUEUE rows of this kind; nothing when they
// cannot be read.
std::optional<DetectionRowStamps> ReadDetectionRowStamps(DBase& threats, const std::wstring& path,
                                                         int32_t archiveFlag);

}  // namespace veltrane::engine
