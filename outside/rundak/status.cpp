#include "outside/rundak/status.h"

namespace rundak {

const char* StatusName(Status status) {
    switch (status) {
    case Status::Ok: return "ok";
    case Status::EndOfArchive: return "end of archive";
    case Status::NotArchive: return "not an archive";
    case Status::BadArchive: return "damaged archive";
    case Status::BadData: return "damaged data";
    case Status::Unsupported: return "unsupported";
    case Status::Encrypted: return "encrypted";
    case Status::SplitMember: return "split member";
    case Status::ReadError: return "read error";
    case Status::WriteError: return "write error";
    }
    return "?";
}

}  // namespace rundak
