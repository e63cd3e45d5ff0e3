/*
 * Builds a PE image in memory from a layout, and repeatable filler bytes for its sections. Headers
 * and the section table come first; then each section's data goes to its own pointer or to the
 * next multiple of 0x200 after the section before it, the buffer growing as needed. The recorded
 * section count and raw sizes can be overridden without changing the data written, so a table can
 * disagree with the file.
 */
#include "tests/detection/pe_image_builder.h"

#include <algorithm>
#include <cstring>

namespace veltrane::testing {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> BuildPeImage(const PeImageLayout& layout) {
    std::vector<uint8_t> image(64, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 60, layout.peHeaderPos);
    const uint16_t optionalSize = layout.pe32Plus ? 240 : 224;
    const size_t coff = layout.peHeaderPos + 4;
    Put32(image, layout.peHeaderPos, 0x00004550);
    Put16(image, coff, layout.pe32Plus ? 0x8664 : 0x014C);
    Put16(image, coff + 2, layout.sectionCount.value_or(static_cast<uint16_t>(layout.sections.size())));
    Put16(image, coff + 16, optionalSize);
    Put16(image, coff + 18, 0x0102);
    Put16(image, coff + 20, layout.pe32Plus ? 0x020B : 0x010B);  // optional header magic
    const size_t table = coff + 20 + optionalSize;
    image.resize(std::max(image.size(), table + 40 * layout.sections.size()), 0);

    // Rounds up: a PE32 image with its header at 0x80 and two sections has a table ending at 456,
    // so data starts at 512.
    uint32_t nextData = static_cast<uint32_t>((table + 40 * layout.sections.size() + 0x1FF) / 0x200 * 0x200);
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        const auto& section = layout.sections[i];
        const size_t header = table + 40 * i;
        // A name of 8 bytes or more fills the field with no terminating zero.
        std::memcpy(&image[header], section.name.data(), std::min<size_t>(section.name.size(), 8));
        const uint32_t pointer = section.rawPointer.value_or(nextData);
        Put32(image, header + 8, static_cast<uint32_t>(section.data.size()));  // VirtualSize
        Put32(image, header + 12, 0x1000 * static_cast<uint32_t>(i + 1));     // VirtualAddress
        Put32(image, header + 16, section.rawSize.value_or(static_cast<uint32_t>(section.data.size())));
        Put32(image, header + 20, pointer);
        Put32(image, header + 36, section.characteristics);
        if (image.size() < pointer + section.data.size()) image.resize(pointer + section.data.size(), 0);
        // Sections with set pointers may overlap, and the later one overwrites the earlier.
        std::copy(section.data.begin(), section.data.end(), image.begin() + pointer);
        nextData = static_cast<uint32_t>((pointer + section.data.size() + 0x1FF) / 0x200 * 0x200);
    }
    return image;
}

std::vector<uint8_t> SampleBytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of state repeat soon, the lowest alternating at each step, so a higher byte
        // is taken.
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

}  // namespace veltrane::testing
