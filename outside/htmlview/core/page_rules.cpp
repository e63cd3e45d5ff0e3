/*
 * Decides which link targets and picture sources are acceptable by looking at their text alone,
 * and builds two small HTML pages. SameFolderPage and IsLocalPictureSource refuse a name at the
 * first rule it breaks, and both use NamesDevice for device names. ErrorPage and FolderListPage
 * return markup as a string, with all text from the caller passed through EscapeHtml.
 */
#include "outside/htmlview/core/page_rules.h"

#include "outside/archivenames/member_path.h"
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/utf8.h"

#include <algorithm>

namespace veltrane::htmlview {
namespace {

// Only the letters of text are folded, and only A to Z, so tail must be given in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The system opens a device for such a name in any folder ("NUL.html",
// "com1.htm"): the part is read as UTF-16, where the superscript digits of
// "COM¹" are one unit as the system sees them.
bool NamesDevice(std::string_view part) {
    std::u16string wide;
    for (std::size_t at = 0; at < part.size();) {
        const std::size_t length = CodePointLength(part, at);
        const auto lead = static_cast<unsigned char>(part[at]);
        if (length == 1) {
            wide.push_back(lead);
        } else if (length == 2) {
            // CodePointLength stops at the end of the part, so a length of 2 means the second byte
            // is there. The bytes C2 B9 give (2 << 6) | 0x39 = 0xB9, the superscript one.
            wide.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(part[at + 1]) & 0x3F)));
        } else {
            wide.push_back(u'\uFFFD');  // no device name holds a wider character
        }
        at += length;
    }
    return archive::IsDeviceName(std::u16string_view(wide));
}

}  // namespace

bool IsPageName(std::string_view name) {
    return name.size() > 4 && (EndsWithNoCase(name, ".html") || EndsWithNoCase(name, ".htm"));
}

std::optional<std::string> SameFolderPage(std::string_view href) {
    const std::size_t fragment = href.find('#');
    // Without a '#', fragment is npos and substr takes the whole link. "guide.html#top" gives
    // "guide.html", while "#top" gives an empty name, refused below.
    const std::string_view name = href.substr(0, fragment);
    // The colon rules out schemes and drive letters, the slashes rule out other folders, and the
    // question mark rules out links with a query.
    if (name.empty() || name.find_first_of("/\\:?*\"<>|") != std::string_view::npos) return std::nullopt;
    if (name.front() == '.' || name.front() == ' ' || name.back() == ' ') return std::nullopt;
    if (!IsPageName(name) || NamesDevice(name)) return std::nullopt;
    return std::string(name);
}

bool IsLocalPictureSource(std::string_view source) {
    if (source.empty() || source.find_first_of(":\\?*\"<>|") != std::string_view::npos) return false;
    if (source.front() == '/') return false;
    std::size_t at = 0;
    // The test is <= so that a trailing slash is seen: for "images/" the last round starts at the
    // very end, finds an empty part and refuses the source. "a//b.png" fails on its empty middle
    // part in the same way.
    while (at <= source.size()) {
        std::size_t end = source.find('/', at);
        if (end == std::string_view::npos) end = source.size();
        const std::string_view part = source.substr(at, end - at);
        if (part.empty() || part == "." || part == ".." || NamesDevice(part)) return false;
        at = end + 1;
    }
    return true;
}

// The viewer's own pages leave room above their heading, as the shipped help
// pages do, for a host's button over the page's top corner.
constexpr char kOwnPageBody[] = "<body topmargin=\"40\">";

std::string ErrorPage(std::string_view location, std::string_view reason) {
    std::string page = std::string("<html><head><title>Page not shown</title></head>") + kOwnPageBody;
    page += "<h1>This page cannot be shown</h1>";
    page += "<p><b>" + EscapeHtml(location) + "</b></p>";
    page += "<p>" + EscapeHtml(reason) + "</p>";
    page += "</body></html>";
    return page;
}

std::string FolderListPage(std::string_view folder, std::vector<std::string> pageNames) {
    // The order is by byte value, so "Zoo.html" comes before "apple.html". The list was passed by
    // value, so the caller's own order is untouched.
    std::sort(pageNames.begin(), pageNames.end());
    std::string page = "<html><head><title>" + EscapeHtml(folder) + "</title></head>" + kOwnPageBody;
    page += "<h2>" + EscapeHtml(folder) + "</h2>";
    if (pageNames.empty()) {
        page += "<p><i>This folder holds no pages.</i></p>";
    } else {
        page += "<ul>";
        for (const std::string& name : pageNames)
            page += "<li><a href=\"" + EscapeHtml(name) + "\">" + EscapeHtml(name) + "</a></li>";
        page += "</ul>";
    }
    page += "</body></html>";
    return page;
}

}  // namespace veltrane::htmlview
