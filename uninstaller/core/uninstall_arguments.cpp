/*
 * Turns the command line's argument text into the one action this start performs; the caller says
 * whether it is running as the temporary copy.
 */
#include "uninstaller/core/uninstall_arguments.h"

#include "suite/exec/program_arguments.h"

namespace veltrane::uninstall {
namespace {

std::wstring Trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return std::wstring(text);
}

// ASCII only: the arguments compared here are ASCII, and a locale's rules
// must not make another text equal them.
std::wstring AsciiLower(std::wstring text) {
    for (auto& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

}  // namespace

UninstallAction DecideAction(bool isTemporaryCopy, std::wstring_view arguments) {
    // Folded to lower case, so the literals and constants compared below must be lower case
    // themselves.
    const std::wstring argument = AsciiLower(Trimmed(arguments));
    if (!isTemporaryCopy) return argument == L"/silent" ? UninstallAction::CopySilently : UninstallAction::ConfirmThenCopy;
    // The whole text must match: " /U /S " becomes "/u /s" and removes silently, while two blanks
    // between the switches match neither constant and end in Nothing.
    if (argument == kCopyArguments) return UninstallAction::RemoveWithBoxes;
    if (argument == kSilentCopyArguments) return UninstallAction::RemoveSilently;
    return UninstallAction::Nothing;
}

std::wstring ArgumentsOf(std::wstring_view commandLine, std::wstring_view programPath) {
    return std::wstring(suite::ArgumentsAfterProgram(commandLine, programPath));
}

}  // namespace veltrane::uninstall
