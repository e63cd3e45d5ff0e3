// The engine's ZIP side against the real Zelvor.dll: members reach the scan
// under their composed names and are gone afterwards, a stop request ends
// the archive with 80, and hostile archives stay inside the work folder.
#include "engine/archive/work_folder.h"
#include "engine/archive/zip_scan.h"
#include "engine/archive/zip_unpack.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace veltrane::archive;
using veltrane::testing::ReadWholeFile;
using veltrane::testing::StagedProgramFolder;
using veltrane::testing::TempFolder;
using veltrane::testing::ZipWriter;

namespace {

struct SeenMember {
    std::wstring tempPath;
    std::wstring composedName;
    uint64_t size;
    std::string content;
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
        request.stopFlag = &stop_;
        request.scanMember = [this](const std::wstring& path, const std::wstring& name, uint64_t size) {
            seen_.push_back({path, name, size, ReadWholeFile(path)});
            return false;
        };
        return request;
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
    int32_t stop_ = 0;
    std::vector<SeenMember> seen_;
};

TEST_F(ZipScan, EachMemberIsScannedUnderItsComposedNameThenDeleted) {
    const std::string data(100000, 'd');
    auto request = Request(ZipWriter().AddStored("a.txt", "alpha").AddDeflated("x/y.exe", data).Build());
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_TRUE(result.isZip);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.code, ZELVOR_OK);
    EXPECT_EQ(result.membersScanned, 2u);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].composedName, request.archivePath + L"^^^a.txt");
    EXPECT_EQ(seen_[0].content, "alpha");
    EXPECT_EQ(seen_[0].size, 5u);
    // Members are written flat, so the reported name is the file's own.
    EXPECT_EQ(seen_[1].composedName, request.archivePath + L"^^^y.exe");
    EXPECT_EQ(seen_[1].content, data);
    for (const auto& member : seen_) {
        EXPECT_EQ(member.tempPath.rfind(workFolder_.substr(0, workFolder_.size() - 1), 0), 0u);
        EXPECT_FALSE(fs::exists(member.tempPath));
    }
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(ZipScan, AStopRequestEndsTheArchiveWith80AndStillSucceeds) {
    auto request = Request(ZipWriter().AddStored("1", "one").AddStored("2", "two").AddStored("3", "three").Build());
    request.scanMember = [this](const std::wstring& path, const std::wstring& name, uint64_t size) {
        seen_.push_back({path, name, size, {}});
        stop_ = 1;  // what the scan sets when the main window asks to stop
        return false;
    };
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_EQ(result.code, ZELVOR_STOPPED);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(WorkFolderEmpty());

    stop_ = 0;
    seen_.clear();
    request.scanMember = [this](const std::wstring& path, const std::wstring& name, uint64_t size) {
        seen_.push_back({path, name, size, {}});
        return true;  // the scan's own abort answer
    };
    EXPECT_EQ(ScanZipArchive(*library_, request).code, ZELVOR_STOPPED);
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
    EXPECT_EQ(seen_[0].composedName, unusual.wstring() + L"^^^inside.txt");
    EXPECT_EQ(seen_[0].content, "found");
}

TEST_F(ZipScan, AFileThatIsNoZipIsLeftToTheRarSide) {
    const auto result = ScanZipArchive(*library_, Request("Rar!\x1a\x07\x00 and more bytes of no zip"));
    EXPECT_FALSE(result.isZip);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(seen_.empty());
}

TEST_F(ZipScan, HostileArchivesStayInsideTheWorkFolderAndTheCaps) {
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
    EXPECT_FALSE(result.succeeded);  // damaged members were refused
    // The seven hostile names under safe names, and the kernel once.
    EXPECT_EQ(seen_.size(), 8u);
    for (const auto& member : seen_) {
        EXPECT_LE(member.size, 1u << 20);
        EXPECT_EQ(member.composedName.find(L".."), std::wstring::npos);
    }
    EXPECT_TRUE(StrayFiles().empty());
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(ZipScan, ManyEmptyMembersAreBoundedByTheMemberCap) {
    ZipWriter writer;
    for (int i = 0; i < 20000; ++i) writer.AddStored("empty" + std::to_string(i), "");
    auto request = Request(writer.Build());
    request.maxMembers = 300;
    const auto result = ScanZipArchive(*library_, request);
    EXPECT_EQ(result.code, ZELVOR_WARNING);
    EXPECT_EQ(seen_.size(), 300u);
    EXPECT_TRUE(WorkFolderEmpty());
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
