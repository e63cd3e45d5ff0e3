// The three block lists that the program carries as ZIP resources, which one
// the two settings call for, and unpacking one in memory (no file of a fixed
// name in the shared Temp folder that another user could plant or read).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace veltrane::siteblock {

struct BlockListResource {
    const wchar_t* resourceName;  // "ADBLK", "PCONT", "FCBLK" of type "CUSTOMX"
    const char* memberName;       // the one member of the archive
};

inline constexpr BlockListResource kAdBlockList{L"ADBLK", "adblk"};
inline constexpr BlockListResource kParentalList{L"PCONT", "pcont"};
inline constexpr BlockListResource kCombinedList{L"FCBLK", "fcblk"};

// Nothing when both settings are off (the block goes).
std::optional<BlockListResource> ChooseBlockList(bool adBlocker, bool parentalControl);

// A list shorter than this is taken as damaged and not applied.
inline constexpr size_t kMinimumListBytes = 10;
// The lists are a few megabytes at most; anything larger is not ours.
inline constexpr uint64_t kMaximumListBytes = 64ull * 1024 * 1024;

// The bytes of the named member (matched without regard to letter case and
// to any folder part), or nothing when the archive is damaged, the member
// is missing, fails its CRC, or is shorter than kMinimumListBytes.
std::optional<std::string> UnpackBlockList(std::span<const uint8_t> zipBytes, const std::string& memberName);

}  // namespace veltrane::siteblock
