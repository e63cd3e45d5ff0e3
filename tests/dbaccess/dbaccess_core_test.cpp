/*
 * Exercises the parts beneath the database layer without opening a database: hashing and key
 * derivation, the stored password check, SQL text building, the in-memory record set and the
 * deletion of database files. Hash results are compared with fixed digests first, and piecewise
 * hashing is then compared with hashing in one go. The record set tests follow a single position
 * through the rows and the two places outside them.
 */
#include "outside/dbaccess/database_files.h"
#include "outside/dbaccess/password_check.h"
#include "outside/dbaccess/recordset.h"
#include "outside/dbaccess/sha256.h"
#include "outside/dbaccess/sql_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace veltrane::db;

namespace {

// A view without a copy: the text must outlive its use. A temporary passed in the same expression
// lives long enough.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Sha256Hex(const std::string& text) {
    Sha256 hash;
    hash.Update(Bytes(text));
    return ToHex(hash.Finish());
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The lengths around the end of a block, where the padding takes one block or two.
TEST(Sha256, LengthsAroundTheBlockEnd) {
    // Padding adds at least 9 bytes, a marker byte and an 8-byte length. 55 + 9 = 64 still fits
    // one block, while 56 spills into a second; likewise 119 + 9 = 128 fills two blocks and 120
    // needs a third.
    const std::pair<size_t, const char*> cases[] = {
        {55, "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {56, "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {63, "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {64, "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {119, "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {120, "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const auto& [length, digest] : cases) EXPECT_EQ(Sha256Hex(std::string(length, 'x')), digest) << length;
}

TEST(Sha256, PiecewiseUpdatesEqualOneUpdate) {
    const std::string text(1000, 'q');
    Sha256 pieces;
    // 37 does not divide the block size of 64, so pieces straddle block ends. 27 pieces make 999
    // bytes and the last one holds a single byte.
    for (size_t at = 0; at < text.size(); at += 37) pieces.Update(Bytes(text.substr(at, 37)));
    EXPECT_EQ(ToHex(pieces.Finish()), Sha256Hex(text));
}

// The 64-byte key takes two derived blocks of 32 bytes, which also checks the block counter; the
// 32-byte keys take one.
TEST(Sha256, HmacAndPbkdf2KnownVectors) {
    // RFC 4231 test case 2.
    EXPECT_EQ(ToHex(HmacSha256(Bytes("Jefe"), Bytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // RFC 7914 section 11, PBKDF2-HMAC-SHA256 of "passwd" / "salt", 1 round.
    EXPECT_EQ(ToHex(Pbkdf2HmacSha256(Bytes("passwd"), Bytes("salt"), 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // Many rounds: the derivation reuses the keyed HMAC state from round to round.
    EXPECT_EQ(ToHex(Pbkdf2HmacSha256(Bytes("password"), Bytes("salt"), 2, 32)),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(ToHex(Pbkdf2HmacSha256(Bytes("password"), Bytes("salt"), 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(PasswordCheck, OnlyTheSamePasswordMatches) {
    const uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto check = MakePasswordCheck(L"KWDvirlx4", salt, 50);
    EXPECT_TRUE(PasswordMatches(check, L"KWDvirlx4"));
    // Near misses: no text, other case, one character short and a trailing space. The comparison
    // neither trims nor folds case.
    for (const wchar_t* wrong : {L"", L"kwdvirlx4", L"KWDvirlx", L"KWDvirlx4 "})
        EXPECT_FALSE(PasswordMatches(check, wrong)) << wrong;
}

TEST(PasswordCheck, MalformedStoredChecksNeverMatch) {
    const uint8_t salt[4] = {9, 9, 9, 9};
    const auto good = MakePasswordCheck(L"pw", salt, 10);
    // Each copy spoils one thing: a character that is no hex digit, a check cut to 10 characters,
    // zero rounds, and about 4.29 billion rounds. The last must be answered without running them
    // all, or the test would not end in reasonable time.
    auto badHex = good;
    badHex.checkHex[0] = 'x';
    auto shortCheck = good;
    shortCheck.checkHex.resize(10);
    auto noRounds = good;
    noRounds.rounds = 0;
    auto endless = good;
    endless.rounds = 0xFFFFFFFF;
    for (const auto& check : {badHex, shortCheck, noRounds, endless}) EXPECT_FALSE(PasswordMatches(check, L"pw"));
}

TEST(SqlText, QuotingDoublesApostrophesOnly) {
    struct Case {
        const wchar_t* text;
        const wchar_t* quoted;
    };
    // Two apostrophes become four, and the enclosing pair makes six. Backslashes and double quotes
    // have no special meaning inside an SQL string, so they pass unchanged.
    for (const auto& c : {Case{L"", L"''"}, Case{L"plain", L"'plain'"}, Case{L"O'Brien", L"'O''Brien'"},
                          Case{L"''", L"''''''"}, Case{L"x'); DROP TABLE MALQUEUE;--", L"'x''); DROP TABLE MALQUEUE;--'"},
                          Case{L"C:\\a\"b\\", L"'C:\\a\"b\\'"}})
        EXPECT_EQ(SqlQuote(std::wstring_view(c.text)), c.quoted);
    // The column name goes in as it is and just the value is quoted. Lists quote numbers as text
    // too, and identifiers use double quotes, doubled inside.
    EXPECT_EQ(SqlEquals(L"MALPATH", L"C:\\it's.exe"), L"MALPATH='C:\\it''s.exe'");
    EXPECT_EQ(SqlValueList({L"a'b", L"0", L"c"}), L"'a''b','0','c'");
    EXPECT_EQ(SqlIdentifier("we\"ird"), "\"we\"\"ird\"");
}

TEST(SqlText, Utf8RoundTripsAndRepairsBrokenInput) {
    // The last character lies outside the 16-bit range: two wide units on Windows and four bytes
    // in UTF-8, so the pair must be joined and split again.
    const std::wstring text = L"C:\\Gr\u00FC\u00DFe\\\u65E5\u672C\\\U0001F600.exe";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(FromUtf8("a\xC3"), L"a\uFFFD");          // cut off
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\uFFFD");         // overlong
    // The byte FF cannot occur in UTF-8. It alone is replaced, and the letter after it survives.
    EXPECT_EQ(FromUtf8("\xFFz"), L"\uFFFDz");
}

// The second column holds an integer, a NULL and a floating-point number, so the tests see how
// each reads as text.
Recordset ThreeRows() {
    return Recordset({"ConfigID", "ConfigData"},
                     {{std::string("A"), int64_t{1}}, {std::string("B"), std::monostate{}}, {std::string("C"), 2.5}});
}

TEST(Recordset, MovesStopAtTheEnds) {
    auto set = ThreeRows();
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_EQ(set.FieldText("configid"), "A");  // names match without regard to case
    EXPECT_TRUE(set.MoveLast());
    EXPECT_EQ(set.FieldText("ConfigData"), "2.5");
    // Stepping off the last row succeeds and lands on the end position, where no field can be
    // read. A further step fails, and one step back returns to the last row. The start behaves the
    // same way below.
    EXPECT_TRUE(set.MoveNext());
    EXPECT_TRUE(set.IsEof());
    EXPECT_FALSE(set.FieldText("ConfigID"));
    EXPECT_FALSE(set.MoveNext());
    EXPECT_TRUE(set.MovePrevious());
    EXPECT_EQ(set.FieldText("ConfigID"), "C");
    EXPECT_TRUE(set.MoveFirst());
    EXPECT_TRUE(set.MovePrevious());
    EXPECT_TRUE(set.IsBof());
    EXPECT_FALSE(set.MovePrevious());
    EXPECT_TRUE(set.MoveNext());
    EXPECT_EQ(set.FieldText("ConfigID"), "A");
    set.MoveNext();
    EXPECT_EQ(set.FieldText("ConfigData"), "");  // NULL reads as an empty text
    EXPECT_FALSE(set.FieldText("Missing"));
}

// With no rows there is no position between the ends, so both flags are set at once and no move
// succeeds.
TEST(Recordset, EmptySetIsAtBothEnds) {
    Recordset set({"X"}, {});
    EXPECT_TRUE(set.IsBof());
    EXPECT_TRUE(set.IsEof());
    EXPECT_FALSE(set.MoveFirst());
    EXPECT_FALSE(set.MoveLast());
    EXPECT_FALSE(set.MoveNext());
    EXPECT_FALSE(set.MovePrevious());
}

TEST(DatabaseFiles, DeletingRemovesTheCompanionsToo) {
    // A random number in the folder's name keeps runs at the same time apart.
    const auto folder =
        std::filesystem::temp_directory_path() / ("veltrane-dbfiles-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "sigexf.db";
    for (const char* name : {"sigexf.db", "sigexf.db-journal", "sigexf.db-wal", "sigexf.db-shm", "other.db-wal"})
        std::ofstream(folder / name) << "x";
    // Without write permission the file is read-only, which on Windows blocks a plain delete; the
    // deletion has to cope with that.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_TRUE(DeleteDatabaseFiles(file));
    for (const char* name : {"sigexf.db", "sigexf.db-journal", "sigexf.db-wal", "sigexf.db-shm"})
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    // A companion of another database has to stay, so the names removed must begin with the given
    // file's own name.
    EXPECT_TRUE(std::filesystem::exists(folder / "other.db-wal"));
    EXPECT_TRUE(DeleteDatabaseFiles(file));  // nothing there: nothing left
    std::filesystem::remove_all(folder);
}

}  // namespace
