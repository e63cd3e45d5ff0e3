// A small ZIP writer for tests: builds archives in memory, including the
// broken and hostile ones a reader must survive (wrong CRCs, lying sizes,
// members sharing data, ZIP64 fields, encrypted flags).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

struct ZipMemberSpec {
    std::string name;
    std::string data;
    bool deflate = false;
    uint16_t flags = 0;                       // e.g. 1 = encrypted, 0x0800 = UTF-8 name
    std::optional<uint16_t> method;           // instead of stored or deflated
    std::optional<uint32_t> crc;              // instead of the true CRC
    std::optional<uint64_t> declaredSize;     // instead of the true unpacked size
    bool zip64 = false;                       // sizes and offset in the ZIP64 extra field
};

class ZipWriter {
public:
    ZipWriter& Add(ZipMemberSpec member);
    ZipWriter& AddStored(std::string name, std::string data);
    ZipWriter& AddDeflated(std::string name, std::string data);
    // A second directory entry for the bytes of member `target`.
    ZipWriter& AddAlias(std::string name, size_t target);
    ZipWriter& Zip64EndRecords();
    ZipWriter& Prefix(std::string bytes);
    ZipWriter& Comment(std::string text);

    std::string Build() const;

private:
    struct Entry {
        ZipMemberSpec member;
        std::optional<size_t> aliasOf;
    };
    std::vector<Entry> entries_;
    bool zip64End_ = false;
    std::string prefix_, comment_;
};

std::string RawDeflate(const std::string& data);
uint32_t Crc32Of(const std::string& data);

}  // namespace veltrane::testing
