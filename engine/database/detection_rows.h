// The detection rows of the threat database "trtexp.sys": tables MALQUEUE
// (the threat queue) and AVSCAN (results of a scan from the main window),
// columns MALNAME, MALARCH, MALPATH, AVACTION, all text.
#pragma once

#include "engine/database/dbase.h"

#include <cstdint>
#include <string>

namespace veltrane::engine {

inline constexpr const wchar_t* kQueueTable = L"MALQUEUE";
inline constexpr const wchar_t* kScanResultTable = L"AVSCAN";
inline constexpr const wchar_t* kDetectionFields = L"MALNAME,MALARCH,MALPATH,AVACTION";

// Files one detection: deletes the MALQUEUE rows of the path and kind (a
// plain file and a member may share the path text) and inserts the row into
// table (MALQUEUE or AVSCAN). Both run in one transaction, so a row
// of another engine cannot fall between them and both happen or neither;
// values are quoted, so any name or path is stored as it is.
bool FileDetectionRow(DBase& threats, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                      const std::wstring& path, int32_t actionCode);

}  // namespace veltrane::engine
