/*
 * Runs DbAccess against real database files in a temporary folder. Most tests add rows through the
 * fixture and then read them back through the record set that DbAccess holds: ReadDBSet fills it,
 * the move, find and field calls work at its current position, and ReadDBFlush empties it. Where
 * the stored state itself matters, CountRows asks the connection directly and leaves that set out
 * of it. The remaining tests open connections of their own to compare paths, access modes and
 * transactions.
 */
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/detection_row_key.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/dbaccess/database_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane::db;
using veltrane::testing::CountRows;
using veltrane::testing::MakeDatabase;
using veltrane::testing::TempFolder;

namespace {

// The values given to AddRecord must follow this order, as those in Queue do.
const wchar_t* const kQueueFields = L"MALNAME,MALARCH,MALPATH,AVACTION";

class ThreatDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.path() / L"trtexp.sys";
        // The creating connection is a temporary and is closed again before the fixture opens the
        // file.
        MakeDatabase(file_, schema::kThreatPassword, schema::kThreatTables, JournalMode::Wal);
        ASSERT_TRUE(access_.OpenDatabase2(file_.wstring(), L"", schema::kThreatPassword));
    }
    // Stores the row with MALARCH at 0. A failed assertion leaves just this helper; the test that
    // called it goes on and is marked as failed.
    void Queue(const std::wstring& name, const std::wstring& path, const std::wstring& action) {
        ASSERT_TRUE(access_.AddRecord(L"MALQUEUE", kQueueFields, SqlValueList({name, L"0", path, action})));
    }

    // Members are destroyed in reverse order, so the database is closed before its folder goes.
    // Windows would not delete a file that is still open.
    TempFolder folder_;
    std::filesystem::path file_;
    DbAccess access_;
};

TEST_F(ThreatDatabase, WrongOrMissingPasswordFailsToOpen) {
    DbAccess other;
    // The same object is tried again and again, so a refused open must leave it unloaded and still
    // able to open the file with the right password.
    for (const wchar_t* wrong : {L"", L"KWDVIRLX4", L"KWDvirlx", L"KWDlutbar"})
        EXPECT_FALSE(other.OpenDatabase2(file_.wstring(), L"", wrong)) << wrong;
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_TRUE(other.OpenDatabase(file_.wstring(), L"", schema::kThreatPassword));
}

TEST_F(ThreatDatabase, OnlyExistingDatabasesOfTheSuiteOpen) {
    DbAccess other;
    EXPECT_FALSE(other.OpenDatabase2((folder_.path() / L"missing.sys").wstring(), L"", schema::kThreatPassword));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / L"missing.sys"));  // never created by an open
    // 4096 bytes of plain text have the size of a database page but no SQLite header.
    const auto text = folder_.WriteFile(L"plain.sys", std::string(4096, 'x'));
    EXPECT_FALSE(other.OpenDatabase2(text.wstring(), L"", schema::kThreatPassword));
    // An SQLite file without the password check is refused too.
    auto bare = Connection::Create(folder_.path() / L"bare.sys", L"pw", JournalMode::Rollback);
    // Dropping the table leaves a valid SQLite file with nothing to compare a password against.
    // Neither the password it was created with nor an empty one may open it.
    ASSERT_TRUE(bare && bare->Execute("DROP TABLE DBGUARD;"));
    EXPECT_FALSE(other.OpenDatabase2((folder_.path() / L"bare.sys").wstring(), L"", L"pw"));
    EXPECT_FALSE(other.OpenDatabase2((folder_.path() / L"bare.sys").wstring(), L"", L""));
}

TEST_F(ThreatDatabase, ApostrophesInValuesAreStoredIntactAndFoundAgain) {
    const std::wstring path = L"C:\\Users\\O'Brien\\it's here.exe";
    const std::wstring name = L"Trojan.O'Neil";
    Queue(name, path, L"0");
    // SqlEquals doubles the apostrophes for the statement, and the fields read back must hold them
    // single again. The update and the delete below find the row by the same condition.
    ASSERT_TRUE(access_.ReadDBSet(L"MALQUEUE", kQueueFields, SqlEquals(L"MALPATH", path)));
    ASSERT_EQ(access_.ReadDBCount(), 1);
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALPATH"), path);
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALNAME"), name);
    EXPECT_TRUE(access_.UpdateRecord(L"MALQUEUE", SqlEquals(L"AVACTION", L"2"), SqlEquals(L"MALPATH", path)));
    EXPECT_EQ(access_.ReadRecordInDirect(L"MALQUEUE", kQueueFields, SqlEquals(L"MALPATH", path), L"AVACTION"), L"2");
    EXPECT_TRUE(access_.DeleteRecord(L"MALQUEUE", SqlEquals(L"MALPATH", path)));
    EXPECT_EQ(CountRows(*access_.connection(), "SELECT COUNT(*) FROM MALQUEUE;"), 0);
}

TEST_F(ThreatDatabase, AValueCanNeverAddAStatement) {
    Queue(L"Keep.Me", L"C:\\keep.exe", L"0");
    const std::wstring hostile = L"x'); DELETE FROM MALQUEUE; --";
    // Quoting doubles the apostrophe after the x, so the rest of the text stays inside the string
    // and is stored as a path. A count of 2 shows that the first row is still there.
    Queue(L"Hostile.Name", hostile, L"0");
    EXPECT_EQ(CountRows(*access_.connection(), "SELECT COUNT(*) FROM MALQUEUE;"), 2);
    // Pasted in unquoted, the same text is refused as a second statement.
    EXPECT_FALSE(access_.AddRecord(L"MALQUEUE", kQueueFields, L"'a','0','" + hostile + L"','0'"));
    EXPECT_EQ(CountRows(*access_.connection(), "SELECT COUNT(*) FROM MALQUEUE;"), 2);
}

TEST_F(ThreatDatabase, ReadSetCountsMovesAndEnds) {
    Queue(L"Name.One", L"C:\\one.exe", L"0");
    Queue(L"Name.Two", L"C:\\two.exe", L"1");
    Queue(L"Name.Three", L"C:\\three.exe", L"0");
    // The condition may use a column that is not among the selected ones. Two of the three rows
    // have the action 0.
    ASSERT_TRUE(access_.ReadDBSet(L"MALQUEUE", L"MALARCH", L"AVACTION='0'"));
    EXPECT_EQ(access_.ReadDBCount(), 2);
    ASSERT_TRUE(access_.ReadDBSet(L"MALQUEUE", kQueueFields, L"   "));  // blank condition: every row
    EXPECT_EQ(access_.ReadDBCount(), 3);
    std::vector<std::wstring> names;
    // The end is tested before the field is read, which makes the dereference valid: past the last
    // row ReadDBSingleRecord has no value.
    for (access_.ReadDBMoveFirst(); !access_.IsEndOfSet(); access_.ReadDBMoveNext())
        names.push_back(*access_.ReadDBSingleRecord(L"MALNAME"));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Name.One", L"Name.Two", L"Name.Three"}));
    // The loop has left the set at its end, so another step fails. The set is still filled,
    // though, and can be walked backwards from the last row.
    EXPECT_FALSE(access_.ReadDBMoveNext());
    EXPECT_FALSE(access_.ReadDBSingleRecord(L"MALNAME"));
    EXPECT_TRUE(access_.ReadDBMoveLast());
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALNAME"), L"Name.Three");
    EXPECT_TRUE(access_.ReadDBMovePrevious());
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALNAME"), L"Name.Two");
    // After a flush the set is empty and counts as being at its end, while the database stays
    // open.
    access_.ReadDBFlush();
    EXPECT_EQ(access_.ReadDBCount(), 0);
    EXPECT_TRUE(access_.IsEndOfSet());
    EXPECT_FALSE(access_.ReadDBSet(L"NOSUCHTABLE", L"X"));
}

TEST_F(ThreatDatabase, FindMovesToTheFirstMatchingRowFromTheStart) {
    Queue(L"Name.One", L"C:\\one.exe", L"0");
    Queue(L"Name.Two", L"C:\\two.exe", L"1");
    Queue(L"Name.Three", L"C:\\three.exe", L"1");
    ASSERT_TRUE(access_.ReadDBSet(L"MALQUEUE", kQueueFields));
    // Starting from the last row shows that a search does not go on from the current position: the
    // match it must find is the second row.
    access_.ReadDBMoveLast();
    EXPECT_TRUE(access_.ReadDBFindRecord(L"AVACTION='1'"));
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALNAME"), L"Name.Two");
    EXPECT_TRUE(access_.ReadDBFindRecord(L"MALPATH='c:\\THREE.exe'"));  // paths compare without regard to case
    EXPECT_EQ(access_.ReadDBSingleRecord(L"MALNAME"), L"Name.Three");
    // A search without a match leaves the set at its end and not on the row found before. A
    // condition that names an unknown column fails as well.
    EXPECT_FALSE(access_.ReadDBFindRecord(L"AVACTION='7'"));
    EXPECT_TRUE(access_.IsEndOfSet());
    EXPECT_FALSE(access_.ReadDBFindRecord(L"NOSUCHCOLUMN=1"));
}

TEST_F(ThreatDatabase, ReadInDirectGivesEmptyTextForNoRowAndNothingOnError) {
    Queue(L"Name.One", L"C:\\one.exe", L"0");
    EXPECT_EQ(access_.ReadRecordInDirect(L"MALQUEUE", kQueueFields, L"MALPATH='C:\\one.exe'", L"MALNAME"), L"Name.One");
    EXPECT_EQ(access_.ReadRecordInDirect(L"MALQUEUE", kQueueFields, L"MALPATH='C:\\none.exe'", L"MALNAME"), L"");
    // The result is an optional, so EXPECT_FALSE asks whether it has a value; an empty text would
    // fail here. The first condition is incomplete, and the second call asks for a field that was
    // not selected.
    EXPECT_FALSE(access_.ReadRecordInDirect(L"MALQUEUE", kQueueFields, L"MALPATH=", L"MALNAME"));
    EXPECT_FALSE(access_.ReadRecordInDirect(L"MALQUEUE", L"MALNAME", L"1=1", L"AVACTION"));
}

TEST_F(ThreatDatabase, StatementsWithoutConditionOrDatabaseFail) {
    Queue(L"Name.One", L"C:\\one.exe", L"0");
    EXPECT_FALSE(access_.DeleteRecord(L"MALQUEUE", L""));  // never a silent delete of every row
    EXPECT_EQ(CountRows(*access_.connection(), "SELECT COUNT(*) FROM MALQUEUE;"), 1);
    EXPECT_TRUE(access_.UpdateRecord(L"MALQUEUE", L"AVACTION='1'", L"MALPATH='C:\\missing.exe'"));  // no row: no error
    access_.CloseDatabase();
    EXPECT_TRUE(access_.CloseDatabase());  // harmless twice
    // Once the database is closed, writing and reading report failure through their results, as
    // they do for a bad statement.
    EXPECT_FALSE(access_.AddRecord(L"MALQUEUE", kQueueFields, L"'a','0','b','0'"));
    EXPECT_FALSE(access_.ReadDBSet(L"MALQUEUE", kQueueFields));
}

TEST_F(ThreatDatabase, UncommittedTransactionLeavesNoTrace) {
    Queue(L"Name.One", L"C:\\one.exe", L"0");
    {
        // The transaction ends with the enclosing block. As it was not committed, the delete is
        // undone and the count is 1 again. The refused second BeginTransaction does not end the
        // first.
        auto transaction = access_.BeginTransaction();
        ASSERT_TRUE(transaction);
        EXPECT_TRUE(access_.InTransaction());
        EXPECT_TRUE(access_.DeleteRecord(L"MALQUEUE", L"MALPATH='C:\\one.exe'"));
        EXPECT_FALSE(access_.BeginTransaction());  // no nesting
    }
    EXPECT_FALSE(access_.InTransaction());
    EXPECT_EQ(CountRows(*access_.connection(), "SELECT COUNT(*) FROM MALQUEUE;"), 1);
}

TEST(DatabasePath, FolderNamesOutsideAsciiOpen) {
    TempFolder folder;
    const auto file = folder.path() / L"Gr\u00FC\u00DFe \u65E5\u672C" / L"trtexp.sys";
    // MakeDatabase creates the folder as well, so both creating and opening have to carry the name
    // through unchanged.
    MakeDatabase(file, schema::kThreatPassword, schema::kThreatTables, JournalMode::Wal);
    DbAccess access;
    EXPECT_TRUE(access.OpenDatabase2(file.wstring(), L"", schema::kThreatPassword));
}

TEST(ReadOnlyOpen, ReadsWhileAnotherConnectionWrites) {
    TempFolder folder;
    const auto file = folder.path() / L"trtexp.sys";
    // Write-ahead logging is what lets a reader work beside an open write transaction: it sees the
    // last committed state.
    MakeDatabase(file, schema::kThreatPassword, schema::kThreatTables, JournalMode::Wal);
    DbAccess writer, reader;
    ASSERT_TRUE(writer.OpenDatabase2(file.wstring(), L"", schema::kThreatPassword));
    ASSERT_TRUE(reader.Open(file.wstring(), schema::kThreatPassword, Access::ReadOnly));
    auto transaction = writer.BeginTransaction();
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(writer.AddRecord(L"MALQUEUE", kQueueFields, L"'a','0','C:\\a.exe','0'"));
    // The open write transaction neither blocks the reader nor shows it the row yet.
    ASSERT_TRUE(reader.ReadDBSet(L"MALQUEUE", kQueueFields));
    EXPECT_EQ(reader.ReadDBCount(), 0);
    ASSERT_TRUE(transaction->Commit());
    // The set is read anew because the earlier one was taken before the commit and holds no row.
    ASSERT_TRUE(reader.ReadDBSet(L"MALQUEUE", kQueueFields));
    EXPECT_EQ(reader.ReadDBCount(), 1);
}

TEST(ReadOnlyOpen, RefusesWrites) {
    TempFolder folder;
    const auto file = folder.path() / L"sigexf.db";
    MakeDatabase(file, schema::kSignaturePassword, schema::kSignatureTables);
    DbAccess access;
    ASSERT_TRUE(access.Open(file.wstring(), schema::kSignaturePassword, Access::ReadOnly));
    // The statement is refused because of the access mode; the read below shows that the table
    // exists and that the connection still works.
    EXPECT_FALSE(access.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME", L"'00',1,'Some.Name'"));
    EXPECT_TRUE(access.ReadDBSet(L"VIRSIGS", L"SIGNATURE"));
}

// The engine keeps rows it could not write by the key, and the database
// finds a path's rows by the condition: the two must take the same paths as
// one row. A file's path is one row in any ASCII case, every letter from A
// to Z; a member's own name keeps its case, as the archive does, while its
// archive's path does not; letters the database does not fold stay apart.
TEST_F(ThreatDatabase, TheRowKeyAndTheRowConditionTakeTheSamePathsAsOneRow) {
    // Two spellings of a path. The member flag says whether the path names an entry inside an
    // archive, after the ^^^ mark, and oneRow whether both spellings must mean the same row.
    struct Pair {
        std::wstring stored;
        std::wstring other;
        bool member;
        bool oneRow;
    };
    // In the archive rows the part before the first ^^^ ignores ASCII case and all that follows
    // keeps it. So a change from x to X in a nested archive's name makes another row, while one in
    // the outer archive's path does not.
    std::vector<Pair> pairs = {
        {L"C:\\data\\twice\\found.com", L"C:\\DATA\\TWICE\\FOUND.COM", false, true},
        {L"C:\\data\\\u00e4.com", L"C:\\data\\\u00c4.com", false, false},
        {L"C:\\a.zip^^^m.com", L"C:\\a.zip^^^M.COM", true, false},
        {L"C:\\a.zip^^^m.com", L"c:\\A.ZIP^^^m.com", true, true},
        {L"C:\\a.zip^^^Dir\\m.com", L"C:\\A.zip^^^dir\\m.com", true, false},
        {L"C:\\a.zip^^^x^^^y.com", L"C:\\a.zip^^^X^^^y.com", true, false},
        {L"C:\\a.zip^^^\U0001F600.com", L"C:\\A.ZIP^^^\U0001F600.com", true, true},
        {L"C:\\a.zip^^^it's.com", L"C:\\a.zip^^^IT'S.com", true, false},
    };
    // Every letter, in a folder's name and in the file's.
    for (wchar_t upper = L'A'; upper <= L'Z'; ++upper) {
        // The distance from A carries over to the small letters: C is 2 after A and gives c. The
        // loop adds 26 pairs to the 8 above.
        const wchar_t lower = static_cast<wchar_t>(upper - L'A' + L'a');
        pairs.push_back({std::wstring(L"C:\\") + lower + L"\\" + lower + L".com",
                         std::wstring(L"C:\\") + upper + L"\\" + upper + L".com", false, true});
    }

    for (const Pair& pair : pairs) {
        // Narrowing the characters one by one is enough for a label in failure messages; letters
        // outside ASCII may be garbled there.
        SCOPED_TRACE(std::string(pair.stored.begin(), pair.stored.end()) + " / " +
                     std::string(pair.other.begin(), pair.other.end()));
        // An empty condition is refused, so one that is true for every row clears the table. Each
        // pair then starts with its own single row.
        ASSERT_TRUE(access_.DeleteRecord(L"MALQUEUE", L"1=1"));
        ASSERT_TRUE(access_.AddRecord(L"MALQUEUE", kQueueFields,
                                      SqlValueList({L"T", pair.member ? L"1" : L"0", pair.stored, L"0"})));
        // A failed read gives -1, which differs from both expected counts, so a broken condition
        // cannot pass for one that finds nothing.
        const auto count = [this](const std::wstring& condition) {
            if (!access_.ReadDBSet(L"MALQUEUE", kQueueFields, condition)) return -1;
            const int32_t rows = access_.ReadDBCount();
            access_.ReadDBFlush();
            return rows;
        };
        // The other path's condition finds the stored row exactly when the keys agree.
        EXPECT_EQ(count(DetectionRowCondition(pair.other, pair.member)), pair.oneRow ? 1 : 0);
        EXPECT_EQ(DetectionRowIdentity(pair.stored, pair.member) == DetectionRowIdentity(pair.other, pair.member),
                  pair.oneRow);
        // Its own condition always finds it, and the other kind's never does.
        EXPECT_EQ(count(DetectionRowCondition(pair.stored, pair.member)), 1);
        EXPECT_EQ(count(DetectionRowCondition(pair.stored, !pair.member)), 0);
    }
}

}  // namespace
