/*
 * Walks a whole archive held in memory and records what the reader said at each step. ListArchive
 * opens the bytes, then alternates Next and Extract until Next returns something other than Ok;
 * that last status is kept in end, so a clean finish and damage can be told apart by the caller.
 */
#include "tests/rundak/archive_listing.h"

#include <fstream>
#include <iterator>

#include "outside/rundak/member_name.h"

namespace rundak::testing {

Listing ListArchive(const std::vector<uint8_t>& bytes, bool extract) {
    Listing listing;
    MemorySource source(bytes);
    ArchiveReader reader(source);
    listing.open = reader.Open();
    if (listing.open != Status::Ok) return listing;
    MemberEntry entry;
    for (;;) {
        listing.end = reader.Next(entry);
        if (listing.end != Status::Ok) break;
        ListedMember member;
        member.name = ToUtf8(entry.name);
        member.entry = entry;
        if (extract) {
            StringSink sink;
            member.extract = reader.Extract(sink);
            member.data = sink.text;
        }
        listing.members.push_back(member);
    }
    return listing;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace rundak::testing
