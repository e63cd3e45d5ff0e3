/*
 * Makes and verifies the stored password check. Both directions run the password through Derive
 * with the same salt and rounds, so the same password gives the same 32-byte key. The hex helpers
 * carry salt and key to and from text.
 */
#include "outside/dbaccess/password_check.h"

#include "outside/dbaccess/sha256.h"
#include "outside/dbaccess/sql_text.h"

namespace veltrane::db {

namespace {

// Stored checks with absurd round counts would let a crafted file stall every
// process that opens it.
constexpr uint32_t kMaxRounds = 200000;

std::vector<uint8_t> Derive(std::wstring_view password, std::span<const uint8_t> salt, uint32_t rounds) {
    const std::string utf8 = ToUtf8(password);
    return Pbkdf2HmacSha256({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()}, salt, rounds, 32);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // "a7" gives 10 and 7, so the byte 167; a character that is no hex digit gives -1 and
        // fails the whole text.
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

// With rounds of 0 or above kMaxRounds the result is a check that PasswordMatches refuses for
// every password.
PasswordCheck MakePasswordCheck(std::wstring_view password, std::span<const uint8_t> salt, uint32_t rounds) {
    return {ToHex(salt), rounds, ToHex(Derive(password, salt, rounds))};
}

bool PasswordMatches(const PasswordCheck& stored, std::wstring_view password) {
    const auto salt = FromHex(stored.saltHex);
    const auto expected = FromHex(stored.checkHex);
    // The size must equal Derive's 32 bytes, as the loop below indexes both keys together.
    if (!salt || !expected || expected->size() != 32 || stored.rounds == 0 || stored.rounds > kMaxRounds)
        return false;
    const auto derived = Derive(password, *salt, stored.rounds);
    // Differences are gathered over the whole key, so the time taken does not tell where the first
    // one lies.
    uint8_t difference = 0;
    for (size_t i = 0; i < derived.size(); ++i) difference |= derived[i] ^ (*expected)[i];
    return difference == 0;
}

}  // namespace veltrane::db
