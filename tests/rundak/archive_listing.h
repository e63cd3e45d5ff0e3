// Reads a whole archive with the core reader: every member with its outcome.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/rundak/archive_reader.h"
#include "outside/rundak/byte_sink.h"

namespace rundak::testing {

class StringSink final : public ByteSink {
public:
    bool Write(const uint8_t* data, size_t size) override {
        text.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    std::string text;
};

struct ListedMember {
    std::string name;  // UTF-8
    MemberEntry entry;
    Status extract = Status::Ok;
    std::string data;
};

struct Listing {
    Status open = Status::Ok;
    Status end = Status::Ok;  // what ended the walk
    std::vector<ListedMember> members;
};

Listing ListArchive(const std::vector<uint8_t>& bytes, bool extract = true);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace rundak::testing
