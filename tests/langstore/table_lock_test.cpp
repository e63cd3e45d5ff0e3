/*
 * Checks the lock that ties a language table to its password, and the SHA-256 routine on its own.
 * MakeTableLock builds a lock from a password and a salt of 16 hex digits; TableLockMatches then
 * tells whether a password fits it.
 */
#include "outside/langstore/sha256.h"
#include "outside/langstore/table_lock.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::langstore {
namespace {

// Puts the high half of each byte first, so 0xe3 gives "e3" and 32 bytes give 64 lower-case
// digits.
std::string Hex(const std::array<std::uint8_t, 32>& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (auto byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

TEST(Sha256, MatchesPublishedVectors) {
    EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks: the padding no longer fits into the first one.
    EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(TableLock, OpensOnlyWithThePasswordItWasMadeWith) {
    const std::string lock = MakeTableLock(L"KWDtong", "0011223344556677");
    EXPECT_TRUE(TableLockMatches(lock, L"KWDtong"));
    EXPECT_FALSE(TableLockMatches(lock, L"kwdtong"));
    EXPECT_FALSE(TableLockMatches(lock, L""));
    EXPECT_FALSE(TableLockMatches(lock, L"KWDtong "));
}

TEST(TableLock, TheSaltTakesPartInTheDigest) {
    const std::string lock = MakeTableLock(L"KWDtong", "0011223344556677");
    std::string otherSalt = lock;
    // The lock begins with the salt. Only the salt changes while the digest stays, so a match
    // would mean that the salt is not hashed.
    otherSalt[0] = '9';
    EXPECT_FALSE(TableLockMatches(otherSalt, L"KWDtong"));
}

TEST(TableLock, MalformedLocksNeverMatch) {
    const std::string good = MakeTableLock(L"KWDtong", "0011223344556677");
    std::string upper = good;
    for (auto& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Empty, one digit short, one digit too long, the separator at index 16 replaced, and the
    // right digits in upper case.
    for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1), good + "0",
                                   good.substr(0, 16) + "-" + good.substr(17), upper}) {
        EXPECT_FALSE(TableLockMatches(bad, L"KWDtong")) << bad;
    }
}

}  // namespace
}  // namespace veltrane::langstore
