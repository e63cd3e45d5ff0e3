/*
 * Checks two text helpers against literal inputs: one cuts a text at each <#> and returns the
 * piece at a zero-based index, the other puts a value in place of the marker /RPL1/. The split
 * cases come from a table and run as one test per row, while the fill cases share a single test.
 * Neither helper is expected to report an error: an index out of range gives an empty text, and a
 * text without the marker comes back unchanged.
 */
#include "outside/langstore/text_parts.h"

#include <gtest/gtest.h>

namespace veltrane::langstore {
namespace {

struct PartCase {
    const wchar_t* text;
    int index;
    const wchar_t* expected;
};

class TextPartCases : public ::testing::TestWithParam<PartCase> {};

TEST_P(TextPartCases, GivesThePieceOrNothing) {
    EXPECT_EQ(TextPart(GetParam().text, GetParam().index), GetParam().expected);
}

// Neighbouring separators are not merged: a<#><#>c has an empty piece at 1 and c at 2. An
// incomplete separator does not cut, so a<#b is one piece and index 1 is past its end.
INSTANTIATE_TEST_SUITE_P(Cases, TextPartCases,
                         ::testing::Values(PartCase{L"Title<#>Body", 0, L"Title"},
                                           PartCase{L"Title<#>Body", 1, L"Body"},
                                           PartCase{L"Title<#>Body", 2, L""},
                                           PartCase{L"Title<#>Body", -1, L""},
                                           PartCase{L"Whole text", 0, L"Whole text"},
                                           PartCase{L"Whole text", 1, L""},
                                           PartCase{L"a<#><#>c", 1, L""},
                                           PartCase{L"a<#><#>c", 2, L"c"},
                                           PartCase{L"<#>", 0, L""},
                                           PartCase{L"<#>", 1, L""},
                                           PartCase{L"a<#b", 1, L""},
                                           PartCase{L"", 0, L""}));

TEST(FillPlaceholder, ReplacesEveryExactOccurrence) {
    EXPECT_EQ(FillPlaceholder(L"/RPL1/ of /RPL1/", L"3"), L"3 of 3");
    // The marker is matched with its case, so the lower-case form stays.
    EXPECT_EQ(FillPlaceholder(L"/rpl1/ stays", L"3"), L"/rpl1/ stays");
    EXPECT_EQ(FillPlaceholder(L"No marker", L"3"), L"No marker");
    EXPECT_EQ(FillPlaceholder(L"/RPL1/", L""), L"");
    // A value holding the marker is not replaced again.
    EXPECT_EQ(FillPlaceholder(L"[/RPL1/]", L"/RPL1/"), L"[/RPL1/]");
}

}  // namespace
}  // namespace veltrane::langstore
