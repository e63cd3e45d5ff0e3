// A plain MD5 (RFC 1321) written for the tests: the independent computation
// that the engine's CryptoAPI digests are checked against.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace veltrane::testing {

// The 32 lower-case hex digits of the MD5 of the bytes.
std::string Md5Hex(std::span<const uint8_t> bytes);

}  // namespace veltrane::testing
