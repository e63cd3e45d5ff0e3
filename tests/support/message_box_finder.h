#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace veltrane::testing {

struct FoundMessageBox {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;
};

// Waits for a message box (dialog class "#32770") of the given process and
// reads its title and text; nothing when none appears in time.
std::optional<FoundMessageBox> WaitForMessageBox(DWORD processId, DWORD timeoutMs);

// Presses the box's default button, as a user would.
void CloseMessageBox(const FoundMessageBox& box);

}  // namespace veltrane::testing
