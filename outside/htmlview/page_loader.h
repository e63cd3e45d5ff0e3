// Turns a location given to Navigate2 (a path, or a "file:" address) into a
// page to show: the file read and parsed, the list of a folder's pages, or
// the viewer's error page with the reason when neither can be shown.
#pragma once

#include "outside/htmlview/core/html_document.h"

#include <windows.h>

#include <string>

namespace veltrane::htmlview {

struct LoadedPage {
    std::wstring location;  // as asked for
    std::wstring folder;    // where its links and pictures are looked up, ending in "\"
    Document document;      // the page, or the error page
    bool ok = false;
    HRESULT status = S_OK;  // why not, in the browser's terms (INET_E_...)
};

// A "file:" address as a path ("file:///C:/a%20b.html" is C:\a b.html);
// other text is taken as a path as it is.
std::wstring PathOfLocation(const std::wstring& location);

[[nodiscard]] LoadedPage LoadPage(const std::wstring& location);

}  // namespace veltrane::htmlview
