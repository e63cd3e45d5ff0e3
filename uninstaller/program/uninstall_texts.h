// The uninstaller's fixed English texts: it uses no language store, because
// it removes the language tables with everything else.
#pragma once

namespace veltrane::uninstall {

inline constexpr wchar_t kBoxTitle[] = L"Uninstall";
inline constexpr wchar_t kFormCaption[] = L"Veltrane Uninstaller";
inline constexpr wchar_t kConfirmText[] = L"Are you sure you want to uninstall 'Veltrane v2.1'?";
inline constexpr wchar_t kWarningText[] =
    L"It is recommended that you close all other applications before continuing";
inline constexpr wchar_t kResultText[] = L"'Veltrane v2.1' has been uninstalled successfully!";
inline constexpr wchar_t kPartialResultText[] =
    L"'Veltrane v2.1' has been uninstalled. Some files are in use and will be removed when Windows restarts.";

}  // namespace veltrane::uninstall
