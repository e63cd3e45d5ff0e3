// The viewer's own rules about where a page may lead and the pages it makes
// itself (the error page, the list of a folder's pages). Portable, so the
// rules are tested without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::htmlview {

// The file name a link leads to when it is a page (".html" or ".htm") in the
// same folder as the page that holds it, written as a bare name (a "#part"
// after it is dropped); nothing for every other link (other folders, other
// schemes, parent folders, in-page anchors, names of the system's devices such
// as "NUL.html" or "COM1.htm"), which the viewer does not follow.
std::optional<std::string> SameFolderPage(std::string_view href);

// A picture source the viewer loads: a relative path below the page's folder
// ("a.png" or "images/a.png"), never leaving it and naming no device.
bool IsLocalPictureSource(std::string_view source);

// True for names the folder list shows (".html" and ".htm" files).
bool IsPageName(std::string_view name);

// The page shown when a page cannot be shown: where it was and why.
std::string ErrorPage(std::string_view location, std::string_view reason);

// The page shown for a folder: a link to each of its pages, in name order.
std::string FolderListPage(std::string_view folder, std::vector<std::string> pageNames);

}  // namespace veltrane::htmlview
