// SHA-256, HMAC-SHA-256 and PBKDF2 in plain portable C++: the database
// password check must work the same in every process and in the tools that
// build the shipped files, without depending on a platform provider.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace veltrane::db {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Update(std::span<const uint8_t> bytes);
    // Ends the computation; the object must not be updated afterwards.
    Sha256Digest Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingLength_ = 0;
    uint64_t totalLength_ = 0;
};

Sha256Digest HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message);

// PBKDF2 with HMAC-SHA-256 (RFC 8018), the derived key of the given length.
std::vector<uint8_t> Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                      uint32_t iterations, size_t length);

}  // namespace veltrane::db
