/*
 * Reduces a process command line to one job and its checked value. ArgumentsOf cuts off the
 * program name, then ClassifyCommandLine tries the two switches before it takes the text as a
 * path. The result starts as Invalid and gets its kind only once its value has passed, so each
 * early return refuses the command.
 */
#include "engine/policy/command_line.h"

#include "suite/text/numeric_text.h"

#include <cwctype>
#include <limits>

namespace veltrane::engine {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

}  // namespace

std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::wstring_view ArgumentsOf(std::wstring_view commandLine) {
    size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const size_t close = commandLine.find(L'"', 1);
        // An unclosed quote makes the whole line the program name and leaves no arguments.
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    }
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
    return commandLine.substr(i);
}

ParsedCommand ClassifyCommandLine(std::wstring_view arguments) {
    ParsedCommand parsed;
    const std::wstring_view trimmed = TrimBlanks(arguments);
    const std::wstring lower = Lower(trimmed);
    if (lower.size() <= 2) return parsed;

    constexpr std::wstring_view kEmbedding = L"-embedding";
    if (lower.compare(0, kEmbedding.size(), kEmbedding) == 0) {
        // The switch has 10 characters and at least two must follow: "-embedding 99" has 13, and
        // code 99 is 'c', so the drive letter is C.
        if (lower.size() < 12) return parsed;
        const int64_t code = suite::LeadingNumber(TrimBlanks(std::wstring_view(lower).substr(kEmbedding.size())));
        if (code < 'a' || code > 'z') return parsed;
        parsed.kind = CommandKind::RealTime;
        parsed.driveLetter = static_cast<wchar_t>(std::towupper(static_cast<wchar_t>(code)));
        return parsed;
    }
    if (lower.compare(0, 2, L"-r") == 0) {
        const int64_t handle = suite::LeadingNumber(std::wstring_view(lower).substr(2));
        // The range is checked in 64 bits, before the cast could cut a larger number down to
        // another handle.
        if (handle == 0 || handle < std::numeric_limits<int32_t>::min() ||
            handle > std::numeric_limits<int32_t>::max())
            return parsed;
        parsed.kind = CommandKind::OnDemand;
        parsed.windowHandle = static_cast<int32_t>(handle);
        return parsed;
    }
    if (trimmed.size() < 4) return parsed;
    std::wstring path;
    for (wchar_t c : trimmed)
        if (c != L'"') path += c;
    // Trimmed again, since removing the quotes can bare blanks that stood inside them.
    path = std::wstring(TrimBlanks(path));
    if (path.empty()) return parsed;
    parsed.kind = CommandKind::Path;
    parsed.path = std::move(path);
    return parsed;
}

}  // namespace veltrane::engine
