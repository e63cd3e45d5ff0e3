/*
 * Computes SHA-256 digests incrementally and builds HMAC and PBKDF2 on top of them. Update feeds
 * full 64-byte blocks to Compress and keeps the remainder in pending_; Finish pads through the
 * same Update and reads the digest out of state_. KeyedHmac copies its prepared hash states for
 * each message, so PBKDF2 runs all its rounds from one key setup.
 */
#include "outside/dbaccess/sha256.h"

#include <algorithm>
#include <cstring>

namespace veltrane::db {

namespace {

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t RotateRight(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Reads exactly 64 bytes at block. The additions to state_ at the end carry the result into the
// next block, so blocks must arrive in message order. Sums wrap modulo 2^32, as the algorithm
// requires.
void Sha256::Compress(const uint8_t* block) {
    std::array<uint32_t, 64> w;
    // Shifts assemble each word high byte first whatever the machine's byte order: 61 62 63 80
    // becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
               (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

// Accepts pieces of any size; the digest depends only on their concatenation. With 100 bytes and
// then 50, the first call compresses 64 and keeps 36; the second completes that block with 28 and
// keeps 22.
void Sha256::Update(std::span<const uint8_t> bytes) {
    totalLength_ += bytes.size();
    size_t at = 0;
    if (pendingLength_ > 0) {
        const size_t take = std::min(bytes.size(), pending_.size() - pendingLength_);
        std::memcpy(pending_.data() + pendingLength_, bytes.data(), take);
        pendingLength_ += take;
        at = take;
        if (pendingLength_ < pending_.size()) return;
        Compress(pending_.data());
        pendingLength_ = 0;
    }
    for (; bytes.size() - at >= 64; at += 64) Compress(bytes.data() + at);
    if (at < bytes.size()) {
        std::memcpy(pending_.data(), bytes.data() + at, bytes.size() - at);
        pendingLength_ = bytes.size() - at;
    }
}

Sha256Digest Sha256::Finish() {
    // Taken before the padding goes through Update, which adds to totalLength_ too.
    const uint64_t bitLength = totalLength_ * 8;
    // The marker, zeros up to 56 bytes of the last block, the bit length.
    std::array<uint8_t, 72> padding{};
    padding[0] = 0x80;
    // Everything must end on a block boundary. With 3 bytes pending, 52 zeros give 3 + 1 + 52 + 8
    // = 64. With 56 pending the length no longer fits, so 63 zeros run into a second block, 56 + 1
    // + 63 + 8 = 128, which uses all 72 bytes of the array.
    const size_t zeros = (pendingLength_ < 56 ? 56 : 120) - pendingLength_ - 1;
    for (int i = 0; i < 8; ++i) padding[1 + zeros + i] = static_cast<uint8_t>(bitLength >> (56 - 8 * i));
    Update(std::span<const uint8_t>(padding.data(), 1 + zeros + 8));
    Sha256Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    return digest;
}

namespace {

// HMAC with the key's two padded blocks hashed once: each message then costs
// only its own blocks, which halves the work of a password derivation of
// thousands of rounds (it runs at every start of every program).
class KeyedHmac {
public:
    explicit KeyedHmac(std::span<const uint8_t> key);
    Sha256Digest Of(std::span<const uint8_t> message) const {
        // Works on copies, because Finish alters the object it is called on and the keyed states
        // must stay unchanged for the next message.
        Sha256 inner = inner_;
        inner.Update(message);
        const auto innerDigest = inner.Finish();
        Sha256 outer = outer_;
        outer.Update(innerDigest);
        return outer.Finish();
    }

private:
    Sha256 inner_, outer_;
};

KeyedHmac::KeyedHmac(std::span<const uint8_t> key) {
    std::array<uint8_t, 64> block{};
    // A key over 64 bytes is replaced by its 32-byte digest; a shorter one is used as it is. The
    // zeros already in block fill the rest.
    if (key.size() > block.size()) {
        Sha256 keyHash;
        keyHash.Update(key);
        const auto digest = keyHash.Finish();
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<uint8_t, 64> inner, outer;
    for (size_t i = 0; i < block.size(); ++i) {
        inner[i] = block[i] ^ 0x36;
        outer[i] = block[i] ^ 0x5c;
    }
    inner_.Update(inner);
    outer_.Update(outer);
}

}  // namespace

Sha256Digest HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    return KeyedHmac(key).Of(message);
}

std::vector<uint8_t> Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                      uint32_t iterations, size_t length) {
    std::vector<uint8_t> result;
    result.reserve(length);
    const KeyedHmac hmac(password);
    // Each pass yields 32 bytes and the last is cut to fit: a length of 40 takes all of block 1
    // and 8 bytes of block 2. A length of 0 returns an empty vector.
    for (uint32_t blockIndex = 1; result.size() < length; ++blockIndex) {
        std::vector<uint8_t> first(salt.begin(), salt.end());
        // The block number follows the salt as four bytes, high byte first, so each block starts a
        // different chain.
        for (int i = 3; i >= 0; --i) first.push_back(static_cast<uint8_t>(blockIndex >> (8 * i)));
        Sha256Digest u = hmac.Of(first);
        Sha256Digest t = u;
        // The first u counts as round one, so iterations - 1 remain. Each round hashes the
        // previous u, while t gathers the XOR of them all.
        for (uint32_t i = 1; i < iterations; ++i) {
            u = hmac.Of(u);
            for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        const size_t take = std::min(t.size(), length - result.size());
        result.insert(result.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return result;
}

}  // namespace veltrane::db
