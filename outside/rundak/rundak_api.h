// The interface of Libraries\Rundak.dll, our RAR extraction library: the
// classic RAR library records and entries (open, read header, process,
// close). Every entry uses the Windows standard calling convention
// (__stdcall on 32-bit, the one convention on 64-bit) and is exported under
// its plain name. Records use natural alignment; wchar_t is UTF-16.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define RUNDAK_CALL __stdcall
#else
#define RUNDAK_CALL
#endif

extern "C" {

// Results.
enum : int {
    ERAR_SUCCESS = 0,
    ERAR_END_ARCHIVE = 10,
    ERAR_NO_MEMORY = 11,
    ERAR_BAD_DATA = 12,         // damaged member data or header (CRC)
    ERAR_BAD_ARCHIVE = 13,      // not a RAR archive, or its structure is damaged
    ERAR_UNKNOWN_FORMAT = 14,   // a compression method this library does not unpack
    ERAR_EOPEN = 15,            // the archive cannot be opened; a member continues in another volume
    ERAR_ECREATE = 16,          // the output cannot be created, or its name was refused
    ERAR_ECLOSE = 17,           // not an open archive handle
    ERAR_EREAD = 18,
    ERAR_EWRITE = 19,
    ERAR_SMALL_BUF = 20,
    ERAR_UNKNOWN = 21,
    ERAR_MISSING_PASSWORD = 22, // encrypted: never unpacked by this library
};

// Open modes.
enum : unsigned int { RAR_OM_LIST = 0, RAR_OM_EXTRACT = 1, RAR_OM_LIST_INCSPLIT = 2 };

// Operations of RARProcessFileW.
enum : int { RAR_SKIP = 0, RAR_TEST = 1, RAR_EXTRACT = 2 };

// RAROpenArchiveDataEx.Flags.
enum : unsigned int {
    ROADF_VOLUME = 0x0001, ROADF_COMMENT = 0x0002, ROADF_LOCK = 0x0004, ROADF_SOLID = 0x0008,
    ROADF_NEWNUMBERING = 0x0010, ROADF_SIGNED = 0x0020, ROADF_RECOVERY = 0x0040,
    ROADF_ENCHEADERS = 0x0080, ROADF_FIRSTVOLUME = 0x0100,
};

// RARHeaderDataEx.Flags.
enum : unsigned int {
    RHDF_SPLITBEFORE = 0x01, RHDF_SPLITAFTER = 0x02, RHDF_ENCRYPTED = 0x04, RHDF_SOLID = 0x10,
    RHDF_DIRECTORY = 0x20,
};

// Callback of the interface (passwords, volumes); this library never calls it.
typedef int(RUNDAK_CALL* UNRARCALLBACK)(unsigned int msg, intptr_t userData, intptr_t p1, intptr_t p2);

struct RAROpenArchiveDataEx {
    char* ArcName;              // ANSI path; used when ArcNameW is null or empty
    wchar_t* ArcNameW;
    unsigned int OpenMode;      // RAR_OM_*
    unsigned int OpenResult;    // out: ERAR_*
    char* CmtBuf;               // comments are not read: CmtSize and CmtState come back 0
    unsigned int CmtBufSize;
    unsigned int CmtSize;
    unsigned int CmtState;
    unsigned int Flags;         // out: ROADF_*
    UNRARCALLBACK Callback;
    intptr_t UserData;
    unsigned int OpFlags;
    wchar_t* CmtBufW;
    unsigned int Reserved[25];
};

struct RARHeaderDataEx {
    char ArcName[1024];
    wchar_t ArcNameW[1024];
    char FileName[1024];        // ANSI (system code page), "\"-separated
    wchar_t FileNameW[1024];    // "\"-separated, as stored in the archive
    unsigned int Flags;         // RHDF_*
    unsigned int PackSize;
    unsigned int PackSizeHigh;
    unsigned int UnpSize;
    unsigned int UnpSizeHigh;
    unsigned int HostOS;        // 0 MS-DOS, 1 OS/2, 2 Windows, 3 Unix
    unsigned int FileCRC;
    unsigned int FileTime;      // MS-DOS date and time
    unsigned int UnpVer;        // 15..36 (format 4); 50 (format 5)
    unsigned int Method;        // 0x30 stored .. 0x35 best
    unsigned int FileAttr;      // Windows attributes; folders always carry 0x10
    char* CmtBuf;
    unsigned int CmtBufSize;
    unsigned int CmtSize;
    unsigned int CmtState;
    unsigned int DictSize;      // KB
    unsigned int HashType;      // 0: CRC-32 in FileCRC
    char Hash[32];
    unsigned int RedirType;
    wchar_t* RedirName;
    unsigned int RedirNameSize;
    unsigned int DirTarget;
    unsigned int MtimeLow;
    unsigned int MtimeHigh;
    unsigned int CtimeLow;
    unsigned int CtimeHigh;
    unsigned int AtimeLow;
    unsigned int AtimeHigh;
    unsigned int Reserved[988];
};

#if defined(_WIN32)
static_assert(offsetof(RARHeaderDataEx, FileNameW) == 4096);
static_assert(offsetof(RARHeaderDataEx, FileAttr) == 6184);
static_assert(sizeof(void*) == 8 ? sizeof(RARHeaderDataEx) == 10248 : sizeof(RARHeaderDataEx) == 10236);
static_assert(sizeof(void*) == 8 ? sizeof(RAROpenArchiveDataEx) == 184 : sizeof(RAROpenArchiveDataEx) == 152);
static_assert(offsetof(RAROpenArchiveDataEx, OpenResult) == (sizeof(void*) == 8 ? 20 : 12));
#endif

// Opens an archive; null on failure with the reason in OpenResult.
void* RUNDAK_CALL RAROpenArchiveEx(RAROpenArchiveDataEx* archiveData);
// Reads the next member header: ERAR_SUCCESS, ERAR_END_ARCHIVE after the last.
int RUNDAK_CALL RARReadHeaderEx(void* archive, RARHeaderDataEx* header);
// Skips, tests or unpacks the member read last. RAR_EXTRACT writes DestName
// when given (a full path), else DestPath (or the current folder) joined with
// the member's checked name. A failed unpack leaves no file behind, except
// for damaged data: what came out of a member that fails its check value (or
// whose stream breaks off) stays, and the answer is ERAR_BAD_DATA.
int RUNDAK_CALL RARProcessFileW(void* archive, int operation, wchar_t* destPath, wchar_t* destName);
// Closes the archive; ERAR_ECLOSE for a handle that is not open.
int RUNDAK_CALL RARCloseArchive(void* archive);

}  // extern "C"
