/*
 * Checks two encodings used in the engine's messages: a byte count held in a double and sent as
 * two 32-bit halves, and texts packed into lists where each text follows its length and a colon.
 * Both are tested by packing and unpacking again, and the lists also with malformed input.
 */
#include "suite/protocol/engine_messages.h"
#include "suite/protocol/named_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane::protocol;

TEST(EngineMessages, ByteCountsTravelAsTheRawBitsOfADouble) {
    EXPECT_EQ(SplitByteCount(0.0), std::make_pair(0u, 0u));
    // 1.0 has the bits 0x3FF0000000000000, so the low half is 0 and the high half 0x3FF00000.
    EXPECT_EQ(SplitByteCount(1.0), std::make_pair(0u, 0x3FF00000u));
    for (double v : {0.0, 1.0, 4294967296.0, 123456789012.0, 1e300}) {
        const auto [low, high] = SplitByteCount(v);
        EXPECT_EQ(JoinByteCount(low, high), v);
    }
}

// Texts of any content travel in lists no longer than a message may be, in
// their order; one too long for any list is left to be sent alone.
TEST(NamedList, TextsTravelWholeInListsOfBoundedLength) {
    // Colons, digits, line breaks and an empty text are included because they could be mistaken
    // for the list's own length and separator.
    const std::vector<std::wstring> texts = {L"C:\\a.zip - m.com (EICAR)", L"", L"12:34 ends in digits 7",
                                             L"line\r\nbreak", std::wstring(30, L'x'), std::wstring(50, L'y'), L"\u00e4:\U0001F600"};
    // At 40, the text of 50 characters does not fit: "50:" and the text take 53. The one of 30
    // takes 33 and does.
    for (const size_t maxChars : {size_t{40}, size_t{64}, size_t{10000}}) {
        SCOPED_TRACE(maxChars);
        const PackedLists packed = PackNamedList(texts, maxChars);
        std::vector<std::wstring> back;
        std::vector<size_t> left;
        size_t next = 0;
        for (const std::wstring& list : packed.lists) {
            EXPECT_LE(list.size(), maxChars);
            const auto unpacked = UnpackNamedList(list);
            ASSERT_TRUE(unpacked.has_value()) << std::string(list.begin(), list.end());
            back.insert(back.end(), unpacked->begin(), unpacked->end());
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            // The check walks tooLong alongside the texts, so its indexes must be in ascending
            // order.
            if (next < packed.tooLong.size() && packed.tooLong[next] == i) {
                ++next;
                // Only a text whose digits, colon and characters together exceed the limit may be
                // left out.
                EXPECT_GT(std::to_wstring(texts[i].size()).size() + 1 + texts[i].size(), maxChars);
                continue;
            }
            left.push_back(i);
        }
        EXPECT_EQ(packed.tooLong.empty(), maxChars != 40);
        ASSERT_EQ(back.size(), left.size());
        for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(back[i], texts[left[i]]);
    }
    EXPECT_EQ(PackNamedList(texts, 10000).lists.size(), 1u);
}

TEST(NamedList, MalformedListsAreRefused) {
    // Among these, "4:abc" promises more than is there, and "3:abc2:d" is sound in its first entry
    // but short in its second. One bad entry refuses the whole list.
    for (const wchar_t* list : {L"", L"abc", L":abc", L"3abc", L"4:abc", L"3:abc2:d", L"1234567890:x", L"-1:a"})
        EXPECT_FALSE(UnpackNamedList(list).has_value()) << std::wstring(list).size();
    // The length 3 takes "a:b" with its colon, and "0:" then gives the empty text.
    EXPECT_EQ(UnpackNamedList(L"3:a:b0:"), (std::vector<std::wstring>{L"a:b", L""}));
}
