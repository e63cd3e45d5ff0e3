/*
 * Computes a section's MD5 by passing a CryptoAPI hash object to FeedSection as its sink, then
 * spells the digest as text. StartCryptography must succeed first, as each hash is created from
 * the provider it acquires.
 */
#include "engine/detection/section_hasher.h"

#include "engine/detection/section_feed.h"

namespace veltrane::engine {

namespace {

class ScopedHash final : public DigestSink {
public:
    ScopedHash(HCRYPTPROV provider) {
        if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash_)) hash_ = 0;
    }
    ~ScopedHash() override {
        if (hash_) CryptDestroyHash(hash_);
    }
    ScopedHash(const ScopedHash&) = delete;
    ScopedHash& operator=(const ScopedHash&) = delete;

    bool valid() const { return hash_ != 0; }
    bool Update(std::span<const uint8_t> bytes) override {
        return CryptHashData(hash_, bytes.data(), static_cast<DWORD>(bytes.size()), 0) != FALSE;
    }
    bool Finish(std::array<uint8_t, 16>& digest) {
        DWORD length = static_cast<DWORD>(digest.size());
        // length goes in as the room available and comes back as the bytes written; anything but
        // 16 is refused.
        return CryptGetHashParam(hash_, HP_HASHVAL, digest.data(), &length, 0) && length == digest.size();
    }

private:
    HCRYPTHASH hash_ = 0;
};

}  // namespace

bool SectionHasher::StartCryptography(bool showMessage, const wchar_t* providerName) {
    StopCryptography();
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which plain hashing does not need.
    if (!CryptAcquireContextW(&provider_, nullptr, providerName, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        provider_ = 0;
        if (showMessage) MessageBoxW(nullptr, kCryptographyErrorText, kErrorTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void SectionHasher::StopCryptography() {
    if (provider_) CryptReleaseContext(provider_, 0);
    provider_ = 0;
}

bool SectionHasher::HashSection(ByteSource& source, uint64_t position, uint32_t size) {
    // Cleared first, so a failed hash leaves an empty text and not the previous section's digest.
    digestText_.clear();
    if (!provider_) return false;
    ScopedHash hash(provider_);
    if (!hash.valid() || !FeedSection(source, position, size, hash) || !hash.Finish(digestBytes_)) return false;
    static constexpr char kHexDigits[] = "0123456789abcdef";
    for (uint8_t b : digestBytes_) {
        // High half first: 0xA7 becomes "a7", and 0x05 keeps its leading zero as "05".
        digestText_.push_back(kHexDigits[b >> 4]);
        digestText_.push_back(kHexDigits[b & 15]);
    }
    return true;
}

}  // namespace veltrane::engine
