// Where the unpacked bytes of one member go.
#pragma once

#include <cstdint>
#include <span>

namespace veltrane::zelvor {

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // False stops the member: the bytes could not be kept.
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
};

// Keeps nothing: for testing members (the CRC is still checked).
class DiscardSink final : public OutputSink {
public:
    bool Write(std::span<const uint8_t>) override { return true; }
};

}  // namespace veltrane::zelvor
