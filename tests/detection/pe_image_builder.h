// Hand-built PE files for the tests: a DOS header, the PE headers of a PE32
// or PE32+ image and a section table, with the fields the tests vary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

inline constexpr uint32_t kCodeSection = 0x60000020;  // code, execute, read
inline constexpr uint32_t kDataSection = 0xC0000040;  // initialized data, read, write

struct PeSectionLayout {
    std::string name;
    uint32_t characteristics = kCodeSection;
    std::vector<uint8_t> data;
    // Where the raw data goes; by default after the previous section, at a multiple of 0x200.
    std::optional<uint32_t> rawPointer;
    // Recorded SizeOfRawData; by default the data's size.
    std::optional<uint32_t> rawSize;
};

inline PeSectionLayout Section(std::string name, uint32_t characteristics, std::vector<uint8_t> data,
                             std::optional<uint32_t> rawPointer = {}, std::optional<uint32_t> rawSize = {}) {
    return {std::move(name), characteristics, std::move(data), rawPointer, rawSize};
}

struct PeImageLayout {
    bool pe32Plus = false;
    uint32_t peHeaderPos = 0x80;
    std::optional<uint16_t> sectionCount;  // recorded NumberOfSections; by default the table's size
    std::vector<PeSectionLayout> sections;
};

std::vector<uint8_t> BuildPeImage(const PeImageLayout& layout);

// Bytes 0..n-1 of a simple repeating sequence, so slices differ from each other.
std::vector<uint8_t> SampleBytes(size_t count, uint8_t seed);

}  // namespace veltrane::testing
