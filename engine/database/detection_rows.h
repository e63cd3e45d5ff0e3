// The detection rows of the threat database "trtexp.sys": tables MALQUEUE
// (the threat queue) and AVSCAN (results of a scan from the main window),
// columns MALNAME, MALARCH, MALPATH, AVACTION, all text.
#pragma once

#include "engine/database/dbase.h"

#include <cstdint>
#include <optional>
#include <string>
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

// Files one detection: deletes the MALQUEUE rows of the path and kind (a
// plain file and a member may share the path text) and inserts the row into
// table (MALQUEUE or AVSCAN). Both run in one transaction, so a row
// of another engine cannot fall between them and both happen or neither;
// values are quoted, so any name or path is stored as it is.
bool FileDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                      const std::wstring& path, int32_t actionCode);
RowOutcome WriteDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name,
                             int32_t archiveFlag, const std::wstring& path, int32_t actionCode);

// The stamps of the path's MALQUEUE rows of this kind; nothing when they
// cannot be read.
std::optional<DetectionRowStamps> ReadDetectionRowStamps(DBase& threats, const std::wstring& path,
                                                         int32_t archiveFlag);

// Files a detection whose first write was refused, later. `before`: the
// path's MALQUEUE rows read before that write. Rows that have changed since
// (one added by a newer detection or an action taken on the file, one
// deleted because the file was handled from the queue; any row when those
// could not be read) are never undone: the late row then goes into AVSCAN
// beside them (a scan's list holds all its detections) and into MALQUEUE
// not at all (Superseded).
RowOutcome WriteLateDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name,
                                 int32_t archiveFlag, const std::wstring& path, int32_t actionCode,
                                 const std::optional<DetectionRowStamps>& before);

}  // namespace veltrane::engine
