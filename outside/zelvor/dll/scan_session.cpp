/*
 * Walks an archive's directory and hands each member that yields bytes to a callback, in memory or
 * as a temporary file. Run opens the file and reads the directory, then ScanOne unpacks one member
 * at a time through a SpillSink. The report, the running total of unpacked bytes and the memory
 * buffer are shared by all members. A nonzero answer from the callback ends the run.
 */
#include "outside/zelvor/dll/scan_session.h"

#include "outside/zelvor/dll/ansi_names.h"
#include "outside/zelvor/dll/directory_result.h"
#include "outside/zelvor/dll/win_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace veltrane::zelvor {
namespace {

constexpr wchar_t kSpillName[] = L"zelvor-member.scanobj";

// The member's bytes: in memory up to a size, then moved into a file, so a
// large member never has to be held whole.
class SpillSink final : public OutputSink {
public:
    // The buffer belongs to the caller and is reused from member to member, so the previous
    // member's bytes are dropped here.
    SpillSink(std::vector<uint8_t>& memory, uint64_t maxMemory, std::wstring spillPath)
        : memory_(memory), maxMemory_(maxMemory), spillPath_(std::move(spillPath)) {
        memory_.clear();
    }
    // Runs when ScanOne returns, after the callback, so the unpacked path is only valid during
    // that call. The file is closed and its attributes reset first, because DeleteFileW fails on a
    // read-only file.
    ~SpillSink() override {
        file_.Close();
        if (spilled_) {
            SetFileAttributesW(spillPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(spillPath_.c_str());
        }
    }
    SpillSink(const SpillSink&) = delete;
    SpillSink& operator=(const SpillSink&) = delete;

    bool Write(std::span<const uint8_t> bytes) override {
        if (!spilled_) {
            // The limit itself still fits: with a limit of 100 and 60 bytes held, 40 more stay in
            // memory, while 41 move the 60 to the file and follow them there.
            if (memory_.size() + bytes.size() <= maxMemory_) {
                memory_.insert(memory_.end(), bytes.begin(), bytes.end());
                return true;
            }
            if (!Spill()) return false;
        }
        return file_.Write(bytes);
    }
    // Closes the file so the caller can open it.
    void Finish() { file_.Close(); }
    bool spilled() const { return spilled_; }
    const std::wstring& spillPath() const { return spillPath_; }

private:
    bool Spill() {
        if (spillPath_.empty() || !file_.Create(spillPath_)) return false;
        // Set only once the file exists, so the destructor deletes no file this sink did not
        // create, yet before the write, so a failed write is still cleaned up.
        spilled_ = true;
        const bool ok = file_.Write(memory_);
        memory_.clear();
        return ok;
    }

    std::vector<uint8_t>& memory_;
    uint64_t maxMemory_;
    std::wstring spillPath_;
    FileSink file_;
    bool spilled_ = false;
};

}  // namespace

int ScanSession::Run() {
    FileSource source;
    if (!options_.archive) return ZELVOR_NOT_ZIP;
    if (!source.Open(options_.archive)) return UnreadArchiveCode(source, DirectoryStatus::NotZip);
    // With no practical cap on members, directoryCut can only come from the directory reader's
    // byte limit.
    const auto directory = ReadZipDirectory(source, std::numeric_limits<uint32_t>::max());
    if (directory.status != DirectoryStatus::Ok) return UnreadArchiveCode(source, directory.status);
    report_.directoryCut = directory.entriesCapped ? 1 : 0;
    // One extractor serves the whole archive, because it must remember the spans of earlier
    // members to detect overlaps.
    MemberExtractor extractor(source, directory);
    for (size_t index = 0; index < directory.entries.size(); ++index) {
        const auto& entry = directory.entries[index];
        // Folders are skipped but keep their index: a file after one folder is member 1 in the
        // report, with index 1 rather than 0.
        if (entry.IsDirectory()) continue;
        if (!ScanOne(extractor, entry, static_cast<uint32_t>(index))) return ZELVOR_STOPPED;
    }
    return ZELVOR_OK;
}

// With a member limit of 50, a stop at 30 bytes left counts as overLimit; with 50 or more left it
// counts as tooLarge.
void ScanSession::Count(MemberStatus status, uint64_t bound) {
    switch (status) {
    case MemberStatus::Ok: break;
    case MemberStatus::Encrypted: ++report_.encrypted; break;
    case MemberStatus::UnsupportedMethod: ++report_.unsupported; break;
    case MemberStatus::TooLarge:
        // Stopped by what was left of the total rather than by the member's own limit.
        if (bound < options_.maxMemberBytes) ++report_.overLimit;
        else ++report_.tooLarge;
        break;
    case MemberStatus::WriteFailed: ++report_.unwritable; break;
    default: ++report_.damaged; break;
    }
}

bool ScanSession::ScanOne(MemberExtractor& extractor, const ZipEntry& entry, uint32_t index) {
    ++report_.members;
    // The inner min keeps the unsigned subtraction from wrapping; once the total is used up, the
    // bound is 0.
    const uint64_t remainingTotal = options_.maxTotalBytes - std::min(totalProduced_, options_.maxTotalBytes);
    const uint64_t bound = std::min(options_.maxMemberBytes, remainingTotal);
    std::wstring spillPath;
    if (options_.workFolder && *options_.workFolder) {
        spillPath = options_.workFolder;
        if (spillPath.back() != L'\\' && spillPath.back() != L'/') spillPath += L'\\';
        spillPath += kSpillName;
    }
    SpillSink sink(memory_, options_.maxMemoryBytes, spillPath);
    const MemberStatus status = extractor.Extract(entry, sink, bound);
    // Failed members count too, so their output also uses up the total.
    totalProduced_ += extractor.written();
    // A member whose bytes came out but do not check is still handed over:
    // whatever it holds is scanned, and the archive is known to be damaged.
    const bool damagedBytes =
        status == MemberStatus::BadCrc || (status == MemberStatus::DataError && extractor.written() > 0);
    // A DataError without any output has nothing to scan and is only counted.
    if (status != MemberStatus::Ok && !damagedBytes) {
        Count(status, bound);
        return true;
    }
    if (damagedBytes) ++report_.damaged;
    sink.Finish();
    // Gives an empty member a non-null pointer, since null bytes mean the data is in the file.
    static constexpr uint8_t kNoBytes[1] = {0};
    // Must outlive the callback, as member.name points into it.
    const std::wstring name = SanitisedMemberName(entry);
    ZelvorMember member{};
    member.structSize = sizeof member;
    member.name = name.c_str();
    member.bytes = sink.spilled() ? nullptr : (memory_.empty() ? kNoBytes : memory_.data());
    member.unpackedPath = sink.spilled() ? sink.spillPath().c_str() : nullptr;
    member.size = extractor.written();
    member.damaged = damagedBytes ? 1 : 0;
    member.index = index;
    ++report_.handedOver;
    return !options_.onMember || options_.onMember(&member, options_.context) == 0;
}

}  // namespace veltrane::zelvor
