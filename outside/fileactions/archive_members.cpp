#include "outside/fileactions/archive_members.h"

#include "outside/archivenames/member_path.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <iterator>
#include <memory>
#include <string_view>

namespace veltrane {

namespace {

constexpr wchar_t kNoName[] = L"NO NAME";

// The name a member is filed under: sanitised, "NO NAME" when nothing is left.
std::wstring FiledMemberName(std::wstring_view name) {
    const std::u16string clean = archive::SanitisedMemberPath(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()));
    if (clean.empty()) return kNoName;
    return std::wstring(reinterpret_cast<const wchar_t*>(clean.data()), clean.size());
}

MemberPresence ZipHolds(const zelvor::ZelvorLibrary& zip, const std::wstring& archive, const std::wstring& wanted) {
    bool found = false;
    const int code = zip.ListMembers(archive, [&](const wchar_t* name) {
        found = FiledMemberName(name) == wanted;
        return !found;
    });
    if (found) return MemberPresence::Held;
    if (code == ZELVOR_OK || code == ZELVOR_NOT_ZIP || code == ZELVOR_TRUNCATED || code == ZELVOR_DAMAGED)
        return MemberPresence::NotHeld;
    return MemberPresence::Unknown;
}

MemberPresence RarHolds(const archive::RundakLibrary& rar, const std::wstring& archive, const std::wstring& wanted) {
    std::wstring name = archive;
    RAROpenArchiveDataEx open{};
    open.ArcNameW = name.data();
    open.OpenMode = RAR_OM_LIST;
    const archive::OpenRarArchive opened(rar, rar.Open(&open));
    void* const handle = opened.get();
    if (!handle || open.OpenResult != ERAR_SUCCESS) {
        const unsigned int refusal = open.OpenResult;
        return refusal == ERAR_EOPEN || refusal == ERAR_EREAD || refusal == ERAR_NO_MEMORY ? MemberPresence::Unknown
                                                                                           : MemberPresence::NotHeld;
    }
    // The header record is large: kept off the stack.
    auto header = std::make_unique<RARHeaderDataEx>();
    for (;;) {
        const int read = rar.ReadHeader(handle, header.get());
        if (read == ERAR_END_ARCHIVE) return MemberPresence::NotHeld;
        // A header that cannot be read hides what follows it.
        if (read != ERAR_SUCCESS) return MemberPresence::Unknown;
        header->FileNameW[std::size(header->FileNameW) - 1] = L'\0';
        const bool folder = (header->FileAttr & FILE_ATTRIBUTE_DIRECTORY) || (header->Flags & RHDF_DIRECTORY);
        if (!folder && FiledMemberName(header->FileNameW) == wanted) return MemberPresence::Held;
        if (rar.ProcessFile(handle, RAR_SKIP, nullptr, nullptr) != ERAR_SUCCESS) return MemberPresence::Unknown;
    }
}

}  // namespace

void ArchiveReaders::Load() const {
    if (loaded_) return;
    loaded_ = true;
    zip_ = zelvor::ZelvorLibrary::Load(programFolder_);
    rar_ = archive::RundakLibrary::Load(programFolder_);
}

MemberPresence ArchiveReaders::Holds(const std::wstring& archive, const std::wstring& memberPath) const {
    Load();
    const std::wstring wanted = FiledMemberName(memberPath);
    const std::wstring literal = text::LiteralPath(archive);
    // A file may be both kinds at once, as the scan reads it: either
    // reader's answer that it holds the member settles it, and one that could
    // not read it leaves the question open.
    const MemberPresence zip = zip_ ? ZipHolds(*zip_, literal, wanted) : MemberPresence::Unknown;
    if (zip == MemberPresence::Held) return zip;
    const MemberPresence rar = rar_ ? RarHolds(*rar_, literal, wanted) : MemberPresence::Unknown;
    if (rar == MemberPresence::Held) return rar;
    return zip == MemberPresence::Unknown || rar == MemberPresence::Unknown ? MemberPresence::Unknown
                                                                             : MemberPresence::NotHeld;
}

}  // namespace veltrane
