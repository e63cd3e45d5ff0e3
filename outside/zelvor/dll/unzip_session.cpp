/*
 * Lists, tests or unpacks the members of one ZIP archive, as the option flags ask. Run opens the
 * archive and reads its directory, then hands it to List or ExtractAll, which pick members through
 * the same name lists and add to the same counters. ExtractAll settles folder_ first, because
 * ExtractOne and CreateFolders build their paths from it. A member that fails is recorded through
 * Note and the loop goes on; only a stop request or the cap on total bytes ends it early. The
 * counters and remembered answers are not reset, so an object serves one Run.
 */
#include "outside/zelvor/dll/unzip_session.h"

#include "outside/archivenames/member_path.h"
#include "outside/zelvor/core/name_pattern.h"
#include "outside/zelvor/dll/ansi_names.h"
#include "outside/zelvor/dll/directory_result.h"
#include "outside/zelvor/dll/win_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace veltrane::zelvor {
namespace {

// How serious each result is, so the worst one is returned.
int Rank(int code) {
    // The numeric codes are not in order of severity: ZELVOR_ENCRYPTED is 82 but ranks below
    // ZELVOR_DAMAGED, which is 2. A code without a case here outranks all the listed ones.
    switch (code) {
    case ZELVOR_OK: return 0;
    case ZELVOR_WARNING: return 1;
    case ZELVOR_ENCRYPTED: return 2;
    case ZELVOR_UNSUPPORTED: return 3;
    case ZELVOR_DAMAGED: return 4;
    case ZELVOR_TRUNCATED: return 5;
    case ZELVOR_WRITE_FAILED: return 6;
    default: return 7;
    }
}

int CodeOf(MemberStatus status) {
    // A member over the size cap counts as passed over, hence only a warning. A status without a
    // case is reported as damage.
    switch (status) {
    case MemberStatus::Ok: return ZELVOR_OK;
    case MemberStatus::Encrypted: return ZELVOR_ENCRYPTED;
    case MemberStatus::UnsupportedMethod: return ZELVOR_UNSUPPORTED;
    case MemberStatus::TooLarge: return ZELVOR_WARNING;
    case MemberStatus::Truncated: return ZELVOR_TRUNCATED;
    case MemberStatus::WriteFailed: return ZELVOR_WRITE_FAILED;
    default: return ZELVOR_DAMAGED;
    }
}

// unsigned long has 32 bits on Windows, so a larger value is held at the maximum instead of
// wrapping: 5 GiB becomes 4294967295, not 1 GiB.
unsigned long Clamp32(uint64_t value) { return static_cast<unsigned long>(std::min<uint64_t>(value, ULONG_MAX)); }

bool IsPlainFolder(const std::string& path) {
    // The attributes are those of the link itself, not of its target, so a junction or symbolic
    // link to a folder shows the reparse flag and is refused.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string MethodText(const ZipEntry& entry) {
    if (entry.method == kMethodStored) return "Stored";
    if (entry.method == kMethodDeflated) return "Defl:N";
    return "Unk:" + std::to_string(entry.method);
}

}  // namespace

// The options record is held by reference and the callback table by pointer, so both must outlive
// the session; the limits are copied. The callback table may be null.
UnzipSession::UnzipSession(const DCL& options, USERFUNCTIONS* callbacks, const ZelvorLimits& limits,
                           std::vector<std::string> include, std::vector<std::string> exclude)
    : options_(options), callbacks_(callbacks), limits_(limits), include_(std::move(include)),
      exclude_(std::move(exclude)) {}

void UnzipSession::Note(int code) {
    // The result only moves to a higher rank: a warning noted after ZELVOR_WRITE_FAILED changes
    // nothing.
    if (Rank(code) > Rank(result_)) result_ = code;
}

void UnzipSession::Print(const std::string& text, int importance) {
    // fQuiet 1 keeps only the important messages, 2 none.
    if (!callbacks_ || !callbacks_->print || options_.fQuiet >= 2 || (options_.fQuiet == 1 && importance < 2)) return;
    // The callback takes a writable char*, so it gets a local copy that lives only for the call.
    // The length passed includes the line end.
    std::string line = text + "\n";
    callbacks_->print(line.data(), static_cast<unsigned long>(line.size()));
}

void UnzipSession::Totals(const ZipEntry& entry) {
    // These are the sizes the directory declares, not bytes written, so file members that are
    // later skipped or fail are counted too.
    totalCompressed_ += entry.compressedSize;
    totalUncompressed_ += entry.uncompressedSize;
}

int UnzipSession::Run() {
    // Returns from here to the directory check leave the totals in the callback table untouched.
    if (!options_.lpszZipFN || options_.ncflag) return ZELVOR_BAD_PARAMETER;
    FileSource source;
    if (!source.Open(options_.lpszZipFN)) {
        Print(std::string("cannot open ") + options_.lpszZipFN, 2);
        return UnreadArchiveCode(source, DirectoryStatus::NotZip);
    }
    const auto directory = ReadZipDirectory(source, limits_.maxMembers);
    if (directory.status != DirectoryStatus::Ok) return UnreadArchiveCode(source, directory.status);
    // A capped directory is still used: the members that were read are processed, and the result
    // is at least a warning.
    if (directory.entriesCapped) {
        Print("only the first " + std::to_string(directory.entries.size()) + " members are unpacked", 2);
        Note(ZELVOR_WARNING);
    }
    if (options_.nzflag && !directory.comment.empty()) Print(directory.comment, 2);

    // Listing is tested first, so it wins over test mode and writes nothing.
    if (options_.nvflag || options_.nZIflag) List(directory);
    else ExtractAll(source, directory);

    if (callbacks_) {
        callbacks_->TotalSizeComp = Clamp32(totalCompressed_);
        callbacks_->TotalSize = Clamp32(totalUncompressed_);
        // Per mille saved: 250 bytes packed from 1000 give 1000 - 250 = 750. The comparison also
        // keeps out a division by zero and a negative result when packing saved nothing.
        callbacks_->CompFactor =
            totalUncompressed_ > totalCompressed_ ? Clamp32(1000 - totalCompressed_ * 1000 / totalUncompressed_) : 0;
        callbacks_->NumMembers = Clamp32(picked_);
        callbacks_->cchComment = static_cast<uint16_t>(std::min<size_t>(directory.comment.size(), 0xFFFF));
    }
    // The order matters: a stop request hides every noted problem, and an empty pick is an error
    // only when an include list was given.
    if (stopped_) return ZELVOR_STOPPED;
    if (picked_ == 0 && !include_.empty()) return ZELVOR_NOTHING_FOUND;
    return result_;
}

void UnzipSession::List(const ZipDirectory& directory) {
    for (const auto& entry : directory.entries) {
        std::string name = MemberNameToAnsi(entry);
        if (!IsPicked(name, include_, exclude_, options_.C_flag != 0)) continue;
        ++picked_;
        Totals(entry);
        // The member is already counted, so the totals are right even without a listing callback.
        if (!callbacks_ || !callbacks_->SendApplicationMessage) continue;
        const unsigned ratio = entry.uncompressedSize > entry.compressedSize
                                   ? static_cast<unsigned>(1000 - entry.compressedSize * 1000 / entry.uncompressedSize)
                                   : 0;
        std::string method = MethodText(entry);
        // DOS dates and times are packed bit fields. A time of 0x4BC0 gives 0x4BC0 >> 11 = 9 and
        // (0x4BC0 >> 5) & 0x3F = 30, so 9:30; the seconds in the low five bits are not passed on.
        callbacks_->SendApplicationMessage(
            Clamp32(entry.uncompressedSize), Clamp32(entry.compressedSize), ratio, (entry.dosDate >> 5) & 0x0F,
            entry.dosDate & 0x1F, 1980 + (entry.dosDate >> 9), entry.dosTime >> 11, (entry.dosTime >> 5) & 0x3F,
            entry.IsEncrypted() ? '*' : ' ', name.data(), method.data(), entry.crc32, entry.IsEncrypted() ? 1 : 0);
    }
}

void UnzipSession::ExtractAll(const ByteSource& source, const ZipDirectory& directory) {
    folder_ = options_.lpszExtractDir && *options_.lpszExtractDir ? options_.lpszExtractDir : ".";
    while (folder_.size() > 1 && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
    if (folder_.size() == 2 && folder_[1] == ':') folder_ += '\\';  // "C:" alone would be C:'s current folder
    // CreateDirectoryA makes one level only, so the parent must exist. It also fails on a target
    // that is an existing link, which is therefore refused. Test mode needs no folder.
    if (!options_.ntflag && !IsPlainFolder(folder_) && !CreateDirectoryA(folder_.c_str(), nullptr)) {
        Print("cannot create " + folder_, 2);
        Note(ZELVOR_WRITE_FAILED);
        return;
    }
    MemberExtractor extractor(source, directory);
    for (size_t index = 0; index < directory.entries.size() && !stopped_; ++index) {
        const auto& entry = directory.entries[index];
        std::string name = MemberNameToAnsi(entry);
        // The name lists match the names as stored; blanks are replaced only for writing.
        if (!IsPicked(name, include_, exclude_, options_.C_flag != 0)) continue;
        if (options_.SpaceToUnderscore) std::replace(name.begin(), name.end(), ' ', '_');
        ++picked_;
        // Only the stop request and the total cap return false; the member that caused it stays
        // counted in picked_.
        if (!ExtractOne(extractor, entry, index, name)) break;
    }
}

bool UnzipSession::CreateFolders(const std::string& relative, bool includingLast) {
    std::string path = folder_;
    size_t start = 0;
    for (;;) {
        // Each pass adds one part. For "a\b\c.txt" without the last part, "a" and "a\b" are
        // created and "c.txt" is left to the caller; a name without "\" then creates nothing.
        const size_t end = relative.find('\\', start);
        if (end == std::string::npos && !includingLast) return true;
        path += '\\';
        path += relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An existing link could lead out of the target folder: only plain folders are entered.
        if (!IsPlainFolder(path) && !CreateDirectoryA(path.c_str(), nullptr)) return false;
        // Looks again at what now stands at the path, before the next part is created beneath it.
        if (!IsPlainFolder(path)) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

UnzipSession::Existing UnzipSession::DecideExisting(const std::string& path, const ZipEntry& entry) {
    // The tests run from the strongest rule to the weakest, so the user is asked only when neither
    // a flag, an earlier answer for all files nor the file dates decide.
    if (options_.noflag || replaceAll_) return Existing::Replace;
    if (replaceNone_) return Existing::Keep;
    if (options_.ExtractOnlyNewer || options_.nfflag) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        FILETIME local{}, memberTime{};
        // File times are UTC while DOS times are local, hence the conversion. Equal times keep the
        // file, and so does a date that cannot be read or converted.
        if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
            DosDateTimeToFileTime(entry.dosDate, entry.dosTime, &local) && LocalFileTimeToFileTime(&local, &memberTime))
            return CompareFileTime(&memberTime, &data.ftLastWriteTime) > 0 ? Existing::Replace : Existing::Keep;
        return Existing::Keep;
    }
    if (options_.PromptToOverwrite && callbacks_ && callbacks_->replace) {
        std::string question = path;
        // The two answers for all files are remembered for the rest of the run. IDM_REPLACE_NO and
        // unknown answers keep this file only.
        switch (callbacks_->replace(question.data())) {
        case IDM_REPLACE_ALL: replaceAll_ = true; return Existing::Replace;
        case IDM_REPLACE_YES: return Existing::Replace;
        case IDM_REPLACE_NONE: replaceNone_ = true; return Existing::Keep;
        default: return Existing::Keep;
        }
    }
    return Existing::Keep;
}

bool UnzipSession::ExtractOne(MemberExtractor& extractor, const ZipEntry& entry, size_t index,
                              const std::string& name) {
    const bool keepFolders = options_.ndflag != 0;
    if (entry.IsDirectory()) {
        if (!keepFolders || options_.ntflag) return true;
        const auto relative = archive::SafeMemberPath(name, true);
        // A failure here is only a warning, because file members create the folders they need
        // themselves.
        if (!relative || !CreateFolders(*relative, true)) {
            Print(name + ": folder not created", 2);
            Note(ZELVOR_WARNING);
        }
        return true;
    }
    Totals(entry);
    // The inner minimum keeps the unsigned subtraction from wrapping: a cap of 100 with 120
    // written leaves 0.
    const uint64_t remainingTotal = limits_.maxTotalBytes - std::min(totalWritten_, limits_.maxTotalBytes);
    if (entry.uncompressedSize > limits_.maxMemberBytes) {
        Print(name + ": " + DescribeMemberStatus(MemberStatus::TooLarge), 2);
        Note(ZELVOR_WARNING);
        return true;
    }
    // Unlike the member cap, this ends the run: with 100 MiB left, a 200 MiB member stops it even
    // if a 1 MiB member follows.
    if (entry.uncompressedSize > remainingTotal) {
        Print("the archive unpacks to more than the size limit; the rest is not unpacked", 2);
        Note(ZELVOR_WARNING);
        return false;
    }
    if (options_.ntflag) {
        DiscardSink discard;
        const auto status = extractor.Extract(entry, discard, remainingTotal);
        // Tested bytes spend the total cap too, although nothing reaches the disk.
        totalWritten_ += extractor.written();
        Print(name + ": " + DescribeMemberStatus(status), status == MemberStatus::Ok ? 1 : 2);
        Note(CodeOf(status));
        return true;
    }
    // This must come before the sink is created, because FileSink::Create deletes a file of the
    // same name.
    if (entry.IsEncrypted() || (entry.method != kMethodStored && entry.method != kMethodDeflated)) {
        // Reported without creating any file.
        const auto status = entry.IsEncrypted() ? MemberStatus::Encrypted : MemberStatus::UnsupportedMethod;
        Print(name + ": " + DescribeMemberStatus(status), 2);
        Note(CodeOf(status));
        return true;
    }

    auto relative = archive::SafeMemberPath(name, keepFolders);
    // MAX_PATH is 260 and includes the closing null, so 259 characters are the most: a folder of
    // 200 takes a relative path of up to 58.
    if (!relative || folder_.size() + 1 + relative->size() >= MAX_PATH) {
        relative = archive::GeneratedMemberName(index);
        Print(name + ": unusable name, written as " + *relative, 2);
        Note(ZELVOR_WARNING);
    }
    // The generated name can still be too long when the folder itself is, so the length is tested
    // again.
    if (folder_.size() + 1 + relative->size() >= MAX_PATH || (keepFolders && !CreateFolders(*relative, false))) {
        Print(name + ": " + DescribeMemberStatus(MemberStatus::WriteFailed), 2);
        Note(ZELVOR_WRITE_FAILED);
        return true;
    }
    const std::string path = folder_ + "\\" + *relative;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A folder of that name cannot be replaced by a file, so it is tested first and the user
        // is not asked about it.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || DecideExisting(path, entry) == Existing::Keep) {
            Print(name + ": existing file kept");
            return true;
        }
    } else if (options_.nfflag) {
        return true;  // freshening touches only files that exist
    }

    FileSink sink;
    if (!sink.Create(path)) {
        Print(name + ": " + DescribeMemberStatus(MemberStatus::WriteFailed), 2);
        Note(ZELVOR_WRITE_FAILED);
        return true;
    }
    const auto status = extractor.Extract(entry, sink, std::min(limits_.maxMemberBytes, remainingTotal));
    // Added before the status is looked at, so the output of a failed member counts against the
    // total as well.
    totalWritten_ += extractor.written();
    if (status != MemberStatus::Ok) {
        // The sink's handle shares no access, so the partial file cannot be deleted until it is
        // closed.
        sink.Close();
        DeleteFileA(path.c_str());
        Print(name + ": " + DescribeMemberStatus(status), 2);
        Note(CodeOf(status));
        return true;
    }
    // Closing must come before the service callback, which could not open the file while the sink
    // holds it unshared.
    sink.Finish(entry.dosDate, entry.dosTime);
    Print("  inflating: " + name);
    if (callbacks_ && callbacks_->ServCallBk) {
        const std::string written = folder_ + "/" + *relative;
        if (callbacks_->ServCallBk(written.c_str(), Clamp32(entry.uncompressedSize)) != 0) {
            // The file just written stays; Run turns this flag into ZELVOR_STOPPED.
            stopped_ = true;
            return false;
        }
    }
    return true;
}

}  // namespace veltrane::zelvor
