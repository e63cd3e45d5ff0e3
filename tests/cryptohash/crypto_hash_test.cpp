/*
 * Checks that HashText turns text into a lower-case hex digest for the two algorithms it accepts
 * and gives no value for other algorithm numbers. Known digests are compared for narrow text, and
 * wide text must give the digest of its UTF-8 form.
 */
#include "outside/cryptohash/crypto_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::crypto {
namespace {

struct DigestCase {
    const char* name;
    std::string text;  // UTF-8
    const char* sha1;
    const char* md5;
};

class Digests : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Digests, AreLowerCaseHexOfTheUtf8Bytes) {
    const auto& c = GetParam();
    // Comparing with an optional makes a refused algorithm a plain mismatch, with no empty result
    // dereferenced.
    EXPECT_EQ(HashText(kAlgorithmSha1, std::string_view(c.text)), std::optional<std::string>(c.sha1)) << c.name;
    EXPECT_EQ(HashText(kAlgorithmMd5, std::string_view(c.text)), std::optional<std::string>(c.md5)) << c.name;
}

// The non-ASCII literal is split before the letter e, which would otherwise be read as a further
// digit of the hex escape. A million bytes are exactly 15625 blocks of 64, so the padding needs a
// block of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, Digests,
    ::testing::Values(
        DigestCase{"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
        DigestCase{"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
        DigestCase{"non-ASCII", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "2dc156a4fc69f9d3460f76aaf4cfa4b45ac84556",
                   "c2d9cb867a8247ec486e7cb3d510fd7a"},
        DigestCase{"a million bytes", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
                   "7707d6ae4e027c70eea2a935c2296f21"}));

TEST(CryptoHash, WideTextIsHashedAsUtf8) {
    EXPECT_EQ(HashText(kAlgorithmMd5, std::wstring_view(L"Gr\u00fc\u00dfe \u20ac")),
              std::optional<std::string>("c2d9cb867a8247ec486e7cb3d510fd7a"));
}

TEST(CryptoHash, OtherAlgorithmsAreRefused) {
    EXPECT_EQ(HashText(0x800C, std::string_view("abc")), std::nullopt);  // SHA-256 is not one of ours
    EXPECT_EQ(HashText(0, std::string_view("abc")), std::nullopt);
}

}  // namespace
}  // namespace veltrane::crypto
