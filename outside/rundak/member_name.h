// Member names: the RAR 4 Unicode name encoding, UTF-8 (RAR 5 and some RAR 4
// headers) and the fallback for plain single-byte names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rundak {

// Strict UTF-8 to UTF-16; nothing when the bytes are not valid UTF-8.
std::optional<std::u16string> DecodeUtf8(const uint8_t* data, size_t size);

// RAR 4's compact Unicode encoding: `ansi` is the name before its NUL, `encoded`
// the bytes after it. Decodes at most `maxChars` characters; never reads past
// either input.
std::u16string DecodeRar4UnicodeName(const uint8_t* ansi, size_t ansiSize,
                                     const uint8_t* encoded, size_t encodedSize,
                                     size_t maxChars);

// A single-byte name without code page knowledge: UTF-8 when it is valid,
// else each byte as the same code point (Latin-1).
std::u16string DecodeSingleByteName(const uint8_t* data, size_t size);

std::string ToUtf8(const std::u16string& text);

}  // namespace rundak
