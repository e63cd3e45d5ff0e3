#include "outside/rundak/dll/archive_session.h"

#include <cstring>
#include <optional>
#include <vector>

#include "outside/archivenames/member_path.h"
#include "outside/rundak/rar_headers.h"

namespace rundak::win {
namespace {

constexpr size_t kNameChars = 1024;

std::wstring Widen(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring FromCodePage(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return {};
    const int count = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (count <= 0) return {};
    std::wstring out(size_t(count), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), out.data(), count);
    return out;
}

// The member name as Windows shows it: names without a Unicode form were
// written in the OEM code page by the archiver on MS-DOS, OS/2 and Windows.
std::wstring DisplayName(const MemberEntry& entry) {
    std::wstring name;
    const bool dosLike = entry.hostOs == uint32_t(HostOs::MsDos) || entry.hostOs == uint32_t(HostOs::Os2) ||
                         entry.hostOs == uint32_t(HostOs::Windows);
    if (entry.nameIsRaw && dosLike) name = FromCodePage(entry.rawName, CP_OEMCP);
    if (name.empty()) name = Widen(entry.name);
    const size_t nul = name.find(L'\0');
    if (nul != std::wstring::npos) name.resize(nul);
    for (wchar_t& c : name)
        if (c == L'/') c = L'\\';
    return name;
}

template <size_t N>
void CopyWide(wchar_t (&target)[N], const std::wstring& text) {
    const size_t count = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), count * sizeof(wchar_t));
    target[count] = L'\0';
}

template <size_t N>
void CopyAnsi(char (&target)[N], const std::wstring& text) {
    target[0] = '\0';
    if (text.empty()) return;
    const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), target, int(N - 1), nullptr,
                                            nullptr);
    // A name that does not fit is cut; a conversion failure leaves it empty.
    target[written > 0 ? written : 0] = '\0';
}

bool HasParentReference(const std::wstring& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        if (path.compare(start, end - start, L"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Creates every folder of `path` below `root` (the last component is the file).
void CreateParentFolders(const std::wstring& root, const std::wstring& relative) {
    size_t at = 0;
    while ((at = relative.find(L'\\', at)) != std::wstring::npos) {
        CreateDirectoryW((root + relative.substr(0, at)).c_str(), nullptr);
        ++at;
    }
}

}  // namespace

int ErrorCode(Status status) {
    switch (status) {
    case Status::Ok: return ERAR_SUCCESS;
    case Status::EndOfArchive: return ERAR_END_ARCHIVE;
    case Status::NotArchive: return ERAR_BAD_ARCHIVE;
    case Status::BadArchive: return ERAR_BAD_ARCHIVE;
    case Status::BadData: return ERAR_BAD_DATA;
    case Status::Unsupported: return ERAR_UNKNOWN_FORMAT;
    case Status::Encrypted: return ERAR_MISSING_PASSWORD;
    case Status::SplitMember: return ERAR_EOPEN;
    case Status::ReadError: return ERAR_EREAD;
    case Status::WriteError: return ERAR_EWRITE;
    }
    return ERAR_UNKNOWN;
}

ArchiveSession::ArchiveSession(const std::wstring& path) : path_(path), source_(path), reader_(source_) {}

int ArchiveSession::Open(unsigned int& flags) {
    flags = 0;
    if (!source_.Valid()) return ERAR_EOPEN;
    const Status status = reader_.Open();
    // Bytes that could not be read are no verdict on the archive.
    if (status != Status::Ok && source_.ReadFailed()) return ERAR_EREAD;
    if (status == Status::Encrypted) flags |= ROADF_ENCHEADERS;
    if (status != Status::Ok) return ErrorCode(status);
    if (reader_.multiVolume()) flags |= ROADF_VOLUME;
    if (reader_.solid()) flags |= ROADF_SOLID;
    return ERAR_SUCCESS;
}

int ArchiveSession::ReadHeader(RARHeaderDataEx& header) {
    haveEntry_ = false;
    const Status status = reader_.Next(entry_);
    if (status == Status::BadArchive) return ERAR_BAD_DATA;  // a damaged header
    if (status != Status::Ok) return ErrorCode(status);
    haveEntry_ = true;

    std::memset(&header, 0, sizeof(header));
    CopyWide(header.ArcNameW, path_);
    CopyAnsi(header.ArcName, path_);
    const std::wstring name = DisplayName(entry_);
    CopyWide(header.FileNameW, name);
    CopyAnsi(header.FileName, name);
    unsigned int flags = 0;
    if (entry_.splitBefore) flags |= RHDF_SPLITBEFORE;
    if (entry_.splitAfter) flags |= RHDF_SPLITAFTER;
    if (entry_.isEncrypted) flags |= RHDF_ENCRYPTED;
    if (entry_.isSolid) flags |= RHDF_SOLID;
    if (entry_.isDirectory) flags |= RHDF_DIRECTORY;
    header.Flags = flags;
    header.PackSize = unsigned(entry_.packedSize);
    header.PackSizeHigh = unsigned(entry_.packedSize >> 32);
    header.UnpSize = unsigned(entry_.unpackedSize);
    header.UnpSizeHigh = unsigned(entry_.unpackedSize >> 32);
    header.HostOS = entry_.hostOs;
    header.FileCRC = entry_.crc;
    header.FileTime = entry_.dosTime;
    header.UnpVer = entry_.unpackVersion;
    header.Method = entry_.method;
    header.FileAttr = entry_.attributes;
    header.DictSize = unsigned(entry_.dictionarySize / 1024);
    return ERAR_SUCCESS;
}

int ArchiveSession::Process(int operation, const wchar_t* destPath, const wchar_t* destName) {
    if (!haveEntry_) return ERAR_UNKNOWN;
    haveEntry_ = false;
    switch (operation) {
    case RAR_SKIP:
        return ERAR_SUCCESS;  // a solid archive unpacks it into nothing on the next read
    case RAR_TEST: {
        DiscardSink discard;
        return ErrorCode(reader_.Extract(discard));
    }
    case RAR_EXTRACT:
        return Extract(destPath, destName);
    default:
        return ERAR_UNKNOWN;
    }
}

int ArchiveSession::Extract(const wchar_t* destPath, const wchar_t* destName) {
    std::wstring target;
    if (destName != nullptr && destName[0] != L'\0') {
        target = destName;
        // The caller names the file; still refuse a name that climbs folders.
        if (target.size() >= 32767 || HasParentReference(target)) return ERAR_ECREATE;
    } else {
        const std::optional<std::u16string> relative = veltrane::archive::SafeMemberPath(entry_.name, true);
        if (!relative) return ERAR_ECREATE;
        std::wstring root = destPath != nullptr ? destPath : L"";
        if (!root.empty() && root.back() != L'\\' && root.back() != L'/') root += L'\\';
        if (HasParentReference(root)) return ERAR_ECREATE;
        const std::wstring relativePath = Widen(*relative);
        CreateParentFolders(root, relativePath);
        target = root + relativePath;
    }

    const Status check = reader_.CheckExtractable();
    if (check != Status::Ok) {
        DiscardSink nothing;
        reader_.Extract(nothing);  // marks the member done without reading it
        return ErrorCode(check);
    }
    if (entry_.isDirectory) {
        DiscardSink nothing;
        reader_.Extract(nothing);
        if (!CreateDirectoryW(target.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return ERAR_ECREATE;
        return ERAR_SUCCESS;
    }
    FileSink sink(target);
    if (!sink.Valid()) {
        DiscardSink nothing;
        reader_.Extract(nothing);  // keeps a solid archive's dictionary in step
        return ERAR_ECREATE;
    }
    const Status status = reader_.Extract(sink);
    // Data that came out but does not check (a wrong check value, a stream
    // cut short) is kept, as other RAR readers keep it: the answer still says
    // damaged, and the caller may look at what is there.
    if (status == Status::BadData && sink.written() > 0) return sink.Commit() ? ERAR_BAD_DATA : ERAR_EWRITE;
    if (status != Status::Ok) return ErrorCode(status);  // the sink deletes the partial file
    return sink.Commit() ? ERAR_SUCCESS : ERAR_EWRITE;
}

}  // namespace rundak::win
