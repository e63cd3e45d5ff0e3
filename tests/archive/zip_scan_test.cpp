// The engine's ZIP side against the real Zelvor.dll: members reach the scan
// in memory under their own sanitised paths (a large one through the work
// folder, gone afterwards), a stop request ends the archive with 80, limits
// count bytes and not members, damage is scanned and then told, and an
// archive another program holds is read as far as its holder lets others.
#include "engine/archive/work_folder.h"
#include "engine/archive/zip_scan.h"
#include "libs/win32/scoped_handles.h"
#include "outside/zelvor/caller/zip_unpack.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace veltrane::archive;
using namespace veltrane::zelvor;
using veltrane::testing::Crc32Of;
using veltrane::testing::ReadWholeFile;
using veltrane::testing::StagedProgramFolder;
using veltrane::testing::TempFolder;
using veltrane::testing::ZipWriter;

namespace {

struct SeenMember {
    std::wstring name;
    bool inMemory;
    std::wstring unpackedPath;
    uint64_t size;
    std::string content;
    bool damaged;
};

class ZipScan : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = ZelvorLibrary::Load(StagedProgramFolder().wstring());
        ASSERT_TRUE(library_);
        workFolder_ = (temp_.path() / L"work").wstring() + L"\\";
        ASSERT_TRUE(PrepareWorkFolder(workFolder_));
    }

    ZipScanRequest Request(const std::string& archiveBytes) {
        ZipScanRequest request;
        request.archivePath = temp_.WriteFile(L"sample.zip", archiveBytes).wstring();
        request.workFolder = workFolder_;
        request.scanMember = [this](const ZipMember& member) {
            Record(member);
            return false;
        };
        return request;
    }

    void Record(const ZipMember& member) {
        std::string content = member.inMemory ? std::string(member.bytes.begin(), member.bytes.end())
                                              : ReadWholeFile(fs::path(std::wstring(member.unpackedPath)));
        seen_.push_back({std::wstring(member.name), member.inMemory, std::wstring(member.unpackedPath), member.size,
                         std::move(content), member.damaged});
    }

    bool WorkFolderEmpty() const { return fs::is_empty(workFolder_); }

    // Files anywhere under the temporary folder except the archive itself.
    std::vector<fs::path> StrayFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(temp_.path()))
            if (entry.is_regular_file() && entry.path().filename() != L"sample.zip") files.push_back(entry.path());
        return files;
    }

    TempFolder temp_;
    std::optional<ZelvorLibrary> library_;
    std::wstring workFolder_;
    std::vector<SeenMember> seen_;
};

TEST_F(ZipScan, MembersArriveInMemoryUnderTheirFullSanitisedPaths) {
    const std::string data(100000, 'd');
    auto request = Request(ZipWriter()
                               .AddStored("a.txt", "alpha")
                               .AddDeflated("x/y.exe", data)
                               .AddStored("folder/", "")
                               .AddStored("../up/evil.exe", "climbs")
                               .Build());
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.isZip);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.code, ZELVOR_OK);
    EXPECT_EQ(result.report.members, 3u);  // the folder entry is no member to scan
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].name, L"a.txt");
    EXPECT_EQ(seen_[0].content, "alpha");
    EXPECT_EQ(seen_[0].size, 5u);
    EXPECT_EQ(seen_[1].name, L"x\\y.exe");
    EXPECT_EQ(seen_[1].content, data);
    // Named by what is left of its own name, never by a made-up one.
    EXPECT_EQ(seen_[2].name, L"up\\evil.exe");
    for (const auto& member : seen_) {
        EXPECT_TRUE(member.inMemory);
        EXPECT_FALSE(member.damaged);
    }
    EXPECT_FALSE(result.Damaged());
    EXPECT_FALSE(result.PassedOver(false));
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(ZipScan, AMemberTooLargeForMemoryGoesThroughTheWorkFolderAndIsDeleted) {
    std::string big(kMemberMemoryBytes + 12345, 'b');
    big[7] = 'X';
    auto request = Request(ZipWriter().AddDeflated("big/one.bin", big).Build());
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.succeeded);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_FALSE(seen_[0].inMemory);
    EXPECT_EQ(seen_[0].name, L"big\\one.bin");
    EXPECT_EQ(seen_[0].content, big);
    EXPECT_EQ(seen_[0].unpackedPath.rfind(workFolder_, 0), 0u);
    EXPECT_FALSE(fs::exists(seen_[0].unpackedPath));
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(ZipScan, AStopAnswerEndsTheArchiveWith80AndStillSucceeds) {
    auto request = Request(ZipWriter().AddStored("1", "one").AddStored("2", "two").AddStored("3", "three").Build());
    request.scanMember = [this](const ZipMember& member) {
        Record(member);
        return true;  // the scan's own abort answer
    };
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_EQ(result.code, ZELVOR_STOPPED);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(ZipScan, ArchivesWhoseNameTheCodePageLacksAreStillScanned) {
    auto request = Request(ZipWriter().AddStored("inside.txt", "found").Build());
    const fs::path unusual = temp_.path() / L"\u0416\u0436 \u03a9 archive.zip";
    fs::rename(request.archivePath, unusual);
    request.archivePath = unusual.wstring();
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.succeeded);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].name, L"inside.txt");
    EXPECT_EQ(seen_[0].content, "found");
}

TEST_F(ZipScan, AFileThatIsNoZipIsLeftToTheRarSide) {
    const auto result = ScanZipArchive(*library_, Request("Rar!\x1a\x07\x00 and more bytes of no zip"));
    EXPECT_FALSE(result.isZip);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(seen_.empty());
}

// An archive a download or a copy still holds open for writing is read as
// the engine's plain read reads it; one the library cannot open at all is
// no verdict on whether it is a ZIP, for the scan and the updater's unpack.
TEST_F(ZipScan, AnArchiveInUseIsReadWhenSharedAndNeverTakenForNoZipWhenNot) {
    struct Holder {
        const char* what;
        DWORD access, share;
        bool readable;
    };
    const Holder holders[] = {{"writer sharing reads", GENERIC_WRITE, FILE_SHARE_READ, true},
                              {"reader sharing nothing", GENERIC_READ, 0, false}};
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        seen_.clear();
        const ZipScanRequest request = Request(ZipWriter().AddDeflated("inside.txt", "found").Build());
        const veltrane::win32::ScopedHandle held(CreateFileW(request.archivePath.c_str(), holder.access, holder.share,
                                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        const auto result = ScanZipArchive(*library_, request);
        EXPECT_EQ(result.isZip, holder.readable);
        EXPECT_EQ(result.Unreadable(), !holder.readable);
        EXPECT_EQ(seen_.size(), holder.readable ? 1u : 0u);

        const auto unpacked = UnpackZip(*library_, request.archivePath, temp_.path().wstring());
        EXPECT_EQ(unpacked.Succeeded(), holder.readable);
        EXPECT_EQ(unpacked.code, holder.readable ? ZELVOR_OK : ZELVOR_UNREADABLE);
    }
}

TEST_F(ZipScan, HostileArchivesStayInsideTheCapsAndWriteNothing) {
    ZipWriter writer;
    for (const char* name : {"../../outside1.exe", "..\\outside2.exe", "C:\\outside3.exe", "\\outside4.exe",
                             "good.txt:hidden", "AUX.txt", "dir/../../../outside5.exe"})
        writer.AddStored(name, "payload");
    writer.AddDeflated("bomb.bin", std::string(3 << 20, '\0'));
    writer.Add({.name = "liar.bin", .data = std::string(3 << 20, '\0'), .deflate = true, .declaredSize = 10});
    writer.AddDeflated("kernel.bin", std::string(1 << 19, 'k'));
    for (int i = 0; i < 50; ++i) writer.AddAlias("overlap" + std::to_string(i), 9);
    auto request = Request(writer.Build());
    request.sizeCap = 1 << 20;
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.isZip);
    EXPECT_TRUE(result.Damaged());  // the liar and the overlapping aliases
    EXPECT_EQ(result.report.tooLarge, 1u);  // the bomb, stopped at the cap
    EXPECT_FALSE(result.PassedOver(true));  // over the request's own size limit: filtered, not passed over
    EXPECT_TRUE(result.PassedOver(false));
    std::vector<std::wstring> names;
    for (const auto& member : seen_) {
        EXPECT_LE(member.size, 1u << 20);
        names.push_back(member.name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"outside1.exe", L"outside2.exe", L"C_\\outside3.exe",
                                                L"outside4.exe", L"good.txt_hidden", L"AUX.txt",
                                                L"dir\\outside5.exe", L"kernel.bin"}))
        << "damaged " << result.report.damaged << ", too large " << result.report.tooLarge << ", over the limit "
        << result.report.overLimit;
    EXPECT_TRUE(StrayFiles().empty());
}

// A payload cannot hide behind a count of members: empty members cost
// nothing, and the member after twenty thousand of them is scanned.
TEST_F(ZipScan, TwentyThousandEmptyMembersDoNotHideTheLastOne) {
    ZipWriter writer;
    for (int i = 0; i < 20000; ++i) writer.AddStored("empty" + std::to_string(i), "");
    writer.AddStored("last/payload.com", "the payload");
    auto request = Request(writer.Build());
    request.maxTotalBytes = 100;
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_EQ(result.code, ZELVOR_OK);
    ASSERT_EQ(seen_.size(), 20001u);
    EXPECT_EQ(seen_.back().name, L"last\\payload.com");
    EXPECT_EQ(seen_.back().content, "the payload");
    EXPECT_FALSE(result.PassedOver(false));
}

// What the total limit stops is counted, and later members that cost
// nothing are still handed over.
TEST_F(ZipScan, TheTotalLimitCountsBytesAndSaysWhatItStopped) {
    auto request = Request(ZipWriter()
                               .AddStored("first.bin", std::string(60, 'a'))
                               .AddDeflated("second.bin", std::string(60, 'b'))
                               .AddStored("empty.txt", "")
                               .Build());
    request.maxTotalBytes = 100;
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_EQ(result.report.overLimit, 1u);
    EXPECT_TRUE(result.PassedOver(true));
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].name, L"first.bin");
    EXPECT_EQ(seen_[1].name, L"empty.txt");
}

// Content that fails its checks is scanned all the same, and the archive is
// known to be damaged: a wrong CRC, and a member declaring a gigabyte that
// holds a few bytes (bounded by what it produces, not by what it declares).
TEST_F(ZipScan, DamagedMembersAreScannedAndTheArchiveIsDamaged) {
    auto request = Request(ZipWriter()
                               .Add({.name = "crc.com", .data = "bytes with a wrong crc", .crc = 0x12345678u})
                               .Add({.name = "claims.com", .data = std::string(68, 'c'), .deflate = true,
                                     .declaredSize = 1ull << 30})
                               .AddStored("fine.txt", "fine")
                               .Build());
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.succeeded);
    EXPECT_TRUE(result.Damaged());
    EXPECT_EQ(result.report.damaged, 2u);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_TRUE(seen_[0].damaged);
    EXPECT_EQ(seen_[0].content, "bytes with a wrong crc");
    EXPECT_TRUE(seen_[1].damaged);
    EXPECT_EQ(seen_[1].content, std::string(68, 'c'));
    EXPECT_FALSE(seen_[2].damaged);
}

// Other readers find the archive in front of an empty end record appended to it.
TEST_F(ZipScan, AStrayEmptyEndRecordDoesNotHideTheArchive) {
    const std::string strayEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    auto request = Request(ZipWriter().AddStored("hidden.com", "found anyway").Build() + strayEnd);
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.succeeded);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].name, L"hidden.com");
}

TEST(WorkFolder, EmptyingRemovesFilesFoldersAndReadOnlyAttributes) {
    TempFolder temp;
    const auto work = temp.path() / L"work";
    temp.WriteFile(L"work\\a.tmp.scanobj", "x");
    temp.WriteFile(L"work\\deep\\deeper\\b.bin", "y");
    const auto locked = temp.WriteFile(L"work\\deep\\locked.bin", "z");
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    const auto sibling = temp.WriteFile(L"keep.txt", "outside");
    EXPECT_TRUE(EmptyWorkFolder(work.wstring() + L"\\"));
    EXPECT_TRUE(fs::exists(work));
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_TRUE(fs::exists(sibling));
    EXPECT_TRUE(EmptyWorkFolder((temp.path() / L"missing").wstring()));
    EXPECT_TRUE(PrepareWorkFolder((temp.path() / L"new\\nested\\___avtemparch077\\").wstring()));
    EXPECT_TRUE(fs::is_directory(temp.path() / L"new\\nested\\___avtemparch077"));
}

TEST(ZipUnpack, WritesMembersFlatReplacingFilesAndPicksByName) {
    TempFolder temp;
    auto library = ZelvorLibrary::Load(StagedProgramFolder().wstring());
    ASSERT_TRUE(library);
    const auto archive = temp.WriteFile(L"1.tmp", ZipWriter()
                                                      .AddDeflated("lists/___sdata", "database rows")
                                                      .AddStored("readme.txt", "text")
                                                      .Build());
    temp.WriteFile(L"___sdata", "old");
    auto all = UnpackZip(*library, archive.wstring(), temp.path().wstring());
    EXPECT_TRUE(all.Succeeded());
    EXPECT_EQ(all.writtenFiles,
              (std::vector<std::wstring>{(temp.path() / L"___sdata").wstring(), (temp.path() / L"readme.txt").wstring()}));
    EXPECT_EQ(ReadWholeFile(temp.path() / L"___sdata"), "database rows");

    fs::remove(temp.path() / L"readme.txt");
    auto one = UnpackZip(*library, archive.wstring(), temp.path().wstring(), L"*___SDATA");
    EXPECT_TRUE(one.Succeeded());
    EXPECT_EQ(one.writtenFiles.size(), 1u);
    EXPECT_FALSE(fs::exists(temp.path() / L"readme.txt"));

    EXPECT_FALSE(UnpackZip(*library, (temp.path() / L"missing.zip").wstring(), temp.path().wstring()).Succeeded());
    EXPECT_FALSE(ZelvorLibrary::Load(temp.path().wstring()));
}

}  // namespace
