/*
 * Computes a SHA-1 or MD5 digest through CryptoAPI and writes it as hex. A provider is acquired
 * for each call, a hash object is created in it, the text is fed in, and the digest is read out; a
 * failure at one of these steps ends the call with no value. The two scoped classes release what
 * was acquired on each of those exits.
 */
#include "outside/cryptohash/crypto_hash.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

namespace veltrane::crypto {

namespace {

class ScopedProvider {
public:
    ScopedProvider() {
        // CRYPT_VERIFYCONTEXT asks for no stored key container; hashing needs no keys.
        if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) provider_ = 0;
    }
    ~ScopedProvider() {
        if (provider_) CryptReleaseContext(provider_, 0);
    }
    ScopedProvider(const ScopedProvider&) = delete;
    ScopedProvider& operator=(const ScopedProvider&) = delete;
    HCRYPTPROV get() const { return provider_; }

private:
    HCRYPTPROV provider_ = 0;
};

// Must be destroyed before the provider it was created in; HashText ensures this by declaring it
// second.
class ScopedHash {
public:
    ScopedHash(HCRYPTPROV provider, ALG_ID algorithm) {
        if (!CryptCreateHash(provider, algorithm, 0, 0, &hash_)) hash_ = 0;
    }
    ~ScopedHash() {
        if (hash_) CryptDestroyHash(hash_);
    }
    ScopedHash(const ScopedHash&) = delete;
    ScopedHash& operator=(const ScopedHash&) = delete;
    HCRYPTHASH get() const { return hash_; }

private:
    HCRYPTHASH hash_ = 0;
};

std::string Utf8(std::wstring_view text) {
    // WideCharToMultiByte treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

}  // namespace

std::optional<std::string> HashText(uint32_t algorithm, std::string_view utf8Text) {
    if (algorithm != kAlgorithmSha1 && algorithm != kAlgorithmMd5) return std::nullopt;
    ScopedProvider provider;
    if (!provider.get()) return std::nullopt;
    ScopedHash hash(provider.get(), static_cast<ALG_ID>(algorithm));
    if (!hash.get()) return std::nullopt;
    // CryptHashData takes a 32-bit length: feed long texts in pieces.
    constexpr size_t kPiece = 1u << 30;
    // An empty text skips the loop and still gets a valid digest, that of zero bytes. A text of 1
    // GiB and 5 bytes goes in as two pieces.
    for (size_t offset = 0; offset < utf8Text.size(); offset += kPiece) {
        const size_t length = std::min(kPiece, utf8Text.size() - offset);
        if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(utf8Text.data() + offset),
                           static_cast<DWORD>(length), 0))
            return std::nullopt;
    }
    DWORD size = 0;
    DWORD sizeLength = sizeof size;
    if (!CryptGetHashParam(hash.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &sizeLength, 0) || size == 0 ||
        size > 64)
        return std::nullopt;
    std::vector<BYTE> digest(size);
    // Reading the value finishes the hash object: no more data can be added to it afterwards.
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest.data(), &size, 0)) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (DWORD i = 0; i < size; ++i) {
        // The high four bits come first: 0xAF is written as "af".
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

std::optional<std::string> HashText(uint32_t algorithm, std::wstring_view text) {
    // The temporary UTF-8 string lives until the full expression ends, so the view stays valid
    // throughout the call.
    return HashText(algorithm, std::string_view(Utf8(text)));
}

}  // namespace veltrane::crypto
