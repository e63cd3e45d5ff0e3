/*
 * Rebuilds a member name component by component. SafeRelativePath splits at either slash and
 * replaces characters as it collects them; its finish step trims, prefixes and stores each
 * component before the parts are joined with backslashes. A component of exactly ".." rejects the
 * whole name.
 */
#include "outside/rundak/member_path.h"

#include <vector>

namespace rundak {
namespace {

// Only ASCII letters are upper-cased for the comparison, and spaces before the dot are dropped, so
// "con .txt" matches too.
bool IsReservedDeviceName(const std::u16string& component) {
    // The part before the first dot counts: "con.txt" still opens the console.
    std::u16string stem = component.substr(0, component.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    std::u16string upper;
    for (char16_t c : stem) upper.push_back(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    static const char16_t* const kNames[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
    for (const char16_t* name : kNames)
        if (upper == name) return true;
    if (upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0) &&
        upper[3] >= u'0' && upper[3] <= u'9')
        return true;
    return false;
}

}  // namespace

std::optional<std::u16string> SafeRelativePath(const std::u16string& memberName) {
    std::vector<std::u16string> parts;
    std::u16string current;
    auto finish = [&]() -> bool {
        // Windows drops trailing dots and spaces, which would turn "..." into "..".
        while (!current.empty() && (current.back() == u'.' || current.back() == u' ')) current.pop_back();
        // Empty components vanish, which also removes a leading root: "/a//./b" becomes "a\b".
        if (current.empty()) {
            return true;
        }
        if (IsReservedDeviceName(current)) current.insert(current.begin(), u'_');
        parts.push_back(current);
        current.clear();
        return true;
    };
    for (size_t i = 0; i < memberName.size(); ++i) {
        const char16_t c = memberName[i];
        if (c == u'/' || c == u'\\') {
            // Must be tested before finish, which would trim ".." to nothing and merely skip it.
            if (current == u"..") return std::nullopt;
            finish();
            continue;
        }
        if (c == 0) break;
        const bool special = c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
                             c == u'?' || c == u'*';
        current.push_back(special ? u'_' : c);
    }
    // The last component has no separator after it, so it is handled here.
    if (current == u"..") return std::nullopt;
    finish();
    if (parts.empty()) return std::nullopt;
    std::u16string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) path.push_back(u'\\');
        path += parts[i];
    }
    return path;
}

}  // namespace rundak
