/*
 * Decides whether an open file holds a RAR archive by passing the engine's byte source, through a
 * small adapter, to the reader's own search. Only whether a start was found is returned, not its
 * offset.
 */
#include "engine/archive/rar_marks.h"

#include "outside/rundak/archive_start.h"

#include <cstring>

namespace veltrane::archive {
namespace {

// The engine's views as the reader's positioned reads; the search reads the
// engine's own buffer in place.
class ViewedFile final : public rundak::ByteSource {
public:
    ViewedFile(engine::ByteSource& file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() const override { return size_; }
    std::span<const uint8_t> View(uint64_t offset, size_t size) override { return file_.View(offset, size); }
    size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
        size_t done = 0;
        // One view may cover less than was asked for, so copying goes on where the last view
        // ended; an empty view ends it with a short count.
        while (done < size) {
            const auto view = file_.View(offset + done, size - done);
            if (view.empty()) break;
            std::memcpy(buffer + done, view.data(), view.size());
            done += view.size();
        }
        return done;
    }

private:
    engine::ByteSource& file_;
    uint64_t size_;
};

}  // namespace

bool CarriesRarArchive(engine::ByteSource& file, uint64_t fileSize) {
    ViewedFile viewed(file, fileSize);
    return rundak::FindArchiveStart(viewed).has_value();
}

}  // namespace veltrane::archive
