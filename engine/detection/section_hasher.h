// MD5 of executable sections through CryptoAPI, and the digest text that the
// signature lookup takes: 32 lower-case hexadecimal digits.
#pragma once

#include "engine/detection/byte_source.h"

#include <windows.h>
#include <wincrypt.h>

#include <array>
#include <cstdint>
#include <string>

namespace veltrane::engine {

inline constexpr const wchar_t* kCryptographyErrorText = L"Cryptography Module Loading Error!";
inline constexpr const wchar_t* kErrorTitle = L"Error!";

class SectionHasher {
public:
    SectionHasher() = default;
    ~SectionHasher() { StopCryptography(); }
    SectionHasher(const SectionHasher&) = delete;
    SectionHasher& operator=(const SectionHasher&) = delete;

    // Start-up: acquires the provider. On failure shows the error box (unless
    // showMessage is false) and returns false; every hash then fails. The
    // provider name is for tests only; the engine takes the default.
    bool StartCryptography(bool showMessage = true, const wchar_t* providerName = nullptr);
    // Shut-down: releases the provider.
    void StopCryptography();
    bool IsStarted() const { return provider_ != 0; }

    // MD5 of size bytes from position into DigestBytes and DigestText; false
    // for a size of 0, a section cut short by the end of the file, or when no
    // digest is obtained.
    bool HashSection(ByteSource& source, uint64_t position, uint32_t size);

    const std::array<uint8_t, 16>& DigestBytes() const { return digestBytes_; }
    const std::string& DigestText() const { return digestText_; }

private:
    HCRYPTPROV provider_ = 0;
    std::array<uint8_t, 16> digestBytes_{};
    std::string digestText_;
};

}  // namespace veltrane::engine
