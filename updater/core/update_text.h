// The database update text: parts closed by "</updb>", each with the header
// values <id>, <version> and <sigcount> and entries that begin at
// "<sigentry>" with <type>, <action>, <size> and <sig> values. Values are
// found by searching for the lower-case opening tag and the next closing
// tag; the text is never parsed as a tree.
//
// The bytes come from the network: every signature is checked here before it
// can reach a database statement or the pattern file (a hash signature must
// be 32 hex digits, a byte pattern hex digits only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::updater {

// The value between the first opening tag and the closing tag after it;
// nothing when either is missing or no character follows the opening tag.
std::optional<std::string_view> GetTagValue(std::string_view text, std::string_view tag);

struct SignatureEntry {
    enum class Kind { Hash, BytePattern };
    Kind kind = Kind::Hash;
    bool add = true;          // false: remove (hash signatures only)
    int32_t size = 0;         // HLEN of a hash signature, never negative
    std::string signature;    // lower-case MD5 hex, or upper-case pattern hex
    std::string name;         // the detection name as sent ("Unknown" when empty)
};

struct UpdateText {
    // At least one part carried <id>, <version> and a <sigcount> above 0,
    // with an <id> that fits its 32-bit field.
    bool hasValidPart = false;
    // The last ones read, also from a part skipped after them (its
    // <sigcount> 0, say); recorded only when a part is valid. 0 and empty
    // when no part gave them.
    int32_t versionNumber = 0;
    std::string versionText;
    // In text order; void and malformed entries are left out.
    std::vector<SignatureEntry> entries;
    // Entries seen but dropped (malformed values, bad hex, wrong length).
    size_t rejectedEntries = 0;
};

UpdateText ParseUpdateText(std::string_view text);

// The checks of one <sig> value; nothing when the entry is void.
std::optional<SignatureEntry> MakeSignatureEntry(std::string_view sig, int32_t size, int32_t action, int32_t type);

}  // namespace veltrane::updater
