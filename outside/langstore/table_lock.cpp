/*
 * Builds and checks salted password locks. Making and matching both go through DigestHex, so they
 * hash exactly the same bytes. The match checks the shape of the text first, then computes the
 * digest again with the salt found in the lock.
 */
#include "outside/langstore/table_lock.h"

#include "outside/langstore/sha256.h"
#include "outside/langstore/utf8_text.h"

namespace veltrane::langstore {
namespace {

constexpr std::size_t kSaltDigits = 16;
constexpr std::size_t kDigestDigits = 64;

bool IsLowerHex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string DigestHex(std::wstring_view password, std::string_view saltHex) {
    // The prefix, the salt and the colon are all hashed, so changing any of them stops every lock
    // already stored from matching.
    std::string material = "veltrane-language-lock:";
    material.append(saltHex);
    material.push_back(':');
    material += WideToUtf8(password);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : Sha256(material)) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

}  // namespace

std::string MakeTableLock(std::wstring_view password, std::string_view saltHex) {
    return std::string(saltHex) + ":" + DigestHex(password, saltHex);
}

bool TableLockMatches(std::string_view lock, std::wstring_view password) {
    // Exactly 16 + 1 + 64 = 81 characters; testing the length first keeps the index and both
    // substr calls in range.
    if (lock.size() != kSaltDigits + 1 + kDigestDigits || lock[kSaltDigits] != ':') {
        return false;
    }
    const std::string_view salt = lock.substr(0, kSaltDigits);
    const std::string_view digest = lock.substr(kSaltDigits + 1);
    if (!IsLowerHex(salt) || !IsLowerHex(digest)) {
        return false;
    }
    return digest == DigestHex(password, salt);
}

}  // namespace veltrane::langstore
