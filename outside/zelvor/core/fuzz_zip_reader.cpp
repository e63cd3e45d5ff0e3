// Any bytes read as an archive: the directory reader and the member
// extractor must stay inside the buffer, stop at the caps, and never hand
// out more than the cap; member names must reduce to paths that stay inside
// the target folder.
#include "engine/archive/member_path.h"
#include "outside/zelvor/core/member_extractor.h"
#include "outside/zelvor/core/zip_directory.h"

#include <cstdlib>

namespace {

class CountingSink final : public veltrane::zelvor::OutputSink {
public:
    bool Write(std::span<const uint8_t> bytes) override {
        total += bytes.size();
        return true;
    }
    uint64_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::zelvor;
    constexpr uint64_t kCap = 1 << 20;
    const MemorySource source({data, size});
    const auto directory = ReadZipDirectory(source, 64);
    if (directory.entries.size() > 64) abort();
    MemberExtractor extractor(source, directory);
    for (const auto& entry : directory.entries) {
        for (bool keepFolders : {false, true}) {
            if (auto path = veltrane::archive::SafeMemberPath(entry.rawName, keepFolders)) {
                if (path->empty() || path->find(':') != std::string::npos || path->front() == '\\') abort();
                if (path->find("..\\") == 0 || path->find("\\..\\") != std::string::npos) abort();
            }
        }
        CountingSink sink;
        const auto status = extractor.Extract(entry, sink, kCap);
        if (sink.total > kCap || sink.total != extractor.written()) abort();
        if (status == MemberStatus::Ok && sink.total != entry.uncompressedSize) abort();
    }
    return 0;
}
