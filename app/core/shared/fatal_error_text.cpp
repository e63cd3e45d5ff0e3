/*
 * Maps a start-up failure code to a fixed English reason, which FatalErrorText puts under the
 * numbered first line.
 */
#include "app/core/shared/fatal_error_text.h"

namespace veltrane::app {

std::wstring FatalErrorReason(int32_t code) {
    switch (code) {
        case kFatalNone: return {};
        case kFatalUnexpected: return L"Unexpected error!";
        case kFatalConfiguration: return L"Error loading configurations and settings!";
        case kFatalLanguages: return L"Error loading languages!";
        case kFatalLanguageListEmpty: return L"Language list is empty!";
        case kFatalLanguageActivation: return L"Language table activation failed!";
        case kFatalConfigurationDatabase: return L"Configuration database reading error!";
        default: return L"Unknown error!";
    }
}

std::wstring FatalErrorText(int32_t code) {
    // The code is appended as digits, not added: 4 gives "Err. Number: 1504", then a line break
    // and "Language list is empty!". Code 0 leaves the second line empty.
    return L"Err. Number: 150" + std::to_wstring(code) + L"\r\n" + FatalErrorReason(code);
}

}  // namespace veltrane::app
