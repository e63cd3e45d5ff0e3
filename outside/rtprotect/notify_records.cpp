/*
 * Walks a chain of change records in a byte buffer and copies each into an owned NotifyRecord.
 * Lengths and offsets are checked against the bytes left before they are used; a bad one clears
 * wellFormed and ends the walk, keeping the records already read.
 */
#include "outside/rtprotect/notify_records.h"

namespace veltrane::rtprotect {
namespace {

constexpr size_t kHeaderBytes = 12;

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

NotifyRecords ParseNotifyRecords(std::span<const std::uint8_t> buffer) {
    NotifyRecords result;
    size_t at = 0;
    while (!buffer.empty()) {
        // at never passes the buffer's end, so this subtraction cannot wrap.
        if (buffer.size() - at < kHeaderBytes) {
            result.wellFormed = false;
            break;
        }
        const std::uint32_t next = ReadU32(buffer, at);
        const std::uint32_t action = ReadU32(buffer, at + 4);
        const std::uint32_t nameBytes = ReadU32(buffer, at + 8);
        const size_t nameStart = at + kHeaderBytes;
        // A following record must start behind this one's name: with a 6-byte name, next is 0 or
        // at least 18.
        if (nameBytes % 2 != 0 || nameBytes > buffer.size() - nameStart ||
            (next != 0 && next < kHeaderBytes + nameBytes)) {
            result.wellFormed = false;
            break;
        }
        NotifyRecord record;
        record.action = action;
        record.name.resize(nameBytes / 2);
        for (size_t i = 0; i < record.name.size(); ++i) {
            record.name[i] =
                static_cast<char16_t>(buffer[nameStart + 2 * i] | (buffer[nameStart + 2 * i + 1] << 8));
        }
        result.records.push_back(std::move(record));
        if (next == 0) break;
        // The current record is already stored and stays, even though its link leads outside the
        // buffer.
        if (next > buffer.size() - at) {
            result.wellFormed = false;
            break;
        }
        at += next;
    }
    return result;
}

}  // namespace veltrane::rtprotect
