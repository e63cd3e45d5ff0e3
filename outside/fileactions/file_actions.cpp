#include "outside/fileactions/file_actions.h"

#include "libs/win32/scoped_handles.h"

#include "outside/archivenames/member_path.h"
#include "outside/fileactions/quarantine_format.h"
#include "suite/processes/process_control.h"
#include "suite/text/literal_path.h"

#include <cstdio>

namespace veltrane {

namespace {

constexpr DWORD kChunk = 1 << 20;

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(text::LiteralPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

std::wstring FileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// At most this much of the original name goes into its copy's name: with
// the rest of that name it stays within every file system's 255 units (or
// bytes of UTF-8) to a name. The copy records the whole original path.
constexpr size_t kNameKeptInCopy = 64;

// The copy's file name, "<name>.<unique>.quarantine", with a "_" in front
// when the system would take that name for a device ("nul.com.<unique>..."
// and "CON.<unique>..." name NUL and CON): every program that lists or
// removes the folder's files then reaches the copy as the file it is.
std::wstring QuarantineName(const std::wstring& original, const wchar_t* unique) {
    std::wstring name = FileName(original);
    if (name.size() > kNameKeptInCopy) {
        const wchar_t last = name[kNameKeptInCopy - 1];
        name.resize(last >= 0xD800 && last <= 0xDBFF ? kNameKeptInCopy - 1 : kNameKeptInCopy);  // whole characters
    }
    name += unique;
    name += L".quarantine";
    if (archive::IsDeviceName(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size())))
        name.insert(0, 1, L'_');
    return name;
}

// Opens a new working file for the copy of original, under a name that no
// copy holds yet: the clock's tick and the process make the name unique
// between processes, and a name already taken (two files of one name within
// one tick of the clock) gets a number behind them, so no copy is ever
// written over another. Written under the working name first, no
// half-written file ever carries the quarantine extension; both names are
// opened as written, never as a device.
win32::ScopedHandle CreateWorkingFile(const std::wstring& folder, const std::wstring& original, unsigned long tick,
                                      std::wstring& finalPath, std::wstring& working) {
    constexpr int kAttempts = 1000;
    const unsigned long process = GetCurrentProcessId() & 0xFFFF;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wchar_t unique[48];
        if (attempt == 0) std::swprintf(unique, 48, L".%08lX%04lX", tick, process);
        else std::swprintf(unique, 48, L".%08lX%04lX-%d", tick, process, attempt);
        finalPath = folder + L"\\" + QuarantineName(original, unique);
        working = text::LiteralPath(finalPath + L".partial");
        if (GetFileAttributesW(text::LiteralPath(finalPath).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        win32::ScopedHandle file(
            CreateFileW(working.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return {};
}

bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(size < kChunk ? size : kChunk);
        if (!WriteFile(file, data, part, &written, nullptr) || written != part) return false;
        data += part;
        size -= part;
    }
    return true;
}

bool ReadExactly(HANDLE file, uint8_t* data, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, data, size, &read, nullptr) && read == size;
}

// Compares a quarantine file with the original it was made from.
bool VerifyQuarantineCopy(const std::wstring& original, const std::wstring& copy, uint64_t expectedChecksum) {
    std::wstring recordedPath;
    std::vector<uint8_t> bytes;
    if (!FileActions::ReadQuarantineFile(copy, recordedPath, bytes) || recordedPath != original) return false;
    quarantine::Checksum checksum;
    checksum.Add(bytes);
    return checksum.value() == expectedChecksum;
}

}  // namespace

StoredObject LocateStoredObject(const std::wstring& stored, bool inArchive, const ArchiveReaders& readers) {
    if (!inArchive) return {stored, false, CheckFilePresence(stored)};
    bool unknown = false;
    for (size_t member = stored.rfind(kMemberSeparator); member != std::wstring::npos && member > 0;
         member = stored.rfind(kMemberSeparator, member - 1)) {
        std::wstring archive = stored.substr(0, member);
        if (!IsExistingFile(archive)) {
            unknown = unknown || CheckFilePresence(archive) == FilePresence::Unreachable;
            continue;
        }
        switch (readers.Holds(archive, stored.substr(member + 3))) {
        case MemberPresence::Held: return {std::move(archive), true, FilePresence::Present};
        case MemberPresence::Unknown: unknown = true; break;
        case MemberPresence::NotHeld: break;
        }
    }
    // An archive that could not be read, or a drive that does not answer,
    // keeps the detection pending: it may still be there.
    return {std::wstring(), true, unknown ? FilePresence::Unreachable : FilePresence::Gone};
}

std::optional<std::wstring> FileActions::CheckDetectionPath(const std::wstring& path, bool inArchive) const {
    const size_t nul = path.find(L'\0');
    const std::wstring text = nul == std::wstring::npos ? path : path.substr(0, nul);
    if (!IsFullPath(text)) return std::nullopt;
    if (!inArchive) return text;
    // A member stands behind its archive's full path and a "^^^", and has a name.
    const size_t member = text.find(kMemberSeparator, 3);
    if (member == std::wstring::npos || member + 3 >= text.size()) return std::nullopt;
    return text;
}

std::optional<std::wstring> FileActions::GetDisplayPath(const std::wstring& stored, bool inArchive) const {
    auto checked = CheckDetectionPath(stored, inArchive);
    if (!checked || !inArchive) return checked;
    std::wstring display = *checked;
    for (size_t at = display.find(kMemberSeparator); at != std::wstring::npos;
         at = display.find(kMemberSeparator, at + 3))
        display.replace(at, 3, L" - ");
    return display;
}

std::optional<std::wstring> FileActions::ResolveObjectPath(const std::wstring& stored, bool inArchive) const {
    return CheckDetectionPath(stored, inArchive);
}

bool FileActions::RemoveFile(const std::wstring& file) const {
    // The name as written: a name ending in a dot or blank is never its twin without them.
    const std::wstring literal = text::LiteralPath(file);
    const DWORD attributes = GetFileAttributesW(literal.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(literal.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(literal.c_str());
    return GetFileAttributesW(literal.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool FileActions::QuarantineFile(const std::wstring& original, const std::wstring& installFolder,
                                 std::wstring* quarantinePath) const {
    win32::ScopedHandle source(CreateFileW(text::LiteralPath(original).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(source.get(), &size)) return false;

    const std::wstring folder = installFolder + L"\\Quarantine";
    CreateDirectoryW(text::LiteralPath(folder).c_str(), nullptr);
    std::wstring finalPath;
    std::wstring working;

    quarantine::Checksum checksum;
    {
        win32::ScopedHandle target = CreateWorkingFile(folder, original, tick_(), finalPath, working);
        if (!target) return false;
        quarantine::Header header;
        header.originalSize = static_cast<uint64_t>(size.QuadPart);
        header.originalPath.assign(original.begin(), original.end());
        const auto placeholder = quarantine::EncodeHeader(header);  // checksum filled in afterwards
        bool ok = WriteAll(target.get(), placeholder.data(), placeholder.size());
        std::vector<uint8_t> buffer(kChunk);
        uint64_t position = 0;
        while (ok && position < header.originalSize) {
            DWORD read = 0;
            if (!ReadFile(source.get(), buffer.data(), kChunk, &read, nullptr) || read == 0) {
                ok = false;
                break;
            }
            checksum.Add({buffer.data(), read});
            quarantine::Transform({buffer.data(), read}, position);
            ok = WriteAll(target.get(), buffer.data(), read);
            position += read;
        }
        ok = ok && position == header.originalSize;
        if (ok) {
            header.checksum = checksum.value();
            const auto finalHeader = quarantine::EncodeHeader(header);
            ok = SetFilePointer(target.get(), 0, nullptr, FILE_BEGIN) == 0 &&
                 WriteAll(target.get(), finalHeader.data(), finalHeader.size()) && FlushFileBuffers(target.get());
        }
        if (!ok) {
            DeleteFileW(working.c_str());
            return false;
        }
    }
    if (!VerifyQuarantineCopy(original, working, checksum.value()) ||
        !MoveFileExW(working.c_str(), text::LiteralPath(finalPath).c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(working.c_str());
        return false;
    }
    if (quarantinePath) *quarantinePath = finalPath;
    return true;
}

bool FileActions::ReadQuarantineFile(const std::wstring& quarantinePath, std::wstring& originalPath,
                                     std::vector<uint8_t>& bytes) {
    win32::ScopedHandle file(CreateFileW(text::LiteralPath(quarantinePath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    std::vector<uint8_t> fixed(quarantine::kFixedHeaderSize);
    if (!ReadExactly(file.get(), fixed.data(), static_cast<DWORD>(fixed.size()))) return false;
    const uint32_t units = fixed[28] | (fixed[29] << 8) | (fixed[30] << 16) | (uint32_t{fixed[31]} << 24);
    if (units > quarantine::kMaxPathUnits) return false;
    fixed.resize(quarantine::kFixedHeaderSize + 2 * units);
    if (!ReadExactly(file.get(), fixed.data() + quarantine::kFixedHeaderSize, 2 * units)) return false;
    size_t headerSize = 0;
    const auto header = quarantine::DecodeHeader(fixed, headerSize);
    if (!header) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) ||
        static_cast<uint64_t>(size.QuadPart) != headerSize + header->originalSize)
        return false;
    bytes.resize(static_cast<size_t>(header->originalSize));
    for (size_t done = 0; done < bytes.size();) {
        const DWORD part = static_cast<DWORD>(bytes.size() - done < kChunk ? bytes.size() - done : kChunk);
        if (!ReadExactly(file.get(), bytes.data() + done, part)) return false;
        done += part;
    }
    quarantine::Transform(bytes, 0);
    quarantine::Checksum checksum;
    checksum.Add(bytes);
    if (checksum.value() != header->checksum) return false;
    originalPath.assign(header->originalPath.begin(), header->originalPath.end());
    return true;
}

std::vector<ProcessEntry> FileActions::ListProcesses() const {
    std::vector<ProcessEntry> processes;
    for (const app::ProcessEntry& entry : app::GetProcessList())
        processes.push_back({entry.processId, entry.parentProcessId, entry.threadCount, entry.exeName});
    return processes;
}

std::wstring FileActions::GetProcessPath(uint32_t processId) const {
    return app::GetProcessImagePath(processId, devices_ ? *devices_ : app::BuildDeviceTable());
}

bool FileActions::GetProcessCount(ProcessTable& table) const {
    table = ProcessTable{};
    const std::vector<ProcessEntry> processes = ListProcesses();
    if (processes.empty()) return false;
    for (const ProcessEntry& process : processes) {
        if (table.count == ProcessTable::kMaxProcesses) break;
        table.records[static_cast<size_t>(++table.count)] = process;
    }
    return true;
}

void FileActions::RefreshProcesses() { devices_ = app::BuildDeviceTable(); }

void FileActions::ReleaseProcesses() { devices_.reset(); }

bool FileActions::KillProcess(uint32_t processId) const { return app::TerminateProcessById(processId, 1, 5000); }

app::ImageKillResult FileActions::KillProcessShown(uint32_t processId, const std::wstring& imagePath,
                                                   const std::wstring& imageName) const {
    return app::TerminateProcessRunning(processId, imagePath, imageName, devices_ ? *devices_ : app::BuildDeviceTable(),
                                        1, 5000);
}

}  // namespace veltrane
