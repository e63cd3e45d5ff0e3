// Reads a RAR archive (formats 1.5-4.x and 5.0) member by member and unpacks
// members to a sink. Service headers (comments, streams, access lists) are
// passed over. Members must be unpacked in archive order for solid archives;
// a member passed over in a solid archive is unpacked into nothing so that
// the members after it can still be unpacked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "outside/rundak/byte_sink.h"
#include "outside/rundak/byte_source.h"
#include "outside/rundak/member_entry.h"
#include "outside/rundak/status.h"

namespace rundak {

class Rar3Unpacker;
class Rar5Unpacker;

class ArchiveReader {
public:
    explicit ArchiveReader(ByteSource& source);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Finds the signature (also behind a prefix: archive_start.h) and reads
    // the main header.
    Status Open();
    // The next member; Status::EndOfArchive after the last.
    Status Next(MemberEntry& entry);
    // Unpacks the member that Next returned last; checks size and CRC.
    Status Extract(ByteSink& sink);
    // What Extract would refuse before reading any data (encrypted, split,
    // unsupported method); Ok when it will try.
    Status CheckExtractable() const;

    ArchiveFormat format() const { return format_; }
    bool solid() const { return solid_; }
    bool multiVolume() const { return volume_; }

private:
    Status NextRar4(MemberEntry& entry);
    Status NextRar5(MemberEntry& entry);
    Status ReadMainRar4();
    Status ReadMainRar5();
    Status Unpack(const MemberEntry& entry, ByteSink& sink);
    Status CopyStored(const MemberEntry& entry, ByteSink& sink);

    ByteSource& source_;
    ArchiveFormat format_ = ArchiveFormat::Rar4;
    bool opened_ = false;
    bool solid_ = false;
    bool volume_ = false;
    uint64_t position_ = 0;  // next header
    std::optional<MemberEntry> current_;
    bool currentDone_ = false;
    bool solidBroken_ = false;  // a solid member failed: the ones after it cannot be unpacked
    std::unique_ptr<Rar3Unpacker> rar3_;
    std::unique_ptr<Rar5Unpacker> rar5_;
};

}  // namespace rundak
