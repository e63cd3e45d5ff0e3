// Whole runs of Update.exe against the local update server: the Status
// sequence of every kind of run, the stores after an install, and what the
// server received.
#include "tests/updater/updater_fixture.h"

#include "outside/regaccess/reg_access.h"
#include "tests/support/child_process.h"

#include <cctype>
#include <cwctype>
#include <fstream>
#include <regex>
#include <set>

namespace veltrane::testing {
namespace {

using Sequence = std::vector<int>;

// Signatures the tests expect from the test server's default package and from its default update
// text. Finding both after a full update shows that the text was applied on top of the package,
// not instead of it.
const std::string kPackageRow = "0123456789abcdef0123456789abcdef";
const std::string kTextRow = "00112233445566778899aabbccddeeff";

// Builds one entry of an update text. Type 0 goes to the signature database, with size as its
// HLEN, and type 1 to the pattern list; action 0 adds and action 1 removes. Entry(0, 0, 512,
// "aa..:Name") ends as the row "512|Name" under "aa..". The part before the colon is the key and
// the rest the name.
std::string Entry(int type, int action, int size, const std::string& sig) {
    return "<sigentry><type>" + std::to_string(type) + "</type><action>" + std::to_string(action) +
           "</action><size>" + std::to_string(size) + "</size><sig>" + sig + "</sig></sigentry>";
}

// The sigcount is 1 however many entries are passed: the incremental test puts up to five in one
// part and expects them all to be applied. A part with a sigcount of 0 is skipped, which tests
// build by hand.
std::string Text(int id, const std::string& version, const std::string& entries) {
    return "<updb><id>" + std::to_string(id) + "</id><version>" + version + "</version><sigcount>1</sigcount>" +
           entries + "</updb>";
}

class UpdaterRun : public UpdaterFixture {};

// DBVar 0 asks for the full package, DBVar 5 in the later tests for the update text alone. A full
// run is told apart by its 92 between 91 and 99.
TEST_F(UpdaterRun, FullUpdateStopsProtectionInstallsThePackageAndStartsItAgain) {
    SetVersions({.dbVar = 0});
    server_.Control({{"db", "7"}});
    StartStandIn(L"Drovask.exe");
    StartStandIn(L"Engine.dll");
    // An engine of the same name elsewhere is no program of this folder.
    TempFolder elsewhere;
    // Copied from the program folder after StartStandIn has put the file there. Same file name,
    // other folder: ending engines by name alone would take this process too.
    std::filesystem::copy_file(program_ / L"Engine.dll", elsewhere.path() / L"Engine.dll");
    ChildProcess stranger(elsewhere.path() / L"Engine.dll", L"-test");
    ASSERT_TRUE(stranger.started());
    // Left-overs of an earlier run go when the package connection opens.
    std::filesystem::create_directories(WorkFolder());
    std::ofstream(WorkFolder() / L"1.tmp") << "old";
    std::ofstream(WorkFolder() / L"___sdata") << "old";

    RunUpdater(L"--execdb");

    // The whole sequence is compared, so a Status written twice, left out or out of order fails as
    // well.
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 92, 99}));
    const auto rows = SignatureRows();
    EXPECT_TRUE(rows.count("DB_UPDATE")) << "the package's version row";
    EXPECT_EQ(rows.count(kPackageRow), 1u) << "the package's rows";
    EXPECT_EQ(rows.count(kTextRow), 1u) << "the update text applied to the new database";
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "7");
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSTR"), "1.0.7");
    EXPECT_NE(ConfigRow(L"LAST_UPDATE"), "");
    EXPECT_EQ(VersionValue(L"DBVar"), 7) << "the next check must not fetch the full package again";
    EXPECT_EQ(UpdateValue(L"TmpVar"), 7);
    // value_or(0) makes a missing DSize fail here, so the next comparison cannot pass with both
    // values absent.
    EXPECT_GT(UpdateValue(L"DSize").value_or(0), 1);
    EXPECT_EQ(UpdateValue(L"Progress"), UpdateValue(L"DSize"));

    EXPECT_FALSE(StandInRunning(L"Engine.dll"));
    EXPECT_TRUE(stranger.Running()) << "only the program folder's engines are ended";
    // The updater may end before the new process has written its note, hence the wait and not a
    // plain read. The first start is StartStandIn's, with "-test"; the second must carry the
    // updater's own "-Embedding".
    const auto starts = WaitForStandInStarts(L"Drovask.exe", 2);
    ASSERT_EQ(starts.size(), 2u) << "started by the test, then again by the updater";
    EXPECT_NE(starts[1].find("Drovask.exe\" -Embedding"), std::string::npos) << starts[1];
    EXPECT_TRUE(StandInRunning(L"Drovask.exe"));

    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / L"1.tmp"));
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / L"___sdata"));
    EXPECT_FALSE(std::filesystem::exists(program_ / L"System" / L"sigexf.db.old"));
    EXPECT_FALSE(std::filesystem::exists(program_ / L"System" / L"sigexf.db.new"));
}

// A full run sends three requests: the version check, the one for the package and the one for the
// update text. With DBVar 0 the second reports db=0 and the third db=1, while app stays at the
// ProgVar of 2.
TEST_F(UpdaterRun, RequestsCarryTheirFieldsAndHeaderByteForByte) {
    SetVersions({.progVar = 2, .dbVar = 0});
    RunUpdater(L"--execdb");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);

    const std::regex stamp("[0-9a-f]{40}");
    const std::string first = RequestBody(requests[0]);
    ASSERT_TRUE(std::regex_match(first, std::regex("msg=0; uid=default; rdata=[0-9a-f]{40};"))) << first;
    const std::string rdata = first.substr(26, 40);
    // regex_match must cover the whole body, so an extra field, a missing blank or a trailing byte
    // fails. Only the 40 hex digits of rdata may vary.
    EXPECT_TRUE(std::regex_match(RequestBody(requests[1]),
                                 std::regex("msg=2; uid=default; rdata=[0-9a-f]{40}; app=2; db=0; ret=0;")))
        << RequestBody(requests[1]);
    EXPECT_TRUE(std::regex_match(RequestBody(requests[2]),
                                 std::regex("msg=2; uid=default; rdata=[0-9a-f]{40}; app=2; db=1; ret=0;")))
        << RequestBody(requests[2]);

    for (const auto& request : requests) {
        const std::string head = RequestHead(request);
        // rfind with position 0 can match at the very start only, so this tests the prefix of the
        // head.
        EXPECT_EQ(head.rfind("POST /api21 HTTP/1.1\r\n", 0), 0u) << head;
        const size_t agent = head.find("User-Agent: Veltrane Extended Network Agent 2.1\r\n");
        EXPECT_NE(agent, std::string::npos) << head;
        // Searching from one past the first hit finds a second header if a library has added its
        // own beside the updater's.
        EXPECT_EQ(head.find("User-Agent:", agent + 1), std::string::npos) << "one User-Agent only: " << head;
    }
}

// One run as data: control holds the settings handed to the test server, and expected is the
// complete Status sequence. It must not be empty, because the test looks at its last element.
struct RunCase {
    const char* name;
    Versions versions;
    std::wstring arguments;
    std::map<std::string, std::string> control;
    Sequence expected;
};

class UpdaterRuns : public UpdaterFixture, public ::testing::WithParamInterface<RunCase> {};

// Sequences ending in 99 are installs and may change the stores. Every other ending, be it a
// failure, "nothing new" or a check alone, must leave rows, patterns and the recorded version
// untouched. {1, 31, 15}, for example, is checked against the state read before the run, {1, 31,
// 25, 90, 91, 99} is not.
TEST_P(UpdaterRuns, WriteTheirStatusSequence) {
    const auto& c = GetParam();
    SetVersions(c.versions);
    server_.Control(c.control);
    const auto rowsBefore = SignatureRows();
    const std::string patternsBefore = PatternFile();
    RunUpdater(c.arguments);
    EXPECT_EQ(StatusSequence(), c.expected) << c.name;
    if (c.expected.back() != 99) {
        EXPECT_EQ(SignatureRows(), rowsBefore) << c.name << ": the signature stores stay as they were";
        EXPECT_EQ(PatternFile(), patternsBefore) << c.name;
        // The config database ships with version 1. SetVersions writes the registry's DBVar and
        // not this record, so "1" is right whatever dbVar the case uses.
        EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1") << c.name;
    }
}

// The argument " 0/0/0/0" is a version check whose outcome depends on UpdateMode: with DBVar 5
// against the server's 7, mode 1 goes on to install, mode 0 ends in 9 and mode 2 stops after 1.
// The --exec forms install without asking the mode. Where a case leaves .progVar out it is 2, so
// {"app", "3"} means a newer program. std::nullopt leaves the value absent, since the fixture's
// constructor has cleared it.
INSTANTIATE_TEST_SUITE_P(
    Statuses, UpdaterRuns,
    ::testing::Values(
        RunCase{"incremental", {.dbVar = 5}, L"--execupdb", {{"db", "7"}}, {1, 31, 25, 90, 91, 99}},
        RunCase{"already current", {.dbVar = 7}, L"--execdb", {{"db", "7"}}, {1, 30}},
        RunCase{"check, nothing new", {.dbVar = 7, .updateMode = 1}, L" 0/0/0/0", {{"db", "7"}}, {1}},
        RunCase{"check, mode 0 finds an update", {.dbVar = 5, .updateMode = 0}, L" 0/0/0/0", {{"db", "7"}}, {1, 9}},
        RunCase{"check, mode 1 takes the update", {.dbVar = 5, .updateMode = 1}, L" 0/0/0/0", {{"db", "7"}},
                {1, 31, 25, 90, 91, 99}},
        RunCase{"check, mode 1, newer program", {.dbVar = 5, .updateMode = 1}, L" 0/0/0/0",
                {{"app", "3"}, {"db", "7"}}, {1}},
        RunCase{"check, mode 2", {.dbVar = 5, .updateMode = 2}, L" 0/0/0/0", {{"db", "7"}}, {1}},
        RunCase{"check, mode out of range counts as 0", {.dbVar = 5, .updateMode = 7}, L" 0/0/0/0",
                {{"db", "7"}}, {1, 9}},
        RunCase{"feedback", {.dbVar = 5}, L"3/1/1/0", {{"db", "7"}}, {1}},
        RunCase{"tag-x wrong", {.dbVar = 5}, L"--execdb", {{"answer", "bad-x"}}, {1, 6}},
        RunCase{"tag-y wrong", {.dbVar = 5}, L"--execdb", {{"answer", "bad-y"}}, {1, 6}},
        RunCase{"answer too short", {.dbVar = 5}, L"--execdb", {{"answer", "short"}}, {1, 6}},
        RunCase{"tags too short", {.dbVar = 5}, L"--execdb", {{"answer", "short-tags"}}, {1, 6}},
        RunCase{"connection dropped", {.dbVar = 5}, L"--execdb", {{"answer", "drop"}}, {1, 7}},
        RunCase{"server error", {.dbVar = 5}, L"--execdb", {{"answer", "status500"}}, {1, 7}},
        RunCase{"resp not accepted", {.dbVar = 5}, L"--execdb", {{"resp", "4"}}, {1, 9}},
        RunCase{"resp not a number", {.dbVar = 5}, L"--execdb", {{"resp", "x"}}, {1, 9}},
        RunCase{"database update finds a newer program", {.dbVar = 5}, L"--execdb", {{"app", "3"}}, {1, 9}},
        RunCase{"unknown command line", {.dbVar = 5}, L"--update", {}, {1, 9}},
        RunCase{"first run without versions", {.progVar = std::nullopt, .dbVar = std::nullopt}, L"/x", {}, {1, 30, 9}},
        RunCase{"package without its member", {.dbVar = 0}, L"--execdb", {{"package", "no-member"}}, {1, 31, 16}},
        RunCase{"package with a bad CRC", {.dbVar = 0}, L"--execdb", {{"package", "corrupt"}}, {1, 31, 15}},
        RunCase{"package member not a database", {.dbVar = 0}, L"--execdb", {{"package", "not-database"}},
                {1, 31, 15}},
        RunCase{"package cut off mid-body", {.dbVar = 0}, L"--execdb", {{"package", "truncated"}}, {1, 31, 7}},
        RunCase{"package of one byte", {.dbVar = 0}, L"--execdb", {{"package", "tiny"}}, {1, 31, 7}},
        RunCase{"package request dropped", {.dbVar = 0}, L"--execdb", {{"package", "drop"}}, {1, 31, 7}},
        RunCase{"update text after the package dropped", {.dbVar = 0}, L"--execdb", {{"text", "drop"}},
                {1, 31, 7}},
        RunCase{"incremental text dropped", {.dbVar = 5}, L"--execdb", {{"text", "drop"}}, {1, 31, 7}}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a test name and needs each name to
        // be unique. "check, mode 2" becomes "check__mode_2", so two cases must differ in more
        // than their punctuation. The cast is needed because std::isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Server version 7 against DBVar 5 brings the text without the package, so the rows and patterns
// are changed in the installed files themselves.
TEST_F(UpdaterRun, IncrementalUpdateAppliesTheTextInPlaceWithoutStoppingProtection) {
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    // The shipped database holds one test row; remove it, add two, add a pattern.
    const std::string shipped = [&] {
        // Takes the first row that is not the version row, so that the test need not know which
        // signature is shipped. An empty result drops the removal entry and its check below.
        for (const auto& [signature, row] : SignatureRows())
            if (signature != "DB_UPDATE") return signature;
        return std::string();
    }();
    // The entries also show the change of case on the way in: the signature sent as "AAAA.." is
    // looked up as "aaaa..", and the pattern "4d5a.." is expected as "4D5A..". The apostrophe in
    // the name would end an SQL string early if it were not escaped.
    server_.UpdateText(Text(7, "1.0.7",
                            Entry(0, 0, 512, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA:O'Brien.Quote") +
                                Entry(0, 0, 1024, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:Second") +
                                (shipped.empty() ? "" : Entry(0, 1, 0, shipped + ":gone")) +
                                Entry(1, 0, 0, "4d5a900003000000:Pattern.One") +
                                Entry(1, 0, 0, "00ff00ff00ff00ff:Pattern.Two")));
    StartStandIn(L"Drovask.exe");
    const std::string patternsBefore = PatternFile();

    RunUpdater(L"--execupdb");

    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 99}));
    const auto rows = SignatureRows();
    EXPECT_EQ(rows.at("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), "512|O'Brien.Quote") << "an apostrophe is stored intact";
    EXPECT_EQ(rows.at("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), "1024|Second");
    if (!shipped.empty()) {
        EXPECT_EQ(rows.count(shipped), 0u);
    }
    // Each pattern is written with its line break in front and none behind, so the old content
    // stays a byte-for-byte prefix of the new.
    EXPECT_EQ(PatternFile(), patternsBefore + "\r\n4D5A900003000000|Pattern.One\r\n00FF00FF00FF00FF|Pattern.Two");
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "7");
    EXPECT_EQ(VersionValue(L"DBVar"), 7);
    // In a full run Progress ends equal to DSize; an incremental one leaves this fixed pair
    // instead.
    EXPECT_EQ(UpdateValue(L"Progress"), 10);
    EXPECT_EQ(UpdateValue(L"DSize"), 100000);
    EXPECT_EQ(StandInStarts(L"Drovask.exe").size(), 1u) << "protection is neither stopped nor restarted";
    EXPECT_TRUE(StandInRunning(L"Drovask.exe"));
}

// Three texts, each with a database of version 0 and of version 5: an empty one, a part without
// <version> and a part whose <sigcount> is 0. The run must end before 25, which is why protection
// is still up, and this holds for version 0 too, where a package is fetched before the text is
// judged.
TEST_F(UpdaterRun, TextWithoutAValidPartChangesNothingAndFails) {
    for (const std::string& text : {std::string(), std::string("<updb><id>9</id></updb>"),
                                   std::string("<updb><id>9</id><version>9</version><sigcount>0</sigcount></updb>")}) {
        for (int32_t installed : {0, 5}) {
            SCOPED_TRACE("installed " + std::to_string(installed) + ", text: " + text);
            SetVersions({.dbVar = installed});
            server_.UpdateText(text);
            StartStandIn(L"Drovask.exe");
            const auto rowsBefore = SignatureRows();
            // The log carries over from one round to the next; without this the second round would
            // see both sequences.
            DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());

            RunUpdater(L"--execdb");

            EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 9}));
            EXPECT_EQ(SignatureRows(), rowsBefore);
            EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1") << "the recorded version is never lowered";
            EXPECT_EQ(VersionValue(L"DBVar"), installed);
            EXPECT_TRUE(StandInRunning(L"Drovask.exe")) << "protection never stopped for a rejected text";
        }
    }
}

// The last <id> and <version> read are recorded, also from a part skipped
// for its <sigcount> of 0, once a part of the text is valid: the same update
// is then not offered again.
TEST_F(UpdaterRun, VersionOfAPartWithoutEntriesIsRecorded) {
    // The server offers 8 while the part with the entry says 7. If 7 were recorded, 8 would still
    // count as newer and the second run would start another update; with 8 recorded it ends in 30.
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "8"}});
    server_.UpdateText(Text(7, "1.0.7", Entry(0, 0, 1, "cccccccccccccccccccccccccccccccc:Row")) +
                       "<updb><id>8</id><version>1.0.8</version><sigcount>0</sigcount></updb>");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "8");
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSTR"), "1.0.8");
    EXPECT_EQ(VersionValue(L"DBVar"), 8);
    DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 30})) << "offered again";
}

// An <id> beyond 32 bits would be recorded as the largest version and make
// every later database "up to date": its part is invalid and nothing of it
// is recorded; a later genuine update still installs.
TEST_F(UpdaterRun, AnOversizedIdIsNeverRecorded) {
    // 99999999999 is far above 2147483647, the largest signed 32-bit value. The first run must
    // leave DBVar at 5, since the second relies on that for the server's 7 to count as newer.
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    server_.UpdateText("<updb><id>99999999999</id><version>9.9</version><sigcount>1</sigcount>" +
                       Entry(0, 0, 1, "cccccccccccccccccccccccccccccccc:Row") + "</updb>");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 9}));
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1");
    EXPECT_EQ(VersionValue(L"DBVar"), 5);
    // The part is refused as a whole: its entry is well formed and must still not be stored.
    EXPECT_EQ(SignatureRows().count("cccccccccccccccccccccccccccccccc"), 0u);

    server_.UpdateText(Text(7, "1.0.7", Entry(0, 0, 1, "dddddddddddddddddddddddddddddddd:Row")));
    DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(VersionValue(L"DBVar"), 7);
}

// Whatever a run's outcome, the work folder is empty at its end: the
// members of a refused package and an earlier run's leftovers go.
TEST_F(UpdaterRun, TheWorkFolderIsEmptiedByEveryRun) {
    // Two packages that are refused and one that installs, each starting with leftovers in the
    // folder. DBVar goes back to 0 every time so that each round fetches the package.
    for (const char* mode : {"no-member", "not-database", "good"}) {
        SCOPED_TRACE(mode);
        SetVersions({.dbVar = 0});
        server_.Control({{"db", "7"}, {"package", mode}});
        // The file in a subfolder makes sure that the clearing goes below the top level.
        std::filesystem::create_directories(WorkFolder() / L"sub");
        std::ofstream(WorkFolder() / L"stray.bin") << "left";
        std::ofstream(WorkFolder() / L"sub" / L"member.exe") << "left";
        RunUpdater(L"--execdb");
        // Both an absent folder and an empty one pass. The order matters: is_empty throws for a
        // path that does not exist.
        EXPECT_FALSE(std::filesystem::exists(WorkFolder()) && !std::filesystem::is_empty(WorkFolder()));
    }
    // Also a run that requests nothing.
    SetVersions({.dbVar = 7});
    std::filesystem::create_directories(WorkFolder());
    std::ofstream(WorkFolder() / L"other.db") << "left";
    RunUpdater(L"--execdb");
    EXPECT_FALSE(std::filesystem::exists(WorkFolder()) && !std::filesystem::is_empty(WorkFolder()));
}

// A part with id 0 is valid and its row is stored, but 0 is below what is recorded. The config
// record stays at 1 and DBVar at 5, so the entries are applied whatever the id and just the
// version is guarded.
TEST_F(UpdaterRun, OlderTextVersionDoesNotLowerTheRecord) {
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    server_.UpdateText(Text(0, "0.0.0", Entry(0, 0, 1, "cccccccccccccccccccccccccccccccc:Row")));
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(SignatureRows().count("cccccccccccccccccccccccccccccccc"), 1u);
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1");
    EXPECT_EQ(VersionValue(L"DBVar"), 5);
}

// The sequence ends after 90, without the 91 of a run whose stores opened. The version record must
// stay at 1, because a new version beside a missing database would stop later updates from
// repairing it.
TEST_F(UpdaterRun, StoresThatDoNotOpenEndInAFailureStatus) {
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    std::filesystem::remove(program_ / L"System" / L"sigexf.db");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 9}));
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1");
}

// A missing pattern list is created, as the list's binary open does.
TEST_F(UpdaterRun, AMissingPatternListIsCreated) {
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    server_.UpdateText(Text(7, "1.0.7", Entry(0, 0, 1, "cccccccccccccccccccccccccccccccc:Row") +
                                            Entry(1, 0, 0, "4d5a900003000000:Pattern.One")));
    // With no old content the file begins with the line break that goes before each pattern, as
    // the expected text below shows.
    std::filesystem::remove(program_ / L"System" / L"bytexf.db");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 99}));
    EXPECT_EQ(PatternFile(), "\r\n4D5A900003000000|Pattern.One");
    EXPECT_EQ(SignatureRows().count("cccccccccccccccccccccccccccccccc"), 1u);
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "7");
}

// A store that cannot be replaced (another handle holds it without delete
// sharing) leaves both installed stores as they were, and protection runs again.
TEST_F(UpdaterRun, FailedSwapKeepsTheOldStoresAndRestartsProtection) {
    // Each store is held in turn, because a swap that fails at the second file must also leave the
    // first as it was.
    for (const wchar_t* held : {L"sigexf.db", L"bytexf.db"}) {
        SCOPED_TRACE(std::filesystem::path(held).string());
        SetVersions({.dbVar = 0});
        StartStandIn(L"Drovask.exe");
        // The start notes add up over both rounds, so the count is relative: the first round goes
        // from 1 to 2, the second from 3 to 4.
        const auto startsBefore = StandInStarts(L"Drovask.exe").size();
        const auto rowsBefore = SignatureRows();
        const std::string patternsBefore = PatternFile();
        DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());
        // Without FILE_SHARE_DELETE Windows refuses to rename or delete the file while this handle
        // is open, yet others may still read and write it. The updater therefore gets as far as 91
        // and fails at the replacement itself.
        const HANDLE holder = CreateFileW((program_ / L"System" / held).wstring().c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);

        RunUpdater(L"--execdb");
        // Closed before the checks, which open the same stores, and before the next round, which
        // holds the other file.
        CloseHandle(holder);

        EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 9}));
        EXPECT_EQ(SignatureRows(), rowsBefore);
        EXPECT_EQ(PatternFile(), patternsBefore);
        EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "1");
        EXPECT_EQ(VersionValue(L"DBVar"), 0);
        EXPECT_EQ(WaitForStandInStarts(L"Drovask.exe", startsBefore + 1).size(), startsBefore + 1)
            << "started again after the failure";
        EXPECT_TRUE(StandInRunning(L"Drovask.exe"));
        EXPECT_FALSE(std::filesystem::exists(program_ / L"System" / L"sigexf.db.new"));
        EXPECT_FALSE(std::filesystem::exists(program_ / L"System" / L"bytexf.db.new"));
    }
}

// Just the program is newer here, 3 against 2, while the database is level at 7. Mode 2 installs
// nothing and sends no further Status, so LstApp and LstDB are the one trace of what the check
// found.
TEST_F(UpdaterRun, VersionCheckInModeTwoRecordsTheServersVersions) {
    SetVersions({.progVar = 2, .dbVar = 7, .updateMode = 2});
    server_.Control({{"app", "3"}, {"db", "7"}});
    RunUpdater(L" 0/0/0/0");
    EXPECT_EQ(StatusSequence(), (Sequence{1}));
    EXPECT_EQ(UpdateValue(L"LstApp"), 3);
    EXPECT_EQ(UpdateValue(L"LstDB"), 7) << "written together, also when only one is newer";
}

// The starters write the program's path unquoted, and the installed path has
// blanks in it.
TEST_F(UpdaterRun, UnquotedProgramPathWithBlanksStillGivesTheArguments) {
    SetVersions({.dbVar = 7});
    server_.Control({{"db", "7"}});
    const auto installed = scratch_.path() / L"Program Files (x86)" / L"Veltrane";
    // Just the parent is created here; the recursive copy makes the last folder itself.
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy(program_.path(), installed, std::filesystem::copy_options::recursive);
    const std::wstring program = (installed / L"Update.exe").wstring();
    // The path is given to CreateProcessTwice separately, so the right file starts whatever the
    // command line looks like. What is tested is how the updater takes its own command line apart:
    // cut at the first blank, the program would seem to end at "Program" and "Files" would begin
    // the arguments.
    std::wstring commandLine = program + L" --execdb";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessTwice(program.c_str(), commandLine, FALSE, 0, installed.wstring().c_str(), startup, info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 120000), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // 30 shows that --execdb was understood, since an unknown command line ends in 9.
    EXPECT_EQ(StatusSequence(), (Sequence{1, 30}));
}

TEST_F(UpdaterRun, NoServerMeansNoConnection) {
    SetVersions({.dbVar = 5});
    // Replaces the port set by the fixture's constructor with one where no server is expected to
    // listen. A refused connection gives 8, unlike one that is dropped after it was made, which
    // gives 7.
    veltrane::RegAccess().WriteLong(veltrane::kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Update", L"ServerPort", 1);
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 8}));
}

// The failure comes before the network: the server must not have seen a single request.
TEST_F(UpdaterRun, MissingConfigurationDatabaseFailsTheStart) {
    SetVersions({.dbVar = 5});
    std::filesystem::remove(program_ / L"config.sys");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 9}));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(UpdaterRun, SecondInstanceEndsWithoutWritingAnything) {
    SetVersions({.dbVar = 5});
    // Created without being owned (FALSE), so the mere existence of the name must make the updater
    // end, not a wait for the mutex. It has to stay open until RunUpdater returns.
    const HANDLE running = CreateMutexW(nullptr, FALSE, L"Global\\VeltraneUpdateRun");
    ASSERT_NE(running, nullptr);
    RunUpdater(L"--execdb");
    CloseHandle(running);
    // Not even the 1 is written: it would overwrite the Status of the instance that is at work.
    EXPECT_TRUE(StatusSequence().empty());
    EXPECT_TRUE(server_.Requests().empty());
}

// The first run has no version to build on and installs the package. The second must find DBVar at
// 7, equal to the server's, and stop after the single request of the check; a DBVar left at 0
// would fetch the whole package again.
TEST_F(UpdaterRun, SecondFullUpdateAfterAnInstallIsIncremental) {
    SetVersions({.dbVar = 0, .updateMode = 1});
    server_.Control({{"db", "7"}});
    RunUpdater(L" 0/0/0/0");
    ASSERT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 92, 99}));
    server_.ForgetRequests();
    DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());

    RunUpdater(L" 0/0/0/0");
    EXPECT_EQ(StatusSequence(), (Sequence{1})) << "the check finds the installed version current";
    EXPECT_EQ(server_.Requests().size(), 1u);
}

// The updater killed at every step of a full install: the next start either
// completes the install (killed after its commit record) or undoes it and
// installs again; either way a complete, loadable pair of stores with the
// new version, and nothing of the swap left beside them.
struct KillCase {
    // Handed unchanged to the updater through VELTRANE_CRASH_POINT. "rename:" names the moment
    // before a file is renamed and "renamed:" the one after it.
    const wchar_t* point;
    bool committed;  // killed after the commit record was in place
};

class UpdaterKills : public UpdaterFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(UpdaterKills, TheNextStartLeavesACompleteDatabaseSet) {
    const auto& c = GetParam();
    SetVersions({.dbVar = 0});
    server_.Control({{"db", "7"}});
    const std::filesystem::path system = program_ / L"System";
    // Set for the first run alone. It must be gone before the second start, or the recovery could
    // be killed at the same point.
    SetEnvironmentVariableW(L"VELTRANE_CRASH_POINT", c.point);
    const std::optional<DWORD> exitCode = RunUpdaterForExitCode(L"--execdb");
    SetEnvironmentVariableW(L"VELTRANE_CRASH_POINT", nullptr);
    // 86 is the exit code of a run ended at its crash point. Any other code, or none after a
    // timeout, means the point was not reached and the rest of the test would prove nothing.
    ASSERT_EQ(exitCode, std::optional<DWORD>(86)) << "not ended at the crash point";
    ASSERT_EQ(StatusSequence().back(), 91) << "killed while replacing";
    // A committed case must still have work left for the next start. At "renamed:sigexf.db.new"
    // the first store is already in place, so bytexf.db.new is the one that remains; cases before
    // the commit pass through the last condition.
    ASSERT_TRUE(std::filesystem::exists(system / L"sigexf.db.new") ||
                std::filesystem::exists(system / L"bytexf.db.new") || !c.committed)
        << "the point comes before the renames";
    DeleteFileW((scratch_.path() / L"status.log").wstring().c_str());

    RunUpdater(L"--execdb");

    // The two outcomes differ in what the second run needs from the server: after a commit the new
    // version already counts as installed and the run ends in 30, otherwise DBVar is still 0 and
    // the full sequence is repeated.
    if (c.committed) {
        EXPECT_EQ(StatusSequence(), (Sequence{1, 30})) << "completed at start: the database is current";
    } else {
        EXPECT_EQ(StatusSequence(), (Sequence{1, 31, 25, 90, 91, 92, 99})) << "undone, then installed again";
    }
    const auto rows = SignatureRows();
    EXPECT_TRUE(rows.count("DB_UPDATE"));
    EXPECT_EQ(rows.count(kPackageRow), 1u);
    EXPECT_EQ(rows.count(kTextRow), 1u);
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSION"), "7");
    EXPECT_EQ(ConfigRow(L"DATABASE_VERSTR"), "1.0.7");
    EXPECT_EQ(VersionValue(L"DBVar"), 7);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(system))
        files.insert(entry.path().filename().string());
    // Comparing the whole folder catches any leftover of the swap, whatever its name, and not just
    // the .old and .new files.
    EXPECT_EQ(files, (std::set<std::string>{"bytexf.db", "sigexf.db"}));
}

// In the order of the swap: old copies, commit record, new files. The outcome turns between
// "rename:" and "renamed:" of sigexf.db.commit.tmp, because the record counts once it has its
// final name. The half-written record of the third case must not count as a commit.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, UpdaterKills,
    ::testing::Values(KillCase{L"rename:sigexf.db.old.tmp", false}, KillCase{L"rename:bytexf.db.old.tmp", false},
                      KillCase{L"half:sigexf.db.commit.tmp", false}, KillCase{L"rename:sigexf.db.commit.tmp", false},
                      KillCase{L"renamed:sigexf.db.commit.tmp", true}, KillCase{L"renamed:sigexf.db.new", true},
                      KillCase{L"rename:bytexf.db.new", true}),
    [](const ::testing::TestParamInfo<KillCase>& info) {
        // "rename:sigexf.db.commit.tmp" becomes "rename_sigexf_db_commit_tmp", and the "renamed:"
        // case keeps its extra letter, so the names stay distinct. The narrowing cast loses
        // nothing as long as the points are plain ASCII.
        std::string name;
        for (const wchar_t* p = info.param.point; *p; ++p) name += std::iswalnum(*p) ? static_cast<char>(*p) : '_';
        return name;
    });

// What an older updater's two-rename swap left when killed between its
// renames: no signature database, its whole ".old" copy and the new one.
// The updater and the engine put the old one back before anything reads it.
TEST_F(UpdaterRun, AStoreAnOlderSwapLeftMissingIsPutBack) {
    // DBVar equals the server's 7, so the run installs nothing. A signature database that is there
    // afterwards can come from the repair at the start alone.
    SetVersions({.dbVar = 7});
    server_.Control({{"db", "7"}});
    const std::filesystem::path system = program_ / L"System";
    const auto rowsBefore = SignatureRows();
    // The copy has to come first, as the rename takes its source away.
    std::filesystem::copy_file(system / L"sigexf.db", system / L"sigexf.db.new");
    std::filesystem::rename(system / L"sigexf.db", system / L"sigexf.db.old");
    RunUpdater(L"--execdb");
    EXPECT_EQ(StatusSequence(), (Sequence{1, 30}));
    EXPECT_EQ(SignatureRows(), rowsBefore);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(system))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"bytexf.db", "sigexf.db"}));
}

}  // namespace
}  // namespace veltrane::testing
