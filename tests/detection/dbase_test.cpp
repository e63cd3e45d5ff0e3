/*
 * Checks the engine's database class and its detection row writer against real database files made
 * in temporary folders. The signature tests load a set, look digests up with their section lengths
 * and end the processing again. The row tests file detections by path, where a new row replaces
 * the older queue row of its path inside one transaction. Late rows are also compared with stamps
 * read earlier, so that they give way to changes made in the meantime.
 */
#include "engine/database/dbase.h"
#include "engine/database/detection_rows.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/dbaccess/database_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::engine;
using veltrane::testing::TempFolder;

namespace {

const std::string kDigestA = "0123456789abcdef0123456789abcdef";
const std::string kDigestB = "fedcba9876543210fedcba9876543210";
const std::string kUnknown = "00000000000000000000000000000000";

// The last argument filters the loaded set down to the version row, so the count is 1. Lookups by
// digest still reach the other rows of the table. The 32 is the length of a digest in characters.
bool InitVirsigs(DBase& db) {
    return db.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"HLEN", 32, L"SIGNATURE,HLEN",
                                      L"SIGNATURE='DB_UPDATE'");
}

class SignatureDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.path() / L"System" / L"sigexf.db";
        auto db = veltrane::testing::MakeDatabase(file_, db::schema::kSignaturePassword, db::schema::kSignatureTables);
        // The second digest is stored twice with different lengths. The order of these inserts
        // matters, because the lookup test expects the first of the two rows to decide.
        ASSERT_TRUE(db.ExecuteScript(
            "INSERT INTO VIRSIGS VALUES ('DB_UPDATE',0,'DB_UPDATE');"
            "INSERT INTO VIRSIGS VALUES ('" + kDigestA + "',4096,'Trojan.Sample.A');"
            "INSERT INTO VIRSIGS VALUES ('" + kDigestB + "',10,'Worm.First');"
            "INSERT INTO VIRSIGS VALUES ('" + kDigestB + "',20,'Worm.Second');"));
    }
    // Opening is left to each test, since some of them check what happens before it or with
    // another password.
    bool Open() { return db_.OpenDatabase(file_.wstring(), L"", db::schema::kSignaturePassword); }

    // Members are destroyed in reverse order, so db_ goes before the folder that holds its file.
    TempFolder folder_;
    std::filesystem::path file_;
    DBase db_;
};

TEST_F(SignatureDatabase, LookupNeedsDigestAndLengthToMatch) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(InitVirsigs(db_));
    EXPECT_EQ(db_.GetSignatureCount(), 1.0);  // the version row only
    struct Case {
        const std::string& digest;
        uint32_t length;
        bool found;
    };
    // The row with length 20 does exist, but the lookup compares the length of the first row with
    // this digest, which is 10.
    for (const auto& c : {Case{kDigestA, 4096, true}, Case{kDigestA, 4095, false}, Case{kUnknown, 4096, false},
                          Case{kDigestB, 10, true},
                          Case{kDigestB, 20, false}})  // present twice: the first row decides
        EXPECT_EQ(db_.IsSignatureExists2(c.digest, c.length), c.found) << c.digest << " " << c.length;
    // One character short of the 32 set at initialisation, so the digest is not found even though
    // the length fits.
    EXPECT_FALSE(db_.IsSignatureExists2(kDigestA.substr(0, 31), 4096));
    // The version row is no signature of any section.
    EXPECT_FALSE(db_.IsSignatureExists2("DB_UPDATE", 0));
}

TEST_F(SignatureDatabase, LookupOnlyBetweenInitialisationAndTermination) {
    ASSERT_TRUE(Open());
    // An open database is not enough; until the initialisation below a known signature counts as
    // not found.
    EXPECT_FALSE(db_.IsSignatureExists2(kDigestA, 4096));
    ASSERT_TRUE(InitVirsigs(db_));
    EXPECT_TRUE(db_.IsSignatureExists2(kDigestA, 4096));
    db_.TerminateSignatureProcessing();
    EXPECT_FALSE(db_.IsSignatureExists2(kDigestA, 4096));
    EXPECT_EQ(db_.GetSignatureCount(), 0.0);
    db_.CloseDatabase();
    // Initialisation needs an open database, so it fails after the close.
    EXPECT_FALSE(InitVirsigs(db_));
}

TEST_F(SignatureDatabase, SignatureSetMoves) {
    ASSERT_TRUE(Open());
    // Without a filter the set holds the version row as well: 1 + 1 + 2 = 4 rows.
    ASSERT_TRUE(db_.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"HLEN", 32, L"SIGNATURE,HLEN"));
    EXPECT_EQ(db_.GetSignatureCount(), 4.0);
    // The order of the moves gives each relative step a neighbour: from the last row there is a
    // previous one, from the first there is a next one.
    EXPECT_TRUE(db_.MoveToLastSignature());
    EXPECT_TRUE(db_.MoveToPreviousSignature());
    EXPECT_TRUE(db_.MoveToFirstSignature());
    EXPECT_TRUE(db_.MoveToNextSignature());
}

TEST_F(SignatureDatabase, InitialisationFailsOnAMissingTableOrColumn) {
    ASSERT_TRUE(Open());
    EXPECT_FALSE(db_.InitSignatureProcessing(L"NOSIGS", L"SIGNATURE", L"HLEN", 32, L"SIGNATURE,HLEN"));
    // The selected fields exist here; it is the missing length column alone that must make the
    // call fail. The next call does the same with a signature length of 0.
    EXPECT_FALSE(db_.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"NOLEN", 32, L"SIGNATURE,HLEN"));
    EXPECT_FALSE(db_.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"HLEN", 0, L"SIGNATURE,HLEN"));
    // Failed initialisations leave the lookup switched off, even for a digest that is in the
    // table.
    EXPECT_FALSE(db_.IsSignatureExists2(kDigestA, 4096));
}

TEST_F(SignatureDatabase, OpensReadOnlyWithItsPasswordOnly) {
    EXPECT_FALSE(db_.OpenDatabase(file_.wstring(), L"", L"KWDvirlx4"));
    EXPECT_FALSE(db_.IsLoaded());
    ASSERT_TRUE(Open());
    EXPECT_TRUE(db_.IsLoaded());
    // The values fit the table's columns, so it is the read-only open that makes the insert fail.
    EXPECT_FALSE(db_.AddRecord(L"VIRSIGS", L"SIGNATURE,HLEN,NAME", L"'x',1,'Some.Name'"));
    // This read names its table, fields and condition itself and needs neither ReadDBSet nor the
    // signature processing first.
    EXPECT_EQ(db_.ReadRecordInDirect(L"VIRSIGS", L"SIGNATURE,HLEN,NAME",
                                     db::SqlEquals(L"SIGNATURE", db::FromUtf8(kDigestA)), L"NAME"),
              L"Trojan.Sample.A");
}

TEST_F(SignatureDatabase, FindComparesNumbersAsNumbers) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db_.ReadDBSet(L"VIRSIGS", L"SIGNATURE,HLEN,NAME", L""));
    // This leaves the current record on the last row inserted. The next find must reach an earlier
    // row, so a search does not merely go on from the current record.
    EXPECT_TRUE(db_.ReadDBFindRecord(L"HLEN=20"));
    EXPECT_EQ(db_.ReadDBSingleRecord(L"NAME"), L"Worm.Second");
    EXPECT_TRUE(db_.ReadDBFindRecord(L"HLEN > 100"));  // 4096, not the text "10" that sorts after "100"
    EXPECT_EQ(db_.ReadDBSingleRecord(L"NAME"), L"Trojan.Sample.A");
}

TEST_F(SignatureDatabase, ReadAllRecordsWalksUntilStopped) {
    ASSERT_TRUE(Open());
    // No set has been read yet, so there is nothing to walk.
    EXPECT_FALSE(db_.ReadDBAllRecords({L"NAME"}, 0, [](int32_t&, int32_t, const std::vector<std::wstring>&) {}));
    ASSERT_TRUE(db_.ReadDBSet(L"VIRSIGS", L"SIGNATURE,HLEN,NAME", L"HLEN > 0"));
    std::vector<std::wstring> seen;
    // The 77 is handed through to the callback unchanged on each call. Setting stop ends the walk
    // after the current row, and the call still counts as a success.
    EXPECT_TRUE(db_.ReadDBAllRecords({L"NAME", L"HLEN"}, 77,
                                     [&](int32_t& stop, int32_t value, const std::vector<std::wstring>& values) {
                                         EXPECT_EQ(value, 77);
                                         seen.push_back(values[0] + L"/" + values[1]);
                                         if (seen.size() == 2) stop = 1;
                                     }));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Trojan.Sample.A/4096", L"Worm.First/10"}));
    seen.clear();
    // A second walk over the same set starts at its first row again, although the one before
    // stopped early. The filter leaves out the version row with length 0, hence three rows.
    EXPECT_TRUE(db_.ReadDBAllRecords({L"NAME"}, 0, [&](int32_t&, int32_t, const std::vector<std::wstring>& v) {
        seen.push_back(v[0]);
    }));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(db_.ReadDBAllRecords({}, 0, [](int32_t&, int32_t, const std::vector<std::wstring>&) {}));
    EXPECT_FALSE(db_.ReadDBAllRecords({L"NOFIELD"}, 0, [](int32_t&, int32_t, const std::vector<std::wstring>&) {}));
    // An empty set makes the walk return false, just like a missing set or an unknown field.
    ASSERT_TRUE(db_.ReadDBSet(L"VIRSIGS", L"NAME", L"HLEN > 100000"));
    EXPECT_FALSE(db_.ReadDBAllRecords({L"NAME"}, 0, [](int32_t&, int32_t, const std::vector<std::wstring>&) {}));
}

// One row in a write of its own, through the writer the engine files with:
// write is the writer's Write or WriteLate.
template <typename WriteRow>
RowOutcome InAWriteOfItsOwn(DBase& db, WriteRow write) {
    // Begin gives no writer when the database cannot be locked for writing, which is reported as
    // Held.
    auto writer = DetectionRowWriter::Begin(db);
    if (!writer) return RowOutcome::Held;
    const RowOutcome outcome = write(*writer);
    // The commit is tried only after a Written row, and a failed commit turns the result into
    // Refused. Other outcomes pass through uncommitted, and the writer drops its transaction when
    // it goes out of scope.
    return outcome == RowOutcome::Written && !writer->Commit() ? RowOutcome::Refused : outcome;
}

RowOutcome WriteDetectionRow(DBase& db, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                             const std::wstring& path, int32_t action) {
    return InAWriteOfItsOwn(db, [&](DetectionRowWriter& writer) {
        return writer.Write(table.c_str(), {name, archiveFlag, path, action});
    });
}

bool FileDetectionRow(DBase& db, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                      const std::wstring& path, int32_t action) {
    // Held and Refused both become false here; tests that need to tell them apart call
    // WriteDetectionRow.
    return WriteDetectionRow(db, table, name, archiveFlag, path, action) == RowOutcome::Written;
}

// A detection's row written late.
RowOutcome WriteLateDetectionRow(DBase& db, const std::wstring& table, const std::wstring& name, int32_t archiveFlag,
                                 const std::wstring& path, int32_t action,
                                 const std::optional<DetectionRowStamps>& before) {
    return InAWriteOfItsOwn(db, [&](DetectionRowWriter& writer) {
        // The stamps in before describe the path's queue rows as they were read earlier. An empty
        // optional means that their state is unknown, which is not the same as an empty set of
        // stamps.
        return writer.WriteLate(table.c_str(), {name, archiveFlag, path, action}, before);
    });
}

class ThreatRows : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder_.path() / L"trtexp.sys";
        veltrane::testing::MakeDatabase(file, db::schema::kThreatPassword, db::schema::kThreatTables,
                                        db::JournalMode::Wal);
        // The row tests open with OpenDatabase2 because they write; the signature tests show that
        // OpenDatabase gives this class read-only access.
        ASSERT_TRUE(db_.OpenDatabase2(file.wstring(), L"", db::schema::kThreatPassword));
    }
    // "name|arch|path|action" of every row of the table, in insertion order.
    std::vector<std::wstring> Rows(const std::wstring& table) {
        std::vector<std::wstring> rows;
        // The marker row keeps a failed read from looking like an empty table.
        if (!db_.ReadDBSet(table, kDetectionFields, L"")) return {L"unreadable"};
        // The result is ignored on purpose: the walk also returns false for an empty set, which
        // here simply means no rows.
        db_.ReadDBAllRecords({L"MALNAME", L"MALARCH", L"MALPATH", L"AVACTION"}, 0,
                             [&](int32_t&, int32_t, const std::vector<std::wstring>& v) {
                                 rows.push_back(v[0] + L"|" + v[1] + L"|" + v[2] + L"|" + v[3]);
                             });
        return rows;
    }

    TempFolder folder_;
    DBase db_;
};

TEST_F(ThreatRows, SamePathDetectedTwiceLeavesOneQueueRowWithTheLatestValues) {
    // The quotes in this path and in the second name must survive the way into SQL and back, and
    // the path must still match itself when the older row is replaced.
    const std::wstring path = L"C:\\a.zip^^^x\\y'z.exe";
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Trojan.First", 1, path, 0));
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Trojan.O'Second", 1, path, 2));
    EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Trojan.O'Second|1|" + path + L"|2"});
}

TEST_F(ThreatRows, ScanResultGoesToAvscanAndRemovesThePendingQueueRow) {
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Queued", 0, L"C:\\w.exe", 0));
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Other", 0, L"C:\\other.exe", 0));
    // The path differs from the queued one in case only and must still remove that row. The result
    // keeps the spelling it was filed with, and the other path's row stays.
    ASSERT_TRUE(FileDetectionRow(db_, kScanResultTable, L"Worm.Scanned", 0, L"c:\\W.EXE", 1));
    EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Worm.Other|0|C:\\other.exe|0"});
    EXPECT_EQ(Rows(kScanResultTable), std::vector<std::wstring>{L"Worm.Scanned|0|c:\\W.EXE|1"});
}

TEST_F(ThreatRows, FailedInsertKeepsTheOldRow) {
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Kept", 0, L"C:\\k.exe", 0));
    EXPECT_FALSE(FileDetectionRow(db_, L"NOSUCHTABLE", L"Worm.Lost", 0, L"C:\\k.exe", 1));
    EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Worm.Kept|0|C:\\k.exe|0"});
}

// Rows filed together: a row the database refuses in the midst of them
// takes nothing with it (the path's older queue row stays, the rows around
// it are written), and nothing is written unless the whole is committed.
TEST_F(ThreatRows, ARowRefusedAmongOthersLeavesTheRestAndItsOldRow) {
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Kept", 0, L"C:\\k.exe", 0));
    {
        auto writer = DetectionRowWriter::Begin(db_);
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->Write(kQueueTable, {L"Worm.A", 0, L"C:\\a.exe", 0}), RowOutcome::Written);
        // This path already has a queue row. The refusal must undo whatever this one write did to
        // it, without ending the transaction that the rows before and after share.
        EXPECT_EQ(writer->Write(L"NOSUCHTABLE", {L"Worm.Lost", 0, L"C:\\k.exe", 1}), RowOutcome::Refused);
        EXPECT_EQ(writer->Write(kQueueTable, {L"Worm.B", 0, L"C:\\b.exe", 0}), RowOutcome::Written);
        ASSERT_TRUE(writer->Commit());
    }
    // The kept row is still the first, ahead of the two new ones.
    EXPECT_EQ(Rows(kQueueTable), (std::vector<std::wstring>{L"Worm.Kept|0|C:\\k.exe|0", L"Worm.A|0|C:\\a.exe|0",
                                                             L"Worm.B|0|C:\\b.exe|0"}));
    {
        auto writer = DetectionRowWriter::Begin(db_);
        ASSERT_TRUE(writer);
        // Written means accepted within the open transaction, not stored for good. When the writer
        // goes without a commit, the replaced row is back and the count is still 3.
        EXPECT_EQ(writer->Write(kQueueTable, {L"Worm.C", 0, L"C:\\k.exe", 2}), RowOutcome::Written);
    }  // never committed
    EXPECT_EQ(Rows(kQueueTable).front(), L"Worm.Kept|0|C:\\k.exe|0");
    EXPECT_EQ(Rows(kQueueTable).size(), 3u);
}

// A row written late (its first write was refused) never undoes a change
// to the path's MALQUEUE rows since its detection: a row written since, also
// one that took the row id of the row it replaced, or a row deleted since
// (the file handled from the queue). Rows as they were it replaces.
TEST_F(ThreatRows, ALateRowNeverUndoesAChangeSinceItsDetection) {
    const std::wstring path = L"C:\\late.exe";
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Older", 0, path, 0));
    // The stamps have to be read before the change they are meant to reveal. The last argument is
    // the archive flag, and 0 selects the row just filed.
    const auto atRefusal = ReadDetectionRowStamps(db_, path, 0);
    ASSERT_TRUE(atRefusal);
    EXPECT_EQ(atRefusal->size(), 1u);
    // A path without rows for this flag gives an empty set of stamps, not an empty optional.
    EXPECT_EQ(ReadDetectionRowStamps(db_, path, 1), DetectionRowStamps{});  // a member's rows are its own

    // Nothing written since: the late row replaces the older one.
    EXPECT_EQ(WriteLateDetectionRow(db_, kQueueTable, L"Worm.Late", 0, path, 0, atRefusal), RowOutcome::Written);
    // The stamps still fitted the stored rows, so the late row was allowed to replace the older
    // one.
    EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Worm.Late|0|" + path + L"|0"});

    // An action since (the same name, quarantined) took the last row's id.
    const auto beforeAction = ReadDetectionRowStamps(db_, path, 0);
    // Name, path and flag stay the same and only the action goes from 0 to 2. Stamps that relied
    // on the row id or the name would miss this change.
    ASSERT_TRUE(FileDetectionRow(db_, kQueueTable, L"Worm.Late", 0, path, 2));
    // With unknown stamps a change cannot be ruled out, so the queue's row is kept in that case
    // too.
    for (const auto& stamps : {beforeAction, std::optional<DetectionRowStamps>()}) {  // also when unknown
        EXPECT_EQ(WriteLateDetectionRow(db_, kQueueTable, L"Worm.Late", 0, path, 0, stamps), RowOutcome::Superseded);
        EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Worm.Late|0|" + path + L"|2"});
    }
    // A scan's late row joins its results and leaves the newer queue row.
    EXPECT_EQ(WriteLateDetectionRow(db_, kScanResultTable, L"Worm.Late", 0, path, 0, beforeAction),
              RowOutcome::Written);
    // An ordinary scan result would have removed this queue row, as an earlier test shows; a late
    // one with outdated stamps must not.
    EXPECT_EQ(Rows(kQueueTable), std::vector<std::wstring>{L"Worm.Late|0|" + path + L"|2"});
    EXPECT_EQ(Rows(kScanResultTable), std::vector<std::wstring>{L"Worm.Late|0|" + path + L"|0"});

    // The queue's row deleted since, as the queue's quarantine does: the
    // late row does not bring it back; a scan's row still joins its results.
    const auto beforeDelete = ReadDetectionRowStamps(db_, path, 0);
    ASSERT_TRUE(db_.DeleteRecord(kQueueTable, L"MALPATH='" + path + L"'"));
    // The stamps name one row and the path now has none. That difference counts as a change just
    // as a newer row does.
    EXPECT_EQ(WriteLateDetectionRow(db_, kQueueTable, L"Worm.Late", 0, path, 0, beforeDelete),
              RowOutcome::Superseded);
    EXPECT_TRUE(Rows(kQueueTable).empty());
    EXPECT_EQ(WriteLateDetectionRow(db_, kScanResultTable, L"Worm.Again", 0, path, 0, beforeDelete),
              RowOutcome::Written);
    EXPECT_TRUE(Rows(kQueueTable).empty());
    // Only the last row is looked at, because the same path was already given a late scan result
    // above.
    EXPECT_EQ(Rows(kScanResultTable).back(), L"Worm.Again|0|" + path + L"|0");
}

// What a refusal says: a held database (another writer keeps the lock past
// the busy time) apart from a row the database takes the lock for and
// refuses.
TEST_F(ThreatRows, ARefusalTellsAHeldDatabaseFromARefusedRow) {
    // Nobody else holds the database at this point, so the lock is obtained and the missing table
    // is the reason for the refusal.
    EXPECT_EQ(WriteDetectionRow(db_, L"NOSUCHTABLE", L"Worm.Lost", 0, L"C:\\k.exe", 1), RowOutcome::Refused);
    DBase other;
    ASSERT_TRUE(other.OpenDatabase2((folder_.path() / L"trtexp.sys").wstring(), L"", db::schema::kThreatPassword));
    // The second connection writes nothing; beginning the transaction is enough to keep other
    // writers out.
    auto held = other.BeginTransaction();
    ASSERT_TRUE(held);
    // With no busy time the writes below give up at once instead of waiting for the lock.
    ASSERT_TRUE(db_.SetBusyTime(std::chrono::milliseconds(0)));
    EXPECT_EQ(WriteDetectionRow(db_, kQueueTable, L"Worm.Held", 0, L"C:\\k.exe", 0), RowOutcome::Held);
    EXPECT_EQ(WriteLateDetectionRow(db_, kQueueTable, L"Worm.Held", 0, L"C:\\k.exe", 0, DetectionRowStamps{}),
              RowOutcome::Held);
    // Dropping the transaction without a commit frees the lock. The same row then goes through, so
    // Held speaks of the moment and not of the row.
    held.reset();
    EXPECT_EQ(WriteDetectionRow(db_, kQueueTable, L"Worm.Held", 0, L"C:\\k.exe", 0), RowOutcome::Written);
}

TEST(StagedSignatures, VersionRowProvesTheTableAndLookupsRun) {
    veltrane::testing::ProgramFolder program({db::schema::kSignatureFile});
    DBase db;
    ASSERT_TRUE(db.OpenDatabase((program / db::schema::kSignatureFile).wstring(), L"", L"KWDlutbar"));
    ASSERT_TRUE(InitVirsigs(db));
    // The count of 1 shows that the staged file holds the version row, since the filter in
    // InitVirsigs loads no other.
    EXPECT_EQ(db.GetSignatureCount(), 1.0);
    EXPECT_FALSE(db.IsSignatureExists2(kUnknown, 4096));
}

}  // namespace
