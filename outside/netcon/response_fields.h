// The layout of the update server's answers: "name=value" fields separated
// by ";" or line breaks, e.g. "resp=1; app=2; db=7; tag-x=...; tag-y=...;".
// Names are compared exactly after blanks around them are dropped; a value
// runs from the "=" to the next separator and is returned as it stands.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::net {

// The value of the first field with that name; empty when there is none.
std::string GetResponseField(std::string_view name, std::string_view answer);

}  // namespace veltrane::net
