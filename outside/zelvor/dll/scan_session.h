// One call of Zelvor_ScanMembers: every file member of an archive handed to
// the caller under its sanitised name, its bytes in memory when they fit,
// else in a file of the work folder, which is deleted again at once. Members
// are bounded by the bytes they produce, not by their number.
#pragma once

#include "outside/zelvor/core/member_extractor.h"
#include "outside/zelvor/core/zip_directory.h"
#include "outside/zelvor/zelvor_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::zelvor {

class ScanSession {
public:
    ScanSession(const ZelvorScanOptions& options, ZelvorScanReport& report) : options_(options), report_(report) {}
    int Run();

private:
    // False when the scan must end (the caller asked to stop).
    bool ScanOne(MemberExtractor& extractor, const ZipEntry& entry, uint32_t index);
    void Count(MemberStatus status, uint64_t bound);

    const ZelvorScanOptions& options_;
    ZelvorScanReport& report_;
    std::vector<uint8_t> memory_;  // reused from member to member
    uint64_t totalProduced_ = 0;
};

}  // namespace veltrane::zelvor
