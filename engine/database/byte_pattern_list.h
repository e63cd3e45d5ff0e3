// The byte-pattern list "System\bytexf.db": text lines of a hexadecimal
// field, "|" and a detection name. Portable: the file arrives from the update
// server and is parsed before anything else looks at it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

struct BytePattern {
    std::vector<uint8_t> bytes;
    std::string name;  // as the file holds it (the system's ANSI code page)
};

// One line, without its line break. Valid: exactly one "|"; a hex field of an
// even number of hex digits, at least 16 (so 8 bytes or more); a name of at
// least 8 characters. A hex field with any other character is refused rather
// than decoded to zeros, which would match most small binaries.
std::optional<BytePattern> ParseBytePatternLine(std::string_view line);

// Every valid line of the text in file order; lines end in CR LF, LF or CR.
std::vector<BytePattern> ParseBytePatterns(std::string_view text);

// The patterns of installFolder\System\bytexf.db; nothing when the file
// cannot be read or holds no valid line (the engine then does not start).
std::optional<std::vector<BytePattern>> LoadBytePatterns(const std::filesystem::path& installFolder);

}  // namespace veltrane::engine
