/*
 * Turns a location into a page ready for layout: the address becomes a path, the path is read as a
 * file or listed as a folder, and the text is parsed into a document. Failures take the same
 * route, since they too return a page, with ok false, a status and an error document to show. The
 * location and folder are filled in before the first check, so failed pages carry them too.
 */
#include "outside/htmlview/page_loader.h"

#include "libs/win32/scoped_handles.h"
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/page_rules.h"
#include "outside/langstore/utf8_text.h"

#include <urlmon.h>

#include <optional>
#include <vector>

namespace veltrane::htmlview {
namespace {

using langstore::Utf8ToWide;
using langstore::WideToUtf8;

// Gives -1 for anything but a hex digit, which PathOfLocation uses to recognize an escape.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// An empty error means success; empty bytes do not mean failure, as the file itself may be empty.
struct FileBytes {
    std::string bytes;
    std::string error;
};

// The whole file, or why not; a file over the reader's limit is not read.
FileBytes ReadWholeFile(const std::wstring& path, std::size_t limit) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {{}, "The file cannot be opened (error " + std::to_string(GetLastError()) + ")."};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return {{}, "The size of the file cannot be read."};
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<unsigned long long>(size.QuadPart) > limit)
        return {{}, "The page is larger than the viewer reads."};
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read. A read that returns fewer bytes than the size counts as a
    // failure, so a partial page is not shown.
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return {{}, "The file cannot be read."};
    return {std::move(bytes), {}};
}

LoadedPage Failed(LoadedPage page, HRESULT status, const std::string& reason) {
    page.ok = false;
    page.status = status;
    ParseResult shown = ParseHtml(ErrorPage(WideToUtf8(page.location), reason));
    page.document = std::move(shown.document);
    return page;
}

LoadedPage ListFolder(LoadedPage page, std::wstring folder) {
    if (!folder.ends_with(L'\\') && !folder.ends_with(L'/')) folder += L'\\';
    page.folder = folder;
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    win32::ScopedFind find((folder + L"*").c_str(), entry);
    if (!find.valid()) return Failed(std::move(page), INET_E_DATA_NOT_AVAILABLE, "The folder cannot be listed.");
    // The search already holds its first entry when it opens, so the body runs before Next.
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = WideToUtf8(entry.cFileName);
        if (IsPageName(name)) names.push_back(std::move(name));
    } while (find.Next(entry));
    ParseResult listed = ParseHtml(FolderListPage(WideToUtf8(folder), std::move(names)));
    if (!listed.ok) return Failed(std::move(page), INET_E_DATA_NOT_AVAILABLE, listed.error);
    page.document = std::move(listed.document);
    page.ok = true;
    return page;
}

}  // namespace

std::wstring PathOfLocation(const std::wstring& location) {
    std::wstring rest;
    if (location.size() >= 5 && _wcsnicmp(location.c_str(), L"file:", 5) == 0) {
        rest = location.substr(5);
        while (rest.starts_with(L"/")) rest.erase(0, 1);
    } else {
        return location;
    }
    // Percent escapes are bytes of UTF-8 text.
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A percent sign without two hex digits after it is kept as an ordinary character.
        if (rest[i] == L'%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            bytes += WideToUtf8(std::wstring(1, rest[i] == L'/' ? L'\\' : rest[i]));
        }
    }
    // Converted as a whole because one character may span several escapes: %C3%A9 is a single
    // letter. Bytes that are not valid UTF-8 give an empty path, which LoadPage reports as no page
    // named.
    return Utf8ToWide(bytes).value_or(std::wstring());
}

LoadedPage LoadPage(const std::wstring& location) {
    LoadedPage page;
    page.location = location;
    const std::wstring path = PathOfLocation(location);
    page.folder = FolderOf(path);
    if (path.empty()) return Failed(std::move(page), INET_E_RESOURCE_NOT_FOUND, "No page was named.");
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Failed(std::move(page), INET_E_RESOURCE_NOT_FOUND, "The page does not exist.");
    // Tested before the file is opened, because a folder is answered with a generated list of its
    // pages.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ListFolder(std::move(page), path);
    const ParseLimits limits;
    FileBytes file = ReadWholeFile(path, limits.maxBytes);
    if (!file.error.empty()) return Failed(std::move(page), INET_E_DATA_NOT_AVAILABLE, file.error);
    std::string_view text = file.bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark some editors write
    ParseResult parsed = ParseHtml(text, limits);
    if (!parsed.ok) return Failed(std::move(page), INET_E_DATA_NOT_AVAILABLE, "The page is damaged: " + parsed.error);
    page.document = std::move(parsed.document);
    page.ok = true;
    return page;
}

}  // namespace veltrane::htmlview
