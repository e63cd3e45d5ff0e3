// The scan loop: targets to folder walks, and the per-file scan that every
// walk, archive member and real-time event ends in.
#pragma once

#include "engine/main/engine_resources.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veltrane::engine {

void ScanTargets(Engine& engine, bool powerScan);

// The walker asks before it enters a folder (path ending in "\").
bool IsExcludedFolder(const EngineState& state, const std::wstring& folder);

// path: the file to open (for an archive member, its unpacked copy); size: its
// byte count. Sets abort to 1 when the scan must stop.
void ScanFile(Engine& engine, const std::wstring& path, double size, bool inArchive, int32_t& abort);
// The same scan for an archive member held in memory (CurrentMemberName
// names it): counted, filtered by its own name, shown and tested as a member
// unpacked to disk would be.
void ScanMemberBytes(Engine& engine, std::span<const uint8_t> bytes, int32_t& abort);

// Report labels (language keys) of the reasons an object was not scanned.
inline constexpr wchar_t kNotScannedUnreadable[] = L"TEXT_NOT_SCANNED_UNREADABLE";
// An archive some of whose members were not scanned (a limit, encryption, an
// archive inside it), or whose content is damaged.
inline constexpr wchar_t kNotScannedArchivePart[] = L"TEXT_NOT_SCANNED_ARCHIVE_PART";
inline constexpr wchar_t kNotScannedArchiveDamaged[] = L"TEXT_NOT_SCANNED_ARCHIVE_DAMAGED";
// A file or folder whose path is longer than the system can open.
inline constexpr wchar_t kNotScannedTooLong[] = L"TEXT_NOT_SCANNED_TOO_LONG";
// An archive of a kind whose reader (Zelvor.dll, Rundak.dll) could not be loaded.
inline constexpr wchar_t kNotScannedNoReader[] = L"TEXT_NOT_SCANNED_ARCHIVE_NO_READER";
// A program whose section table asks for more hashing than the bounds allow.
inline constexpr wchar_t kNotScannedSections[] = L"TEXT_NOT_SCANNED_SECTIONS";
// A program with an executable section whose data runs past the end of the file.
inline constexpr wchar_t kNotScannedSectionPastEnd[] = L"TEXT_NOT_SCANNED_SECTION_PAST_END";
// A file whose read failed (not for another program's lock) or came short
// of its size: a drive that stopped answering, a file cut while it was read.
inline constexpr wchar_t kNotScannedReadFailed[] = L"TEXT_NOT_SCANNED_READ_FAILED";
// A detection whose row could not be written to the threat database.
inline constexpr wchar_t kNotStoredDetection[] = L"TEXT_NOT_STORED_DETECTION";
// The object of such a detection, "<display path> (<threat>)", and its line
// after that label (the object alone when the label is not loaded).
std::wstring NotStoredObject(const std::wstring& displayPath, const std::wstring& threatName);
std::wstring NotStoredLine(const std::wstring& label, const std::wstring& object);

// An object whose content could not be scanned (a file that cannot be
// opened, an archive not fully unpacked): counted apart from the scanned
// ones, named to the window (which shows it as the progress text and counts
// it) and in a single-path scan's report.
void ReportNotScanned(Engine& engine, const std::wstring& objectText, std::wstring_view reportLabelKey);

// The scan's end: the detections whose rows could not be written are tried
// once more, and those still not written are named (object and threat) to
// the window and in a single-path scan's report, counted as not fully
// scanned objects.
void NameUnfiledDetections(Engine& engine);

// Carries out the configured action on exactly this file on disk; returns
// the action actually achieved (MalActionNone when it failed or none was
// asked). A file already gone counts as done (see ActOnFile).
MalAction ApplyActionMode(Engine& engine, const std::wstring& path);
// The action buttons of the threat toast: 1 remove, 2 quarantine.
MalAction ApplyUserAction(Engine& engine, const std::wstring& path, int32_t action);

}  // namespace veltrane::engine
