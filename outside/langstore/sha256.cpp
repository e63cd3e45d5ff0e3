#include "outside/langstore/sha256.h"

#include "outside/dbaccess/sha256.h"

namespace veltrane::langstore {

// The one SHA-256 of the suite lives with the database layer's password check.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
    db::Sha256 hash;
    hash.Update({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return hash.Finish();
}

}  // namespace veltrane::langstore
