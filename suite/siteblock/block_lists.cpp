/*
 * Picks the list for the two settings and unpacks it from a ZIP archive held in memory into a
 * string. The first file entry whose bare name matches decides the outcome: if it fails to extract
 * or is too short, no later entry is tried.
 */
#include "suite/siteblock/block_lists.h"

#include "outside/zelvor/core/member_extractor.h"
#include "outside/zelvor/core/zip_directory.h"

#include <algorithm>
#include <cctype>

namespace veltrane::siteblock {
namespace {

// Appends each piece to a string the caller owns, which must outlive the sink. It never refuses a
// write; the size limit is the one handed to Extract.
class StringSink final : public zelvor::OutputSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool Write(std::span<const uint8_t> bytes) override {
        text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }

private:
    std::string& text_;
};

std::string BareLowerName(const std::string& raw) {
    const size_t slash = raw.find_last_of("/\\");
    // "Lists/ADBLK" and "adblk" both end up as "adblk".
    std::string name = slash == std::string::npos ? raw : raw.substr(slash + 1);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

std::optional<BlockListResource> ChooseBlockList(bool adBlocker, bool parentalControl) {
    // Tested first, or the ad list alone would be chosen when both are on.
    if (adBlocker && parentalControl) return kCombinedList;
    if (adBlocker) return kAdBlockList;
    if (parentalControl) return kParentalList;
    return std::nullopt;
}

std::optional<std::string> UnpackBlockList(std::span<const uint8_t> zipBytes, const std::string& memberName) {
    const zelvor::MemorySource source(zipBytes);
    const auto directory = zelvor::ReadZipDirectory(source, 16);
    if (directory.status != zelvor::DirectoryStatus::Ok) return std::nullopt;
    const std::string wanted = BareLowerName(memberName);
    for (const auto& entry : directory.entries) {
        if (entry.IsDirectory() || BareLowerName(entry.rawName) != wanted) continue;
        std::string text;
        StringSink sink(text);
        zelvor::MemberExtractor extractor(source, directory);
        if (extractor.Extract(entry, sink, kMaximumListBytes) != zelvor::MemberStatus::Ok) return std::nullopt;
        if (text.size() < kMinimumListBytes) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

}  // namespace veltrane::siteblock
