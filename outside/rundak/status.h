// Outcome of reading or unpacking; the library interface maps these to its
// numeric error codes.
#pragma once

namespace rundak {

enum class Status {
    Ok,
    EndOfArchive,
    NotArchive,       // no RAR signature
    BadArchive,       // structure damaged (header CRC, sizes beyond the file)
    BadData,          // member data damaged (data CRC, broken compressed stream)
    Unsupported,      // method or feature this library does not unpack
    Encrypted,        // needs a password; never unpacked here
    SplitMember,      // continues in another volume
    ReadError,
    WriteError,
};

const char* StatusName(Status status);

}  // namespace rundak
