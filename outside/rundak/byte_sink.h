// Output of an unpacked member.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rundak {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False stops the extraction with a write error.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
};

// Swallows everything: testing a member, or unpacking a skipped member of a
// solid archive so that the members after it can be unpacked.
class DiscardSink final : public ByteSink {
public:
    bool Write(const uint8_t*, size_t) override { return true; }
};

}  // namespace rundak
