// The database files of the suite: their names under the program folder,
// passwords and tables. tools/make-databases writes the shipped files with
// the same definitions; a test checks the two agree.
#pragma once

namespace veltrane::db::schema {

inline constexpr const wchar_t* kConfigFile = L"config.sys";
inline constexpr const wchar_t* kThreatFile = L"trtexp.sys";
inline constexpr const wchar_t* kSignatureFile = L"System\\sigexf.db";
inline constexpr const wchar_t* kBytePatternFile = L"System\\bytexf.db";

inline constexpr const wchar_t* kConfigPassword = L"KWDprefer";
inline constexpr const wchar_t* kThreatPassword = L"KWDvirlx4";
inline constexpr const wchar_t* kSignaturePassword = L"KWDlutbar";

// Text compares without regard to ASCII case, as the original tables did:
// paths of the same file in another case are one row.
inline constexpr const char* kConfigTables =
    "CREATE TABLE PROGCONFIG (ConfigID TEXT COLLATE NOCASE PRIMARY KEY, ConfigData TEXT);";

inline constexpr const char* kThreatTables =
    "CREATE TABLE MALQUEUE (MALNAME TEXT, MALARCH TEXT, MALPATH TEXT COLLATE NOCASE, AVACTION TEXT);"
    "CREATE INDEX MALQUEUE_MALPATH ON MALQUEUE(MALPATH);"
    "CREATE TABLE AVSCAN (MALNAME TEXT, MALARCH TEXT, MALPATH TEXT COLLATE NOCASE, AVACTION TEXT);"
    "CREATE INDEX AVSCAN_MALPATH ON AVSCAN(MALPATH);"
    "CREATE TABLE AVEXPL (MALNAME TEXT, MALARCH TEXT, MALPATH TEXT COLLATE NOCASE, AVACTION TEXT);";

// Every executable section of a scanned file costs one lookup by SIGNATURE:
// the index keeps that a B-tree search however many rows there are.
inline constexpr const char* kSignatureIndex =
    "CREATE INDEX IF NOT EXISTS VIRSIGS_SIGNATURE ON VIRSIGS(SIGNATURE);";
inline constexpr const char* kSignatureTables =
    "CREATE TABLE VIRSIGS (SIGNATURE TEXT COLLATE NOCASE NOT NULL, HLEN INTEGER, NAME TEXT);"
    "CREATE INDEX IF NOT EXISTS VIRSIGS_SIGNATURE ON VIRSIGS(SIGNATURE);";

}  // namespace veltrane::db::schema
