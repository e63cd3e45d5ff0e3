// The interface of Libraries\Zelvor.dll, our ZIP extraction library, for the
// engine, the background process and the updater. The records and the call
// sequence follow the classic unzip DLL interface these programs were written
// against: an options record, a table of callbacks, and two entries.
//
// Every entry and callback uses the Windows standard calling convention
// (__stdcall on 32-bit; the one convention on 64-bit). Texts are ANSI.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define ZELVOR_CALL __stdcall
#else
#define ZELVOR_CALL
#endif

extern "C" {

// Extraction options. The Parts of the suite fill the first fifteen fields
// with 0 or 1 and the two texts.
struct DCL {
    int32_t ExtractOnlyNewer;   // 1: keep an existing file that is not older than the member
    int32_t SpaceToUnderscore;  // 1: blanks in member names become "_"
    int32_t PromptToOverwrite;  // 1: ask the replace callback before replacing a file
    int32_t fQuiet;             // 0 every message, 1 few, 2 none (print callback)
    int32_t ncflag;             // 1: write members to the print callback instead of files (not supported: result 10)
    int32_t ntflag;             // 1: test only: unpack and check CRCs, write nothing
    int32_t nvflag;             // 1: list only: one SendApplicationMessage per member
    int32_t nfflag;             // 1: freshen: only replace files that exist and are older
    int32_t nzflag;             // 1: hand the archive comment to the print callback
    int32_t ndflag;             // 1: recreate the members' folders; 0: write every member flat into the target
    int32_t noflag;             // 1: replace existing files without asking
    int32_t naflag;             // line-end conversion: ignored, members are written as stored
    int32_t nZIflag;            // detailed listing: treated as nvflag
    int32_t C_flag;             // 1: the name lists match without regard to case
    int32_t fPrivilege;         // security information is never restored: ignored
    const char* lpszZipFN;      // the archive
    const char* lpszExtractDir; // the target folder; null or "" for the current folder
};

typedef int(ZELVOR_CALL* DLLPRNT)(char* text, unsigned long length);
typedef void(ZELVOR_CALL* DLLSND)(void);
// Answer of the replace callback.
enum : int {
    IDM_REPLACE_NO = 100,
    IDM_REPLACE_YES = 102,
    IDM_REPLACE_ALL = 103,
    IDM_REPLACE_NONE = 104,
};
typedef int(ZELVOR_CALL* DLLREPLACE)(char* fileName);
// Asked for an encrypted member. Members are never decrypted, so the answer
// is not used; callers answer 1 (no password).
typedef int(ZELVOR_CALL* DLLPASSWORD)(char* buffer, int size, const char* archiveName, const char* memberName);
// One member in a listing: sizes, ratio in per mille, month, day, year, hour,
// minute, "*" or " " for an encrypted member, the name (ANSI), the method
// ("Stored", "Defl:N" or "Unk:n"), the CRC and 1 when encrypted.
typedef void(ZELVOR_CALL* DLLMESSAGE)(unsigned long uncompressedSize, unsigned long compressedSize,
                                      unsigned ratio, unsigned month, unsigned day, unsigned year,
                                      unsigned hour, unsigned minute, char encryptedMark, char* name,
                                      char* method, unsigned long crc, char encrypted);
// Called after each member is written, with the path of the file just
// written: the target folder (without its trailing separator), "/", and the
// member's relative path with "\" between folders. A non-zero answer stops
// the extraction after this member; the call then returns 80.
typedef int(ZELVOR_CALL* DLLSERVICE)(const char* writtenPath, unsigned long size);

struct USERFUNCTIONS {
    DLLPRNT print;
    DLLSND sound;  // never called
    DLLREPLACE replace;
    DLLPASSWORD password;
    DLLMESSAGE SendApplicationMessage;
    DLLSERVICE ServCallBk;
    // Filled by the DLL after a call: totals over the members picked.
    unsigned long TotalSizeComp;
    unsigned long TotalSize;
    unsigned long CompFactor;  // per mille saved by compression
    unsigned long NumMembers;
    uint16_t cchComment;
};

// Caps that keep a hostile archive from filling the disk or the time: a
// member larger than maxMemberBytes is not unpacked (unpacking stops at the
// cap), no more than maxTotalBytes are written in one call, and only the
// first maxMembers members of the directory are looked at.
struct ZelvorLimits {
    uint32_t structSize;  // sizeof(ZelvorLimits)
    uint32_t maxMembers;
    uint64_t maxMemberBytes;
    uint64_t maxTotalBytes;
};

// What Wiz_SingleEntryUnzip uses when no limits are given.
inline constexpr uint32_t kZelvorDefaultMaxMembers = 10000;
inline constexpr uint64_t kZelvorDefaultMaxMemberBytes = 512ull << 20;
inline constexpr uint64_t kZelvorDefaultMaxTotalBytes = 2048ull << 20;

// The scanning entry: every file member of the archive handed to the
// caller's function, in directory order, under its own sanitised path, its
// bytes in memory when they fit, else in a file of the work folder. Members
// are limited by the bytes they unpack to, never by their number: an empty
// member costs nothing against the limits.
struct ZelvorMember {
    uint32_t structSize;        // sizeof(ZelvorMember)
    const wchar_t* name;        // the member's path, sanitised, "\" between folders; "NO NAME" when nothing is left
    const uint8_t* bytes;       // the unpacked bytes when held in memory, else null
    const wchar_t* unpackedPath;  // else the file that holds them (deleted after the call returns)
    uint64_t size;              // bytes unpacked
    int32_t damaged;            // 1: the bytes did not match the member's CRC or declared size
    uint32_t index;             // position in the central directory
};
// A non-zero answer stops the scan after this member (result ZELVOR_STOPPED).
typedef int(ZELVOR_CALL* ZELVORMEMBERFN)(const ZelvorMember* member, void* context);

struct ZelvorScanOptions {
    uint32_t structSize;          // sizeof(ZelvorScanOptions)
    const wchar_t* archive;
    const wchar_t* workFolder;    // for members larger than maxMemoryBytes
    uint64_t maxMemoryBytes;      // members up to this size are handed over in memory
    uint64_t maxMemberBytes;      // a member unpacking to more is passed over (tooLarge)
    uint64_t maxTotalBytes;       // the members together; what does not fit is passed over (overLimit)
    ZELVORMEMBERFN onMember;
    void* context;
};

// What the scan could not hand over, by reason. A member is counted once.
struct ZelvorScanReport {
    uint32_t structSize;   // sizeof(ZelvorScanReport)
    uint32_t members;      // file members in the directory
    uint32_t handedOver;   // passed to onMember
    uint32_t damaged;      // handed over damaged, or too damaged to unpack
    uint32_t encrypted;
    uint32_t unsupported;  // compression method
    uint32_t tooLarge;     // over maxMemberBytes
    uint32_t overLimit;    // maxTotalBytes spent
    uint32_t unwritable;   // could not be kept for the call (memory, work folder)
    int32_t directoryCut;  // 1: the central directory was larger than the reader takes in
};

// One file member of a listing, under the name Zelvor_ScanMembers hands it
// over with (ZelvorMember.name). A non-zero answer ends the listing
// (result ZELVOR_STOPPED).
typedef int(ZELVOR_CALL* ZELVORNAMEFN)(const wchar_t* name, void* context);

// Results. When several things went wrong the most serious is returned,
// except that a stop request always gives ZELVOR_STOPPED.
enum : int {
    ZELVOR_OK = 0,
    ZELVOR_WARNING = 1,         // some members were passed over (a cap, a name that could not be used, an existing file kept)
    ZELVOR_DAMAGED = 2,         // some members are damaged (CRC, data, overlapping, local header) and were not kept
    ZELVOR_FAILED = 3,          // an unexpected failure inside the library (memory)
    ZELVOR_NOT_ZIP = 9,         // no ZIP archive (or no file of that name)
    ZELVOR_BAD_PARAMETER = 10,  // a missing record or an option that is not supported
    ZELVOR_NOTHING_FOUND = 11,  // the name lists picked no member
    ZELVOR_WRITE_FAILED = 50,   // a file or folder could not be created or written
    ZELVOR_TRUNCATED = 51,      // the archive ends too early
    ZELVOR_UNREADABLE = 52,     // the file is there but cannot be opened or read (held by another program, no access)
    ZELVOR_STOPPED = 80,        // the service callback asked to stop
    ZELVOR_UNSUPPORTED = 81,    // some members use a method that is not supported
    ZELVOR_ENCRYPTED = 82,      // some members are encrypted and were not unpacked
};

// 0 when the file is a ZIP archive whose directory can be read. With AllCodes
// non-zero the reason of a failure is returned (9, 2, 51 or 52); else 1.
int ZELVOR_CALL Wiz_Validate(const char* archive, int AllCodes);

// Unpacks the members that the include list picks (all when ifnc is 0) and
// the exclude list does not drop, with the default limits.
int ZELVOR_CALL Wiz_SingleEntryUnzip(int ifnc, char** ifnv, int xfnc, char** xfnv, DCL* options,
                                     USERFUNCTIONS* callbacks);

// Scans the members (see ZelvorMember). ZELVOR_NOT_ZIP, ZELVOR_TRUNCATED or
// ZELVOR_DAMAGED when the directory cannot be read; ZELVOR_UNREADABLE when
// the file could not be opened or read, so that nothing is known of it;
// ZELVOR_STOPPED after a stop; else ZELVOR_OK, with the report saying what
// was passed over.
int ZELVOR_CALL Zelvor_ScanMembers(const ZelvorScanOptions* options, ZelvorScanReport* report);

// Names every file member of the archive in directory order, unpacking
// nothing. ZELVOR_NOT_ZIP, ZELVOR_TRUNCATED or ZELVOR_DAMAGED when the
// directory cannot be read; ZELVOR_UNREADABLE when the file could not be
// opened or read; ZELVOR_STOPPED when onName ended it; else ZELVOR_OK.
int ZELVOR_CALL Zelvor_ListMembers(const wchar_t* archive, ZELVORNAMEFN onName, void* context);

// The same with explicit limits (null: the defaults).
int ZELVOR_CALL Wiz_SingleEntryUnzipLimited(int ifnc, char** ifnv, int xfnc, char** xfnv, DCL* options,
                                            USERFUNCTIONS* callbacks, const ZelvorLimits* limits);

}  // extern "C"
