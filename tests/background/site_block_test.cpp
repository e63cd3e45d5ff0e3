// Site blocking on a hosts file in a private Windows folder, with the block
// lists that the build embeds in the program (linked into this test too).
#include "suite/siteblock/site_block.h"
#include "tests/background/background_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace veltrane::siteblock {
namespace {

using testing::PrivateWindowsFolder;
using testing::ReadWholeFile;

const std::string kBegin = "#--------------------------SiteBlockBoundEx_v51.2.1.256";
const std::string kEnd = "#--------------------------SiteBlockBoundEx_v51.2.1.256[END]";
const std::string kOriginal = "# Copyright (c) hosts\r\n127.0.0.1       localhost\r\n::1             localhost\r\n";

class SiteBlockTest : public ::testing::Test {
protected:
    SiteBlocker Blocker() {
        return SiteBlocker(windows_.wpath(), LoadProgramResource, [this] { ++flushes_; });
    }
    void WriteHosts(const std::string& bytes) {
        std::ofstream(windows_.hosts(), std::ios::binary) << bytes;
    }
    std::string Hosts() const { return ReadWholeFile(windows_.hosts()); }
    // Files the blocker may have left beside the hosts file.
    std::set<std::string> EtcFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(windows_.etc()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The list between the markers of a file that holds one block at its end
    // after `before`; fails the test when the shape is wrong.
    std::string ListIn(const std::string& file, const std::string& before) {
        const std::string head = before + "\r\n" + kBegin + "\r\n";
        const std::string tail = "\r\n" + kEnd + "\r\n";
        EXPECT_EQ(file.substr(0, head.size()), head);
        EXPECT_GE(file.size(), head.size() + tail.size());
        if (file.size() < head.size() + tail.size()) return {};
        EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
        return file.substr(head.size(), file.size() - head.size() - tail.size());
    }

    PrivateWindowsFolder windows_;
    int flushes_ = 0;
};

// Host names of a list; every line is a comment, empty, or "127.0.0.1 host".
std::set<std::string> HostsOf(const std::string& list) {
    std::set<std::string> hosts;
    EXPECT_TRUE(list.size() >= 2 && list.substr(list.size() - 2) == "\r\n");
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        EXPECT_EQ(line.rfind("127.0.0.1 ", 0), 0u) << line;
        const std::string host = line.substr(10);
        EXPECT_EQ(host.find_first_of(" \t"), std::string::npos) << line;
        hosts.insert(host);
    }
    return hosts;
}

TEST_F(SiteBlockTest, EachCombinationWritesItsListInOneBlockAfterTheOriginal) {
    std::set<std::string> ads, parental, combined;
    const struct {
        bool ad, parental;
        std::set<std::string>* hosts;
    } cases[] = {{true, false, &ads}, {false, true, &parental}, {true, true, &combined}};
    for (const auto& c : cases) {
        WriteHosts(kOriginal);
        EXPECT_EQ(Blocker().ApplySiteBlock(c.ad, c.parental), SiteBlockResult::Written);
        *c.hosts = HostsOf(ListIn(Hosts(), kOriginal));
    }
    EXPECT_GT(ads.size(), 1000u);
    EXPECT_GT(parental.size(), 100u);
    EXPECT_TRUE(ads.count("doubleclick.net") || ads.count("adnxs.com")) << "a well-known ad server";
    std::set<std::string> both = ads;
    both.insert(parental.begin(), parental.end());
    EXPECT_EQ(combined, both);
    EXPECT_EQ(flushes_, 3);
}

TEST_F(SiteBlockTest, ApplyingTheSameListAgainChangesNoByte) {
    const struct {
        const char* name;
        std::optional<std::string> original;  // nothing: no hosts file
    } starts[] = {{"missing", std::nullopt}, {"empty", ""}, {"non-empty", kOriginal}};
    for (const auto& start : starts) {
        std::filesystem::remove(windows_.hosts());
        if (start.original) WriteHosts(*start.original);
        EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Written) << start.name;
        const std::string once = Hosts();
        ListIn(once, start.original.value_or(""));
        EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Unchanged) << start.name;
        EXPECT_EQ(Hosts(), once) << start.name;
        // Switching to the other list and back lands on the same bytes.
        EXPECT_EQ(Blocker().ApplySiteBlock(false, true), SiteBlockResult::Written) << start.name;
        EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Written) << start.name;
        EXPECT_EQ(Hosts(), once) << start.name;
    }
}

// The backup holds the user's own lines after every change, so a recovery
// from it never brings back a block; with both switched off the file is the
// user's again, byte for byte.
TEST_F(SiteBlockTest, SwitchingBothOffGivesBackTheOriginalBytes) {
    WriteHosts(kOriginal);
    const struct {
        bool ad, parental;
    } steps[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.ad << step.parental);
        EXPECT_EQ(Blocker().ApplySiteBlock(step.ad, step.parental), SiteBlockResult::Written);
        EXPECT_EQ(ReadWholeFile(windows_.etc() / "hosts.veltrane.bak"), kOriginal);
    }
    EXPECT_EQ(Hosts(), kOriginal);
    // A hosts file lost now comes back as the user's own.
    std::filesystem::remove(windows_.hosts());
    EXPECT_EQ(Blocker().RecoverHostsFile(), Recovery::FromBackup);
    EXPECT_EQ(Hosts(), kOriginal);
}

TEST_F(SiteBlockTest, NothingToRemoveWritesNothingButStillFlushes) {
    WriteHosts(kOriginal);
    EXPECT_EQ(Blocker().ApplySiteBlock(false, false), SiteBlockResult::Unchanged);
    EXPECT_EQ(Hosts(), kOriginal);
    EXPECT_EQ(EtcFiles(), std::set<std::string>{"hosts"});
    std::filesystem::remove(windows_.hosts());
    EXPECT_EQ(Blocker().ApplySiteBlock(false, false), SiteBlockResult::Unchanged);
    EXPECT_FALSE(std::filesystem::exists(windows_.hosts())) << "a missing file is not created for nothing";
    EXPECT_EQ(flushes_, 2);
}

// Another program holds the file: it keeps its content, and nothing of ours
// is left beside it.
TEST_F(SiteBlockTest, AFileHeldByAnotherProgramIsLeftIntact) {
    WriteHosts(kOriginal);
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        HANDLE held = CreateFileW(windows_.hosts().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::FileBusy) << "share " << share;
        CloseHandle(held);
        EXPECT_EQ(Hosts(), kOriginal) << "share " << share;
        // At most the backup of the user's own content stays beside it.
        auto files = EtcFiles();
        if (files.erase("hosts.veltrane.bak")) {
            EXPECT_EQ(ReadWholeFile(windows_.etc() / "hosts.veltrane.bak"), kOriginal);
        }
        EXPECT_EQ(files, std::set<std::string>{"hosts"}) << "share " << share;
    }
}

// What a kill inside a replacement can leave: before anything reads the
// hosts file, a missing one is put back from the complete new content or
// from the backup, and the leftovers go. A file cut short is never used.
TEST_F(SiteBlockTest, AMissingHostsFileIsPutBackBeforeItIsRead) {
    const std::string withBlock = kOriginal + "\r\n" + kBegin + "\r\n127.0.0.1 x.example\r\n\r\n" + kEnd + "\r\n";
    const struct {
        const char* name;
        std::map<std::string, std::string> leftovers;  // beside a missing hosts file
        Recovery recovery;
        std::string hosts;  // after the recovery; "-" none
    } cases[] = {
        {"backup of an older two-rename swap", {{"hosts.veltrane.bak", kOriginal}, {"hosts.1234-5678-1.new", withBlock}},
         Recovery::FromBackup, kOriginal},
        {"complete new content", {{"hosts.veltrane.bak", kOriginal}, {"hosts.veltrane.new", withBlock}},
         Recovery::FromFresh, withBlock},
        {"new content cut short", {{"hosts.veltrane.bak", kOriginal}, {"hosts.veltrane.new.tmp", "127.0"}},
         Recovery::FromBackup, kOriginal},
        {"nothing whole", {{"hosts.veltrane.new.tmp", "127.0"}, {"hosts.veltrane.bak.tmp", "# Co"}},
         Recovery::Missing, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : EtcFiles()) std::filesystem::remove(windows_.etc() / name);
        for (const auto& [name, bytes] : c.leftovers) std::ofstream(windows_.etc() / name, std::ios::binary) << bytes;

        EXPECT_EQ(Blocker().RecoverHostsFile(), c.recovery);
        if (c.hosts == "-") {
            EXPECT_TRUE(EtcFiles().empty());
            continue;
        }
        EXPECT_EQ(Hosts(), c.hosts);
        auto files = EtcFiles();
        EXPECT_EQ(files.erase("hosts"), 1u);
        files.erase("hosts.veltrane.bak");
        EXPECT_TRUE(files.empty()) << "leftovers: " << *files.begin();
        // The settings are applied on top of the user's lines.
        EXPECT_EQ(Blocker().ApplySiteBlock(false, true), SiteBlockResult::Written);
        ListIn(Hosts(), kOriginal);
    }
}

// A kill before the rename leaves the user's file as it was; the leftovers
// of the unfinished replacement go and the backup is never taken from them.
TEST_F(SiteBlockTest, LeftoversBesideAnIntactFileGoAndTheBackupStaysTheUsers) {
    WriteHosts(kOriginal);
    std::ofstream(windows_.etc() / "hosts.veltrane.new", std::ios::binary) << "127.0.0.1 stray.example\r\n";
    std::ofstream(windows_.etc() / "hosts.veltrane.new.tmp", std::ios::binary) << "127";
    std::ofstream(windows_.etc() / "hosts.77-88-9.new", std::ios::binary) << "127";
    std::ofstream(windows_.etc() / "hosts.notes.new", std::ios::binary) << "the user's own file";
    EXPECT_EQ(Blocker().RecoverHostsFile(), Recovery::Intact);
    EXPECT_EQ(Hosts(), kOriginal);
    EXPECT_EQ(EtcFiles(), (std::set<std::string>{"hosts", "hosts.notes.new"}));

    ASSERT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Written);
    EXPECT_EQ(ReadWholeFile(windows_.etc() / "hosts.veltrane.bak"), kOriginal);
    // A hosts file that is simply missing (no backup either) is taken as
    // empty, and no backup is written from it.
    for (const auto& name : EtcFiles()) std::filesystem::remove(windows_.etc() / name);
    EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Written);
    EXPECT_EQ(EtcFiles(), std::set<std::string>{"hosts"});
}

// A read-only hosts file is one its owner keeps from being changed: it stays
// as it is, and keeps its mark. Hidden and system marks go over to the new
// content.
TEST_F(SiteBlockTest, AReadOnlyFileIsLeftAndOtherMarksAreKept) {
    WriteHosts(kOriginal);
    const std::wstring hosts = windows_.hosts().wstring();
    ASSERT_TRUE(SetFileAttributesW(hosts.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::FileBusy);
    EXPECT_TRUE(Hosts() == kOriginal);
    EXPECT_TRUE(GetFileAttributesW(hosts.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(EtcFiles(), std::set<std::string>{"hosts"});

    ASSERT_TRUE(SetFileAttributesW(hosts.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(Blocker().ApplySiteBlock(true, false), SiteBlockResult::Written);
    ListIn(Hosts(), kOriginal);
    const DWORD marks = GetFileAttributesW(hosts.c_str());
    EXPECT_TRUE((marks & FILE_ATTRIBUTE_HIDDEN) && (marks & FILE_ATTRIBUTE_SYSTEM)) << marks;
    SetFileAttributesW(hosts.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SiteBlockTest, ADamagedListLeavesTheFileUntouched) {
    WriteHosts(kOriginal);
    SiteBlocker blocker(windows_.wpath(), [](const wchar_t*) { return std::vector<uint8_t>{'P', 'K', 5, 6}; },
                        [this] { ++flushes_; });
    EXPECT_EQ(blocker.ApplySiteBlock(true, true), SiteBlockResult::ListDamaged);
    SiteBlocker without(windows_.wpath(), nullptr, nullptr);
    EXPECT_EQ(without.ApplySiteBlock(true, false), SiteBlockResult::ListDamaged);
    EXPECT_EQ(Hosts(), kOriginal);
    EXPECT_EQ(flushes_, 1);
}

// A block that an older program wrote at the very start of an empty file
// (and sometimes twice) is recognised and replaced by one.
TEST_F(SiteBlockTest, OldBlocksAtTheStartOfTheFileAreReplaced) {
    const std::string old = "\r\n" + kBegin + "\r\n127.0.0.1 old.example\r\n\r\n" + kEnd + "\r\n";
    WriteHosts(old + old);
    EXPECT_EQ(Blocker().ApplySiteBlock(false, true), SiteBlockResult::Written);
    EXPECT_EQ(HostsOf(ListIn(Hosts(), "")).count("old.example"), 0u);
    EXPECT_EQ(Blocker().ApplySiteBlock(false, false), SiteBlockResult::Written);
    EXPECT_EQ(Hosts(), "");
}

}  // namespace
}  // namespace veltrane::siteblock
