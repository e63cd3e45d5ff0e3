// The change records that the platform's directory watch fills into its
// buffer (FILE_NOTIFY_INFORMATION), read without trusting any length or
// offset in them: a record that would reach past the buffer ends the walk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltrane::rtprotect {

// The platform's file-notify action codes.
enum NotifyAction : std::uint32_t {
    kActionAdded = 1,
    kActionRemoved = 2,
    kActionModified = 3,
    kActionRenamedOldName = 4,
    kActionRenamedNewName = 5,
};

struct NotifyRecord {
    std::uint32_t action = 0;
    // Relative to the watched folder, as UTF-16 code units.
    std::u16string name;
};

struct NotifyRecords {
    std::vector<NotifyRecord> records;
    // False when the walk stopped at a malformed record.
    bool wellFormed = true;
};

// Layout of one record (little-endian): next-entry offset (32-bit, 0 for the
// last), action (32-bit), name length in bytes (32-bit), the name (UTF-16).
NotifyRecords ParseNotifyRecords(std::span<const std::uint8_t> buffer);

}  // namespace veltrane::rtprotect
