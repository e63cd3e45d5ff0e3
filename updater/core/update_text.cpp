/*
 * Reads an update text by cutting and searching it, without building a tree. ParseUpdateText cuts
 * it into parts and each part into entries, takes the values out with GetTagValue and leaves the
 * judgement of each signature to MakeSignatureEntry. The intermediate pieces are views into the
 * caller's text, while the result owns copies of its strings. A bad entry is counted and skipped,
 * and a bad part is passed over, so neither stops the rest from being read.
 */
#include "updater/core/update_text.h"

#include "suite/text/numeric_text.h"

namespace veltrane::updater {

using suite::LeadingNumber;
using suite::FittingWholeNumber;
using suite::TrimBlanks;

namespace {

constexpr std::string_view kPartEnd = "</updb>";
constexpr std::string_view kEntryStart = "<sigentry>";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool AllHex(std::string_view text) {
    for (char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

// A pattern line is "hex|name" and ends at a line break: a name holding
// either would corrupt the file for every later reader.
bool FitsPatternLine(std::string_view name) {
    for (char c : name)
        if (c == '|' || c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The result has one piece more than there are separators, and a text without any comes back
// whole, so it is never empty.
std::vector<std::string_view> SplitAll(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

// The tag is passed with its angle brackets, and the closing tag is made from it by dropping the
// first character and putting the closing mark in front. Only the tag is lowered, not the text, so
// upper-case tags in the text are not found. A pair with nothing between gives an empty value,
// which differs from no value.
std::optional<std::string_view> GetTagValue(std::string_view text, std::string_view tag) {
    const std::string open = Lower(tag);
    if (open.size() <= 2) return std::nullopt;
    const std::string close = "</" + open.substr(1);
    const size_t at = text.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t start = at + open.size();
    if (start >= text.size()) return std::nullopt;
    const size_t end = text.find(close, start);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(start, end - start);
}

std::optional<SignatureEntry> MakeSignatureEntry(std::string_view sig, int32_t size, int32_t action, int32_t type) {
    if (sig.size() <= 4) return std::nullopt;
    const size_t colon = sig.find(':');
    // Exactly one colon must part signature and name. A name that itself holds a colon therefore
    // voids the entry.
    if (colon == std::string_view::npos || sig.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view signature = TrimBlanks(sig.substr(0, colon));
    std::string_view name = TrimBlanks(sig.substr(colon + 1));

    SignatureEntry entry;
    // Action 0 adds; any other number removes.
    entry.add = action == 0;
    entry.size = size < 0 ? 0 : size;
    entry.name = name.empty() ? std::string("Unknown") : std::string(name);
    // Type 0 is a hash and any other number a byte pattern. The two are stored in different letter
    // case: patterns in upper, hashes in lower.
    if (type != 0) {
        entry.kind = SignatureEntry::Kind::BytePattern;
        // Byte patterns are only ever added.
        if (!entry.add || signature.size() < 11 || !AllHex(signature) || !FitsPatternLine(entry.name))
            return std::nullopt;
        entry.signature = Upper(signature);
        return entry;
    }
    entry.kind = SignatureEntry::Kind::Hash;
    if (signature.size() != 32 || !AllHex(signature)) return std::nullopt;
    entry.signature = Lower(signature);
    return entry;
}

UpdateText ParseUpdateText(std::string_view text) {
    UpdateText result;
    // With at least one part end present, the split below gives two pieces or more, so dropping
    // the last removes only the tail. A part that was cut off before its end mark is in that tail
    // and is not read.
    if (text.size() <= 10 || text.find(kPartEnd) == std::string_view::npos) return result;

    auto parts = SplitAll(text, kPartEnd);
    parts.pop_back();  // whatever follows the last "</updb>"
    for (std::string_view rawPart : parts) {
        const std::string_view part = TrimBlanks(rawPart);
        if (part.size() < 6) continue;
        const auto id = GetTagValue(part, "<id>");
        if (!id) continue;
        // A version beyond its 32-bit field would be clamped to the largest
        // one and lock out every later update: such a part is invalid, and
        // nothing of it is recorded.
        const auto number = FittingWholeNumber(*id);
        if (!number) continue;
        // A part skipped after this still leaves what it had read, so that an
        // update whose last part lists nothing is recorded as installed.
        result.versionNumber = *number;
        const auto version = GetTagValue(part, "<version>");
        if (!version) continue;
        result.versionText = std::string(TrimBlanks(*version));
        const auto count = GetTagValue(part, "<sigcount>");
        // The count only has to be above 0. It is not compared with the number of entries found,
        // so a part announcing 5 and holding 3 still yields those 3.
        if (!count || !(LeadingNumber(*count) > 0)) continue;
        result.hasValidPart = true;

        auto pieces = SplitAll(part, kEntryStart);
        // Piece 0 is the part's header, before the first entry mark. Each later piece runs up to
        // the next mark, which keeps a value missing in one entry from being taken out of its
        // neighbour.
        for (size_t i = 1; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            const auto type = GetTagValue(piece, "<type>");
            const auto action = GetTagValue(piece, "<action>");
            const auto size = GetTagValue(piece, "<size>");
            const auto sig = GetTagValue(piece, "<sig>");
            if (!type || !action || !size || !sig) {
                ++result.rejectedEntries;
                continue;
            }
            const auto sizeValue = FittingWholeNumber(*size);
            const auto actionValue = FittingWholeNumber(*action);
            const auto typeValue = FittingWholeNumber(*type);
            // Numbers beyond their fields are never taken as clamped values.
            auto entry = sizeValue && actionValue && typeValue
                             ? MakeSignatureEntry(TrimBlanks(*sig), *sizeValue, *actionValue, *typeValue)
                             : std::nullopt;
            if (entry) {
                result.entries.push_back(std::move(*entry));
            } else {
                ++result.rejectedEntries;
            }
        }
    }
    return result;
}

}  // namespace veltrane::updater
