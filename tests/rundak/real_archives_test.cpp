// The real archives of libarchive's test suite (RAR 2.9/3.x and RAR 5, made by
// the RAR archiver, and archives that once crashed or hung other readers),
// each read to its end by the core. The byte references are the members a
// reference extractor wrote ("expected.tsv" beside the archives); the table
// below states, per archive, what this library opens and which members it
// refuses, and why.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "outside/rundak/archive_reader.h"
#include "outside/rundak/member_name.h"
#include "tests/rundak/archive_listing.h"
#include "tests/rundak/md5.h"

namespace rundak::testing {
namespace {

const std::filesystem::path kFolder = std::filesystem::path(RUNDAK_FIXTURES) / "libarchive";

// A member the library does not unpack, and the reason it gives. "*" stands
// for every member of the archive.
struct Refusal {
    const char* member;
    Status status;
};

struct RealArchive {
    const char* file;
    Status open;
    std::vector<Refusal> refused;
    // The archive whose reference lines are byte references for this one's
    // members: itself when the reference extractor read it without error.
    const char* reference = nullptr;
};

// Printed as the case's name.
std::string CaseName(const ::testing::TestParamInfo<RealArchive>& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

const std::vector<RealArchive> kArchives = {
    // RAR 2.9/3.x.
    {"rar.rar", Status::Ok, {}},
    {"rar_binary_data.rar", Status::Ok, {}},                    // LZ, 1 MB of random bytes
    {"rar_compress_normal.rar", Status::Ok, {}},                // LZ
    {"rar_filter.rar", Status::Ok, {}},                         // LZ with the E8E9 and delta filters
    {"rar_noeof.rar", Status::Ok, {}},
    {"rar_subblock.rar", Status::Ok, {}},
    {"rar_unicode.rar", Status::Ok, {}},
    // The reference extractor stopped early on these two; the members are
    // whole and pass their CRC-32 (20 MB of LZ in many blocks; 230 MB in
    // PPMd blocks and LZ blocks by turns).
    {"rar_multi_lzss_blocks.rar", Status::Ok, {}},
    {"rar_ppmd_lzss_conversion.rar", Status::Ok, {}},
    {"rar_encryption_data.rar", Status::Ok, {{"*", Status::Encrypted}}},
    {"rar_encryption_partially.rar", Status::Ok, {{"foo.txt", Status::Encrypted}}},
    {"rar_encryption_header.rar", Status::Encrypted, {}},
    {"rar_invalid1.rar", Status::Ok, {{"test", Status::BadArchive}}},
    {"rar_ppmd_use_after_free.rar", Status::BadArchive, {}},
    {"rar_multivolume.part0001.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar_multivolume.part0002.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar_multivolume.part0003.rar", Status::Ok, {{"*", Status::SplitMember}}},
    // The last volume's whole members (PPMd) are the files of
    // rar_compress_normal.rar.
    {"rar_multivolume.part0004.rar", Status::Ok, {{"LibarchiveAddingTest.html", Status::SplitMember}},
     "rar_compress_normal.rar"},
    // RAR 5.
    {"rar5_stored.rar", Status::Ok, {}},
    {"rar5_stored_manyfiles.rar", Status::Ok, {}},
    {"rar5_compressed.rar", Status::Ok, {}},                    // LZ with the delta filter
    {"rar5_multiple_files.rar", Status::Ok, {}},
    {"rar5_arm.rar", Status::Ok, {}},                           // ARM and delta filters
    {"rar5_blake2.rar", Status::Ok, {}},                        // BLAKE2 instead of CRC-32
    {"rar5_extra_field_version.rar", Status::Ok, {}},           // file versions ("name;1")
    {"rar5_fileattr.rar", Status::Ok, {}},
    {"rar5_owner.rar", Status::Ok, {}},
    {"rar5_sfx.exe", Status::Ok, {}},                           // behind a self-extractor stub
    // Links carry no data of their own: listed, not unpacked.
    {"rar5_hardlink.rar", Status::Ok, {{"hardlink.txt", Status::Unsupported}}},
    {"rar5_symlink.rar", Status::Ok, {{"symlink.txt", Status::Unsupported}, {"dirlink", Status::Unsupported}}},
    // Solid and split over volumes: the members within the first volume unpack.
    {"rar5_multiarchive_solid.part01.rar", Status::Ok, {{"elf-Linux-ARMv7-ls", Status::SplitMember}}},
    {"rar5_multiarchive_solid.part02.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive_solid.part03.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive_solid.part04.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part01.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part02.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part03.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part04.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part05.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part06.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part07.rar", Status::Ok, {{"*", Status::SplitMember}}},
    {"rar5_multiarchive.part08.rar", Status::Ok, {{"*", Status::SplitMember}}},
    // Made by fuzzers to crash or hang readers: their main headers are
    // damaged (checksums, sizes), so nothing past them is read.
    {"rar5_arm_filter_on_window_boundary.rar", Status::BadArchive, {}},
    {"rar5_bad_window_sz_in_mltarc_file.rar", Status::BadArchive, {}},
    {"rar5_block_size_is_too_small.rar", Status::BadArchive, {}},
    {"rar5_different_solid_window_size.rar", Status::BadArchive, {}},
    {"rar5_different_window_size.rar", Status::BadArchive, {}},
    {"rar5_different_winsize_on_merge.rar", Status::BadArchive, {}},
    {"rar5_invalid_dict_reference.rar", Status::BadArchive, {}},
    {"rar5_leftshift2.rar", Status::BadArchive, {}},
    {"rar5_nonempty_dir_stream.rar", Status::BadArchive, {}},
    {"rar5_readtables_overflow.rar", Status::BadArchive, {}},
    {"rar5_truncated_huff.rar", Status::BadArchive, {}},
    {"rar5_window_buf_and_size_desync.rar", Status::BadArchive, {}},
};

// One line of expected.tsv: a member the reference extractor wrote.
struct ReferenceMember {
    std::string name;
    bool link = false;
    uint64_t size = 0;
    std::string md5;
};

struct Reference {
    bool extractedWithoutError = false;
    std::vector<ReferenceMember> members;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

const std::map<std::string, Reference>& References() {
    static const std::map<std::string, Reference> references = [] {
        std::map<std::string, Reference> result;
        std::ifstream in(kFolder / "expected.tsv");
        std::string line;
        std::getline(in, line);  // column names
        while (std::getline(in, line)) {
            const auto fields = SplitTabs(line);
            if (fields.size() < 2) continue;
            Reference& reference = result[fields[0]];
            reference.extractedWithoutError = fields[1] == "ok";
            if (fields.size() < 5 || fields[2].empty() || fields[2] == " ") continue;
            ReferenceMember member;
            member.name = fields[2];
            member.link = fields[3] == "link";
            if (!member.link) member.size = std::stoull(fields[3]);
            member.md5 = fields[4];
            reference.members.push_back(member);
        }
        return result;
    }();
    return references;
}

// CRC-32 worked out here, apart from the library's own routine.
uint32_t IndependentCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Keeps the CRC-32 and size of everything and the bytes of members small
// enough to compare.
class CheckingSink final : public ByteSink {
public:
    static constexpr size_t kKeep = 16 << 20;
    bool Write(const uint8_t* data, size_t size) override {
        crc = IndependentCrc32(crc, data, size);
        total += size;
        if (bytes.size() < kKeep) bytes.append(reinterpret_cast<const char*>(data), std::min(size, kKeep - bytes.size()));
        return true;
    }
    uint32_t crc = 0;
    uint64_t total = 0;
    std::string bytes;
};

// Ends the test program when one archive takes far longer than it should: a
// hang must fail the run, not wait for the whole program's time-out.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : thread_([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s did not finish within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

struct ReadMember {
    std::string name;
    MemberEntry entry;
    Status status = Status::Ok;
    CheckingSink sink;
};

class RealArchiveTest : public ::testing::TestWithParam<RealArchive> {};

TEST_P(RealArchiveTest, UnpacksWhatItSupportsAndRefusesTheRestCleanly) {
    const RealArchive& expected = GetParam();
    const auto& references = References();
    ASSERT_FALSE(references.empty()) << kFolder / "expected.tsv" << " is missing or empty";

    Status open = Status::Ok, end = Status::Ok;
    std::vector<ReadMember> members;
    {
        Watchdog watchdog(expected.file, std::chrono::seconds(120));
        MemorySource source(ReadFileBytes((kFolder / expected.file).string()));
        ASSERT_GT(source.Size(), 0u) << expected.file;
        ArchiveReader reader(source);
        open = reader.Open();
        if (open == Status::Ok) {
            MemberEntry entry;
            while ((end = reader.Next(entry)) == Status::Ok) {
                ReadMember& member = members.emplace_back();
                member.name = ToUtf8(entry.name);
                member.entry = entry;
                member.status = reader.Extract(member.sink);
            }
        }
    }
    ASSERT_EQ(StatusName(open), StatusName(expected.open));
    if (open != Status::Ok) return;
    EXPECT_EQ(StatusName(end), StatusName(Status::EndOfArchive));
    EXPECT_FALSE(members.empty());

    auto refusal = [&](const std::string& name) -> std::optional<Status> {
        for (const Refusal& r : expected.refused)
            if (r.member == name || std::string(r.member) == "*") return r.status;
        return std::nullopt;
    };
    const char* referenceName = expected.reference ? expected.reference : expected.file;
    const auto own = references.find(expected.file);
    const auto reference = references.find(referenceName);
    const bool byteReference = reference != references.end() &&
                               (reference->second.extractedWithoutError || expected.reference != nullptr);

    std::set<std::string> unpacked;
    for (const ReadMember& member : members) {
        SCOPED_TRACE(member.name);
        if (const auto refused = refusal(member.name)) {
            EXPECT_EQ(StatusName(member.status), StatusName(*refused));
            EXPECT_EQ(member.sink.total, 0u) << "a refused member wrote bytes";
            continue;
        }
        ASSERT_EQ(StatusName(member.status), StatusName(Status::Ok));
        if (member.entry.isDirectory) continue;
        unpacked.insert(member.name);
        EXPECT_EQ(member.sink.total, member.entry.unpackedSize);
        if (member.entry.hasCrc) {
            EXPECT_EQ(member.sink.crc, member.entry.crc);
        }
        if (!byteReference) {
            // Without a byte reference the archive's own CRC-32 must vouch.
            EXPECT_TRUE(member.entry.hasCrc);
            continue;
        }
        const auto& list = reference->second.members;
        const auto found = std::find_if(list.begin(), list.end(), [&](const ReferenceMember& r) { return r.name == member.name; });
        ASSERT_NE(found, list.end()) << "not in the reference listing";
        if (found->link) {
            // A RAR 4 link made on Unix keeps its target as its data.
            EXPECT_LT(member.sink.total, 4096u);
            continue;
        }
        EXPECT_EQ(member.sink.total, found->size);
        EXPECT_EQ(Md5Hex(member.sink.bytes), found->md5);
    }
    // Every member the reference extractor wrote from a sound archive is
    // unpacked here, or refused as the table says.
    if (own != references.end() && own->second.extractedWithoutError) {
        for (const ReferenceMember& r : own->second.members) {
            if (refusal(r.name)) continue;
            EXPECT_TRUE(unpacked.count(r.name)) << r.name << " was not unpacked";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Libarchive, RealArchiveTest, ::testing::ValuesIn(kArchives), CaseName);

TEST(RealArchives, TheTableCoversEveryArchiveAndReferenceLine) {
    ASSERT_TRUE(std::filesystem::is_directory(kFolder)) << kFolder << " is missing";
    std::set<std::string> inTable;
    for (const RealArchive& a : kArchives) EXPECT_TRUE(inTable.insert(a.file).second) << a.file << " twice";
    std::set<std::string> onDisk;
    for (const auto& file : std::filesystem::directory_iterator(kFolder)) {
        const std::string name = file.path().filename().string();
        if (name != "README.md" && name != "expected.tsv") onDisk.insert(name);
    }
    EXPECT_EQ(inTable, onDisk);
    for (const auto& [archive, reference] : References()) EXPECT_TRUE(inTable.count(archive)) << archive;
}

}  // namespace
}  // namespace rundak::testing
