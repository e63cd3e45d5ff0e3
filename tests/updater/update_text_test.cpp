/*
 * Checks how an update text is turned into a version and a list of signature entries. A text is a
 * row of updb parts, each with a header of id, version and sigcount followed by its entries; Part
 * and Entry build such texts, including unsound ones. ParseUpdateText judges on two levels: a bad
 * header drops the part, while a bad entry drops only itself. GetTagValue, which finds a value
 * between tags, is tested directly.
 */
#include "updater/core/update_text.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::updater {
namespace {

// Exactly 32 digits, with upper-case letters on purpose: a parsed hash must come out in lower
// case.
const std::string kHash = "00112233445566778899AABBCCDDEEFF";

// Type 0 is a hash and 1 a byte pattern; action 0 adds and 1 removes. Size and sig are texts so
// that a test can pass values that are out of range or malformed.
std::string Entry(int type, int action, const std::string& size, const std::string& sig) {
    return "<sigentry><type>" + std::to_string(type) + "</type><action>" + std::to_string(action) +
           "</action><size>" + size + "</size><sig>" + sig + "</sig></sigentry>";
}

// The count is given by the caller and not taken from the entries, so a header can disagree with
// what follows it.
std::string Part(const std::string& id, const std::string& version, const std::string& count,
                 const std::string& entries) {
    return "<updb><id>" + id + "</id><version>" + version + "</version><sigcount>" + count + "</sigcount>" +
           entries + "</updb>";
}

TEST(TagValue, FindsTheValueBetweenTheFirstTagsOnly) {
    EXPECT_EQ(GetTagValue("<id>12</id><id>13</id>", "<id>").value(), "12");
    // An empty value still counts as found; nullopt is kept for a tag that is missing, unclosed or
    // too short.
    EXPECT_EQ(GetTagValue("<id></id>", "<id>").value(), "");
    EXPECT_EQ(GetTagValue("x<ID>12</ID>", "<ID>"), std::nullopt) << "the opening tag is searched in lower case";
    EXPECT_EQ(GetTagValue("<id>12", "<id>"), std::nullopt);
    EXPECT_EQ(GetTagValue("<id>", "<id>"), std::nullopt) << "nothing after the tag";
    EXPECT_EQ(GetTagValue("<i>1</i>", "<i"), std::nullopt) << "a tag must be longer than 2 characters";
}

TEST(UpdateText, ReadsHashAndPatternEntries) {
    const auto text = ParseUpdateText(
        Part("7", " 1.0.7 ", "3",
             Entry(0, 0, "4096", " " + kHash + " : Trojan.A ") + Entry(0, 1, "0", kHash + ":Trojan.A") +
                 Entry(1, 0, "0", "4d5a9000030000000400:Pattern.B")) +
        "trailing text is ignored");
    ASSERT_TRUE(text.hasValidPart);
    EXPECT_EQ(text.versionNumber, 7);
    EXPECT_EQ(text.versionText, "1.0.7");
    ASSERT_EQ(text.entries.size(), 3u);
    EXPECT_EQ(text.entries[0].kind, SignatureEntry::Kind::Hash);
    EXPECT_TRUE(text.entries[0].add);
    // The two kinds are normalized in opposite directions: hashes to lower case, patterns to upper
    // case. Spaces around the signature and the name are dropped.
    EXPECT_EQ(text.entries[0].signature, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(text.entries[0].name, "Trojan.A");
    EXPECT_EQ(text.entries[0].size, 4096);
    EXPECT_FALSE(text.entries[1].add);
    EXPECT_EQ(text.entries[2].kind, SignatureEntry::Kind::BytePattern);
    EXPECT_EQ(text.entries[2].signature, "4D5A9000030000000400");
}

struct EntryCase {
    const char* name;
    int type;
    int action;
    std::string size;
    std::string sig;
    bool kept;
};

class EntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, KeepsOnlySoundEntries) {
    const auto& c = GetParam();
    const auto text = ParseUpdateText(Part("3", "v", "1", Entry(c.type, c.action, c.size, c.sig)));
    // The header is sound in each row, so the part stays valid even when its only entry is
    // rejected. The rejection shows in the counter instead.
    ASSERT_TRUE(text.hasValidPart);
    EXPECT_EQ(text.entries.size(), c.kept ? 1u : 0u) << c.name;
    EXPECT_EQ(text.rejectedEntries, c.kept ? 0u : 1u) << c.name;
}

// A hash needs exactly 32 hex digits, so 31 and 33 both fail. The row with a quote is also 32
// characters long, which leaves the digit check alone to refuse it. A pattern needs at least 11
// digits, and an odd number is fine. Patterns can only be added: type 1 with action 1 is rejected,
// while a hash may be removed. A bar or a line break in a pattern's name voids the entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTable,
    ::testing::Values(EntryCase{"hash of 32 digits", 0, 0, "1", kHash + ":N", true},
                      EntryCase{"hash of 31 digits", 0, 0, "1", kHash.substr(1) + ":N", false},
                      EntryCase{"hash of 33 digits", 0, 0, "1", kHash + "0:N", false},
                      EntryCase{"hash with a quote", 0, 0, "1", "0011223344556677889'AABBCCDDEEFF:N", false},
                      EntryCase{"hash with SQL", 0, 1, "1", "' OR ''='                      :N", false},
                      EntryCase{"two colons", 0, 0, "1", kHash + ":N:M", false},
                      EntryCase{"no colon", 0, 0, "1", kHash, false},
                      EntryCase{"4 characters", 0, 0, "1", "ab:c", false},
                      EntryCase{"pattern of 10 digits", 1, 0, "0", "0123456789:N", false},
                      EntryCase{"pattern of 11 digits", 1, 0, "0", "0123456789A:N", true},
                      EntryCase{"pattern not hex", 1, 0, "0", "0123456789G:N", false},
                      EntryCase{"pattern removal", 1, 1, "0", "0123456789AB:N", false},
                      EntryCase{"pattern name with bar", 1, 0, "0", "0123456789AB:N|X", false},
                      EntryCase{"pattern name with line break", 1, 0, "0", "0123456789AB:N\r\nFF|X", false}));

TEST(UpdateText, EmptyNameBecomesUnknownAndNegativeSizeZero) {
    // A negative size that fits 32 bits is corrected to 0 and the entry kept, unlike a size
    // outside that range, which voids it.
    const auto text = ParseUpdateText(Part("3", "v", "1", Entry(0, 0, "-5", kHash + ": ")));
    ASSERT_EQ(text.entries.size(), 1u);
    EXPECT_EQ(text.entries[0].name, "Unknown");
    EXPECT_EQ(text.entries[0].size, 0);
}

TEST(UpdateText, EntryMissingAValueIsSkipped) {
    // The first entry lacks its size. Reading must go on behind it, and the part stays usable
    // although sigcount promises 2 entries and only 1 is delivered.
    const auto text = ParseUpdateText(
        Part("3", "v", "2", "<sigentry><type>0</type><action>0</action><sig>" + kHash + ":N</sig>" +
                                Entry(0, 0, "1", kHash + ":M")));
    ASSERT_EQ(text.entries.size(), 1u);
    EXPECT_EQ(text.entries[0].name, "M");
}

TEST(UpdateText, PartsWithoutTheirHeaderAreSkipped) {
    // Except for the last two cases, each text holds this sound entry, so an empty list proves
    // that the part was skipped and not that there was nothing to read.
    const std::string entry = Entry(0, 0, "1", kHash + ":N");
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no closing updb", "<updb><id>3</id><version>v</version><sigcount>1</sigcount>" + entry},
        {"upper-case id", "<updb><ID>3</ID><version>v</version><sigcount>1</sigcount>" + entry + "</updb>"},
        {"no version", "<updb><id>3</id><sigcount>1</sigcount>" + entry + "</updb>"},
        {"sigcount 0", Part("3", "v", "0", entry)},
        {"sigcount not a number", Part("3", "v", "many", entry)},
        {"too short", "<id>1</updb>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const auto text = ParseUpdateText(c.text);
        EXPECT_FALSE(text.hasValidPart) << c.name;
        EXPECT_TRUE(text.entries.empty()) << c.name;
    }
}

// The version recorded is the last one read, also from a part skipped for
// its <sigcount> of 0, so that an update ending in such a part is not
// offered again forever; a text without a valid part records nothing.
TEST(UpdateText, VersionIsTheLastOneReadOnceAPartIsValid) {
    const std::string entry = Entry(0, 0, "1", kHash + ":N");
    // The third part has a sigcount of 0: its id 8 and trimmed version replace those of part 6,
    // but its entry is left out, so 2 entries remain from 3 parts.
    const auto text = ParseUpdateText(Part("5", "1.5", "1", entry) + Part("6", "1.6", "1", entry) +
                                      Part("8", " 1.8 ", "0", entry));
    ASSERT_TRUE(text.hasValidPart);
    EXPECT_EQ(text.versionNumber, 8);
    EXPECT_EQ(text.versionText, "1.8");
    EXPECT_EQ(text.entries.size(), 2u) << "the skipped part's entries are not applied";
    EXPECT_FALSE(ParseUpdateText(Part("8", "1.8", "0", entry)).hasValidPart);
}

// An <id> that does not fit its 32-bit field makes its part invalid: it
// would be recorded clamped to the largest version and hide every later
// update. Entry numbers that do not fit make their entry void.
TEST(UpdateText, NumbersBeyondTheirFieldsAreNeverTakenClamped) {
    const std::string entry = Entry(0, 0, "1", kHash + ":N");
    // The range is checked after rounding: 2147483647.4 rounds down and fits, 2147483647.5 rounds
    // up to 2147483648 and does not. Reading stops at the letter in 1e400, which therefore counts
    // as 1 and is valid.
    const struct {
        const char* id;
        bool valid;
        int32_t number;
    } ids[] = {
        {"2147483647", true, 2147483647},  {"2147483647.4", true, 2147483647}, {"2147483647.5", false, 0},
        {"2147483648", false, 0},          {"99999999999999999999", false, 0}, {"1e400", true, 1},
        {"-2147483648", true, INT32_MIN},  {"-2147483649", false, 0},
    };
    for (const auto& c : ids) {
        const auto alone = ParseUpdateText(Part(c.id, "big", "1", entry));
        EXPECT_EQ(alone.hasValidPart, c.valid) << c.id;
        EXPECT_EQ(alone.versionNumber, c.number) << c.id;
        EXPECT_EQ(alone.entries.size(), c.valid ? 1u : 0u) << c.id;
        // After a valid part: that part's version stands, nothing of the other is read.
        const auto after = ParseUpdateText(Part("5", "1.5", "1", entry) + Part(c.id, "big", "1", entry));
        // The last valid part wins even with a lower number: an id of 1 or -2147483648 replaces
        // the 5 before it. An invalid id leaves both the 5 and its version text in place.
        EXPECT_EQ(after.versionNumber, c.valid ? c.number : 5) << c.id;
        EXPECT_EQ(after.versionText, c.valid ? "big" : "1.5") << c.id;
    }
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, so it shows that
    // the range is checked before the number is narrowed.
    for (const char* size : {"2147483648", "-2147483649", "4294967296"}) {
        const auto text = ParseUpdateText(Part("5", "1.5", "1", Entry(0, 0, size, kHash + ":N")));
        EXPECT_TRUE(text.entries.empty()) << size;
        EXPECT_EQ(text.rejectedEntries, 1u) << size;
    }
}

}  // namespace
}  // namespace veltrane::updater
