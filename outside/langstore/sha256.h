#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace veltrane::langstore {

// SHA-256 of a byte string; used only for the language tables' access lock.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);

}  // namespace veltrane::langstore
