// Any bytes read as an archive: the directory reader and the member
// extractor must stay inside the buffer, stop at the caps, and never hand
// out more than the cap; member names must reduce to paths that stay inside
// the target folder, and the names members are shown under must not climb.
// No bytes read as an empty archive unless they are one.
#include "outside/archivenames/member_path.h"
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
    // An archive without members is an end record alone at the start of the
    // file: stray end records never pass for an empty archive.
    if (directory.status == DirectoryStatus::Ok && directory.entries.empty() && directory.prefixLength != 0) abort();
    MemberExtractor extractor(source, directory);
    for (const auto& entry : directory.entries) {
        for (bool keepFolders : {false, true}) {
            if (auto path = veltrane::archive::SafeMemberPath(entry.rawName, keepFolders)) {
                if (path->empty() || path->find(':') != std::string::npos || path->front() == '\\') abort();
                if (path->find("..\\") == 0 || path->find("\\..\\") != std::string::npos) abort();
            }
        }
        // The name members are shown and filed under never climbs or names a drive.
        const std::string shown = veltrane::archive::SanitisedMemberPath(std::string_view(entry.rawName));
        if (shown.find(':') != std::string::npos || (!shown.empty() && shown.front() == '\\')) abort();
        if (shown == ".." || shown.find("..\\") == 0 || shown.find("\\..\\") != std::string::npos) abort();
        if (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\\..") == 0) abort();
        CountingSink sink;
        const auto status = extractor.Extract(entry, sink, kCap);
        if (sink.total > kCap || sink.total != extractor.written()) abort();
        if (status == MemberStatus::Ok && sink.total != entry.uncompressedSize) abort();
    }
    return 0;
}
