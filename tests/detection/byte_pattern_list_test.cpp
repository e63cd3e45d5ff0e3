/*
 * Checks how lines of the form "hex digits|name" become byte patterns, at three levels: a single
 * line, a text of many lines, and the file System/bytexf.db below a given folder. A malformed line
 * gives no pattern by itself and is skipped within a text. Loading from a folder fails when the
 * file is missing or when no valid line is left in it.
 */
#include "engine/database/byte_pattern_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace veltrane::engine;

namespace {

// For an accepted line byteCount is half the number of hex digits. For a rejected line it is not
// looked at, so 0 is just a filler.
struct LineCase {
    const char* line;
    bool accepted;
    size_t byteCount;
};

class BytePatternLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BytePatternLine, AcceptsOnlyWellFormedLines) {
    const auto& c = GetParam();
    const auto pattern = ParseBytePatternLine(c.line);
    ASSERT_EQ(pattern.has_value(), c.accepted) << c.line;
    if (pattern) {
        EXPECT_EQ(pattern->bytes.size(), c.byteCount);
    }
}

// The cases sit on both sides of the limits: 16 digits pass while 15 and 17 fail, and 18 digits
// give 18 / 2 = 9 bytes. A name of 8 characters passes and one of 7 fails.
INSTANTIATE_TEST_SUITE_P(
    Rules, BytePatternLine,
    ::testing::Values(LineCase{"0011223344556677|Abcdefgh", true, 8},         // 16 digits, 8-character name
                      LineCase{"0011223344556677|Abcdefg", false, 0},         // 7-character name
                      LineCase{"001122334455667|Abcdefgh", false, 0},          // 15 digits
                      LineCase{"00112233445566778|Abcdefgh", false, 0},        // 17 digits
                      LineCase{"001122334455667788|Abcdefgh", true, 9},
                      LineCase{"0011223344556677|Abc|defgh", false, 0},        // two bars
                      LineCase{"0011223344556677Abcdefgh", false, 0},          // no bar
                      LineCase{"aAbBcCdDeEfF0099|Mixed.Case", true, 8},        // either case of hex
                      LineCase{"00112233445566ZZ|Abcdefgh", false, 0},         // non-hex digits
                      LineCase{"0011 22334455667|Abcdefgh", false, 0},         // a blank inside
                      LineCase{"|Abcdefgh", false, 0}, LineCase{"", false, 0}, LineCase{"ab", false, 0}));

TEST(BytePatternList, DecodesBytesAndKeepsName) {
    const auto pattern = ParseBytePatternLine("DEADBEEF00FF7F80|Trojan.Sample");
    ASSERT_TRUE(pattern);
    // Each pair of digits is one byte, high digit first. The 00 in the middle must not end the
    // pattern.
    EXPECT_EQ(pattern->bytes, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0xFF, 0x7F, 0x80}));
    EXPECT_EQ(pattern->name, "Trojan.Sample");
}

TEST(BytePatternList, SplitsAnyLineBreakAndSkipsBadLinesInOrder) {
    // The text mixes CRLF, a lone LF, a lone CR and a last line without a break. Two of the five
    // lines are bad, so the third line ends up at index 1.
    const auto patterns = ParseBytePatterns(
        "0011223344556677|First.Pattern\r\n"
        "bad line\n"
        "1111111111111111|Second.Pattern\r"
        "ZZ11223344556677|Bad.Hex.Pattern\r\n"
        "2222222222222222|Third.Pattern");
    ASSERT_EQ(patterns.size(), 3u);
    EXPECT_EQ(patterns[0].name, "First.Pattern");
    EXPECT_EQ(patterns[1].name, "Second.Pattern");
    EXPECT_EQ(patterns[2].name, "Third.Pattern");
}

class PatternFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("veltrane-patterns-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        // An output stream creates no folders, so System has to exist before Write is called.
        std::filesystem::create_directories(folder_ / "System");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& text) {
        // Binary mode keeps the line breaks exactly as the test spells them. The temporary stream
        // is closed at the end of the statement, so the text is on disk before the file is loaded.
        std::ofstream(folder_ / "System" / "bytexf.db", std::ios::binary) << text;
    }
    std::filesystem::path folder_;
};

TEST_F(PatternFile, LoadsValidLines) {
    Write("0011223344556677|Pattern.One\r\nnonsense\r\n8899AABBCCDDEEFF|Pattern.Two\r\n");
    const auto patterns = LoadBytePatterns(folder_);
    ASSERT_TRUE(patterns);
    EXPECT_EQ(patterns->size(), 2u);
}

TEST_F(PatternFile, FileWithoutValidLineFails) {
    // The name has 5 characters, too few for a valid line, and the other line is blank, so no
    // pattern remains.
    Write("0011223344556677|short\r\n\r\n");
    EXPECT_FALSE(LoadBytePatterns(folder_));
}

TEST_F(PatternFile, MissingFileFails) { EXPECT_FALSE(LoadBytePatterns(folder_ / "nowhere")); }

}  // namespace
