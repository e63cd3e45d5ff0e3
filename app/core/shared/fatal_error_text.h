// The text of the one message box that ends a failed start-up: the prefix
// "Err. Number: 150" directly followed by the code, a line break and the
// reason. Only these boxes have fixed texts: the language store may be what
// failed.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::app {

enum FatalErrorCode : int32_t {
    kFatalNone = 0,
    kFatalUnexpected = 1,
    kFatalConfiguration = 2,
    kFatalLanguages = 3,
    kFatalLanguageListEmpty = 4,
    kFatalLanguageActivation = 5,
    kFatalConfigurationDatabase = 6,
};

inline constexpr wchar_t kFatalErrorTitle[] = L"Veltrane";

std::wstring FatalErrorReason(int32_t code);
std::wstring FatalErrorText(int32_t code);

}  // namespace veltrane::app
