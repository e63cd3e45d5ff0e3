// Any bytes must parse without reading outside them, whatever count of
// sections the file header gives; every section the walk accepts must
// satisfy the bounds it promises and lie wholly inside the data, so that
// feeding it never falls short, and all of them together stay within the
// hash budget and the count of sections hashed.
#include "engine/detection/pe_sections.h"
#include "engine/detection/section_feed.h"

#include <cstdlib>

namespace {

class CountingSink final : public veltrane::engine::DigestSink {
public:
    bool Update(std::span<const uint8_t> bytes) override {
        uint8_t folded = 0;
        for (uint8_t b : bytes) folded ^= b;  // touches every byte for the sanitizer
        fold = folded;
        total += bytes.size();
        return true;
    }
    uint64_t total = 0;
    volatile uint8_t fold = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::engine;
    MemoryByteSource source({data, size});
    PeSectionWalker walker(source);
    if (!walker.IsPortableExecutable(size)) return 0;
    const uint32_t count = walker.GetSectionCount();
    // Only entries the input holds whole are walked.
    if (count > 0xFFFF || uint64_t{count} * kSectionHeaderSize > size) abort();
    uint64_t accepted = 0;
    uint32_t hashed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!walker.ReadExecutableSection()) continue;
        if (walker.SectionDataSize() < 1 || walker.SectionDataSize() >= size || walker.SectionDataPos() < 1 ||
            walker.SectionDataPos() >= size)
            abort();
        if (walker.SectionDataPos() + walker.SectionDataSize() > size) abort();
        accepted += walker.SectionDataSize();
        if (accepted > kSectionHashBudgetFactor * size || ++hashed > kMaxHashedSections) abort();
        CountingSink sink;
        if (!FeedSection(source, walker.SectionDataPos(), walker.SectionDataSize(), sink)) abort();
        if (sink.total != walker.SectionDataSize()) abort();
    }
    // Memory never comes short of the size it was given.
    if (walker.ReadCameShort()) abort();
    return 0;
}
