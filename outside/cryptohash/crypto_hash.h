// CryptoHash: digests of a text through the Windows cryptography interface.
// The text is hashed as its UTF-8 bytes and the digest written as lower-case
// hex; the update server computes its check values the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::crypto {

inline constexpr uint32_t kAlgorithmSha1 = 0x8004;  // CALG_SHA1
inline constexpr uint32_t kAlgorithmMd5 = 0x8003;   // CALG_MD5

// 40 hex digits for SHA-1, 32 for MD5; nothing for another algorithm or
// when the cryptography interface fails.
std::optional<std::string> HashText(uint32_t algorithm, std::string_view utf8Text);
std::optional<std::string> HashText(uint32_t algorithm, std::wstring_view text);

}  // namespace veltrane::crypto
