#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::langstore {

// Strict UTF-8 to the platform's wide text (UTF-16 on Windows, UTF-32
// elsewhere). Overlong forms, surrogates and truncated sequences are refused,
// so a damaged table is noticed instead of shown as garbage.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);

// Wide text to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace veltrane::langstore
