// MD5 as lowercase hex, for comparing unpacked members with published digests.
#pragma once

#include <string>

namespace rundak::testing {

std::string Md5Hex(const std::string& data);

}  // namespace rundak::testing
