/*
 * Pins down the format of a language table: header lines starting with @, then KEY=text lines in
 * UTF-8. ParseLanguageTable reads everything and gives the header with its texts, or no table at
 * all if anything is damaged. ParseLanguageHeader needs only a complete header, and IsLanguageKey
 * holds the rule for keys. Most cases are the shared header plus a few lines of their own.
 */
#include "outside/langstore/language_table.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::langstore {
namespace {

const std::string kHeader =
    "@VELTRANE-LANGUAGE=1\n"
    "@NAME=English\n"
    "@LOCK=0123456789abcdef:00\n";

TEST(LanguageTable, ReadsHeaderAndTexts) {
    // Mixes what an editor may leave behind: a byte order mark, a comment before the header, both
    // kinds of line end, and lines that are empty or only blanks.
    const auto table = ParseLanguageTable("\xEF\xBB\xBF# translators' note\r\n" + kHeader +
                                          "\r\n"
                                          " \t \n"
                                          "TEXT_A=Plain text\r\n"
                                          "# comment between texts\n"
                                          "TEXT_B=Key=value stays whole\n"
                                          "TEXT_EMPTY=\n"
                                          "TDESC_C=Title<#>Line one\\nLine two\\tTabbed \\\\ slash /RPL1/\n");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header.name, L"English");
    EXPECT_EQ(table->header.lock, "0123456789abcdef:00");
    ASSERT_EQ(table->texts.size(), 4u);
    EXPECT_EQ(table->texts.at("TEXT_A"), L"Plain text");
    // Only the first equals sign separates key and text.
    EXPECT_EQ(table->texts.at("TEXT_B"), L"Key=value stays whole");
    // An empty text is allowed, and its key still counts as present.
    EXPECT_EQ(table->texts.at("TEXT_EMPTY"), L"");
    // The escape \n becomes CR LF, \t a tab, and a doubled backslash a single one. "<#>" and
    // "/RPL1/" pass through unchanged.
    EXPECT_EQ(table->texts.at("TDESC_C"), L"Title<#>Line one\r\nLine two\tTabbed \\ slash /RPL1/");
}

TEST(LanguageTable, DecodesNonAsciiTexts) {
    // The literal is split after \x9C because the b and e that follow are hex digits and would be
    // read as part of the escape. The bytes C3 9C give U+00DC, E2 82 AC give U+20AC, and F0 9F 98
    // 80 give U+1F600.
    const auto table = ParseLanguageTable(kHeader + "TEXT_A=\xC3\x9C" "ber \xE2\x82\xAC \xF0\x9F\x98\x80\n");
    ASSERT_TRUE(table);
    // Where wchar_t has 16 bits, as on Windows, the last character takes two units, a surrogate
    // pair.
    EXPECT_EQ(table->texts.at("TEXT_A"), std::wstring(L"\u00DCber \u20AC ") + L"\U0001F600");
}

TEST(LanguageTable, HeaderWithoutTextsIsAnEmptyTable) {
    const auto table = ParseLanguageTable(kHeader);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->texts.empty());
}

struct DamagedCase {
    const char* what;
    // A std::string and not a pointer, so that a case can hold NUL bytes.
    std::string bytes;
};

class DamagedTable : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedTable, IsRefusedAsAWhole) {
    EXPECT_FALSE(ParseLanguageTable(GetParam().bytes)) << GetParam().what;
}

// The first 21 characters of the shared header are the format line with its line feed, so @COLOR
// lands between complete header lines. Among the UTF-8 cases, C0 AF is a two-byte form of "/", ED
// A0 80 would be U+D800, and F4 90 80 80 would be U+110000. The NUL case passes its length, since
// the literal would otherwise end at its first byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTable,
    ::testing::Values(
        DamagedCase{"empty file", ""},
        DamagedCase{"no format line", "@NAME=English\n@LOCK=x\nTEXT_A=a\n"},
        DamagedCase{"other format version", "@VELTRANE-LANGUAGE=2\n@NAME=English\n@LOCK=x\n"},
        DamagedCase{"text before the header is complete", "@VELTRANE-LANGUAGE=1\n@NAME=English\nTEXT_A=a\n@LOCK=x\n"},
        DamagedCase{"header line after the texts", kHeader + "TEXT_A=a\n@NAME=Other\n"},
        DamagedCase{"name given twice", kHeader + "@NAME=Other\n"},
        DamagedCase{"empty name", "@VELTRANE-LANGUAGE=1\n@NAME=\n@LOCK=x\n"},
        DamagedCase{"unknown header line", kHeader.substr(0, 21) + "@COLOR=red\n" + kHeader.substr(21)},
        DamagedCase{"lower-case key", kHeader + "text_a=a\n"},
        DamagedCase{"key starting with a digit", kHeader + "1TEXT=a\n"},
        DamagedCase{"empty key", kHeader + "=a\n"},
        DamagedCase{"line without equals sign", kHeader + "TEXT_A\n"},
        DamagedCase{"key given twice", kHeader + "TEXT_A=a\nTEXT_A=b\n"},
        DamagedCase{"unknown escape", kHeader + "TEXT_A=a\\qb\n"},
        DamagedCase{"backslash at the end", kHeader + "TEXT_A=a\\\n"},
        DamagedCase{"truncated UTF-8", kHeader + "TEXT_A=\xC3\n"},
        DamagedCase{"overlong UTF-8", kHeader + "TEXT_A=\xC0\xAF\n"},
        DamagedCase{"UTF-8 surrogate", kHeader + "TEXT_A=\xED\xA0\x80\n"},
        DamagedCase{"code point above U+10FFFF", kHeader + "TEXT_A=\xF4\x90\x80\x80\n"},
        DamagedCase{"stray continuation byte", kHeader + "TEXT_A=\x80\n"},
        DamagedCase{"invalid UTF-8 in the name", "@VELTRANE-LANGUAGE=1\n@NAME=\xFF\n@LOCK=x\n"},
        DamagedCase{"NUL bytes", std::string("\0\0\0\0", 4)}));

TEST(LanguageHeader, ListingReadsOnlyTheHeader) {
    // Listing stays fast and still names a table whose texts are damaged;
    // activating that table then fails on the full read.
    const std::string damagedBody = kHeader + "TEXT_A=a\\q\n";
    const auto header = ParseLanguageHeader(damagedBody);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, L"English");
    EXPECT_FALSE(ParseLanguageTable(damagedBody));
}

// The lock is missing at the end of the input, then missing when the first text arrives, and last
// there is no header line at all.
TEST(LanguageHeader, IncompleteHeaderIsNoTable) {
    EXPECT_FALSE(ParseLanguageHeader("@VELTRANE-LANGUAGE=1\n@NAME=English\n"));
    EXPECT_FALSE(ParseLanguageHeader("@VELTRANE-LANGUAGE=1\n@NAME=English\nTEXT_A=a\n"));
    EXPECT_FALSE(ParseLanguageHeader("just some text\n"));
}

TEST(LanguageKey, AcceptsOnlyUpperCaseWords) {
    // Digits and underscores are fine after the first character, which has to be a letter.
    EXPECT_TRUE(IsLanguageKey("TEXT_MALTYPEINFO_24"));
    EXPECT_TRUE(IsLanguageKey("MAIN_WINDOW_TITLE"));
    EXPECT_FALSE(IsLanguageKey(""));
    EXPECT_FALSE(IsLanguageKey("_TEXT"));
    EXPECT_FALSE(IsLanguageKey("TEXT A"));
    EXPECT_FALSE(IsLanguageKey("Text_A"));
}

}  // namespace
}  // namespace veltrane::langstore
