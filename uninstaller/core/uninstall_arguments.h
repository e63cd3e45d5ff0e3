// What one start of the uninstaller does. It runs twice: the program the
// user starts (in the product folder) only asks and hands over to a copy of
// itself outside that folder; the copy does the removal, because a running
// program file cannot delete itself or the folder that holds it.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::uninstall {

enum class UninstallAction {
    ConfirmThenCopy,  // first instance: ask, then start the copy with "/u"
    CopySilently,     // first instance with "/SILENT": start the copy with "/u /s"
    RemoveWithBoxes,  // the copy with "/u": warning box, removal, result box
    RemoveSilently,   // the copy with "/u /s": removal without any box
    Nothing,          // the copy with any other argument
};

// `arguments` is the command line after the program, as it came.
UninstallAction DecideAction(bool isTemporaryCopy, std::wstring_view arguments);

// The arguments the first instance hands to the copy.
inline constexpr wchar_t kCopyArguments[] = L"/u";
inline constexpr wchar_t kSilentCopyArguments[] = L"/u /s";

// The command line without the program: quoted or not, and also when it
// begins with this program's own path unquoted.
std::wstring ArgumentsOf(std::wstring_view commandLine, std::wstring_view programPath);

}  // namespace veltrane::uninstall
