#pragma once

namespace veltrane::langstore {

// The password every program of the suite hands to LangStore::SetPassword.
inline constexpr wchar_t kLanguageStorePassword[] = L"KWDtong";

}  // namespace veltrane::langstore
