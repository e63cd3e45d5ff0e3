/*
 * Answers picture lookups for one page, loading on the first request and remembering failures as
 * well as bitmaps. Find tries the source text first, then the file's folded full path, so a
 * repeated spelling skips the path work and a new spelling of a known file skips the load. Loading
 * draws on the page's byte and pixel allowances, so the order of requests can decide which
 * pictures still fit.
 */
#include "outside/htmlview/page_pictures.h"

#include "outside/htmlview/core/page_rules.h"
#include "outside/langstore/utf8_text.h"
#include "outside/paintcanvas/picture_size.h"
#include "outside/paintcanvas/png_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace veltrane::htmlview {
namespace {

// The file's full path folded to upper case by the invariant rule the file
// system compares names with, so every spelling of one file ("a.png",
// "A.Png") gives one key.
std::wstring FileKey(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small, the call returns the size needed, including the terminator; on
    // success it returns the length without it. A result at or above the buffer size therefore
    // means a second try with that size.
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full = length > 0 && length < full.size() ? full.substr(0, length) : path;
    std::wstring folded(full.size(), L'\0');
    const int stored = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(), static_cast<int>(full.size()),
                                     folded.data(), static_cast<int>(folded.size()), nullptr, nullptr, 0);
    // If folding fails, the unfolded path still serves as a key, but spellings that differ in case
    // then no longer meet.
    return stored == static_cast<int>(folded.size()) ? folded : full;
}

std::optional<PageBitmap> ToBitmap(const paint::Picture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first, as decoded
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win32::ScopedGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return std::nullopt;
    // Rows of 32-bit pixels need no padding in a DIB, so all rows can be copied as one block.
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
    GdiFlush();
    return PageBitmap{std::move(bitmap), picture.width, picture.height};
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPictureFile(const std::wstring& path, uint64_t limit) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // An empty file is refused like an oversized one. MAXDWORD caps the limit because ReadFile
    // takes a 32-bit count.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        static_cast<uint64_t>(size.QuadPart) > std::min<uint64_t>(limit, MAXDWORD))
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as failure, so a file that shrank after its size was taken never yields
    // a zero-filled tail.
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

const PageBitmap* PagePictures::Find(const std::string& source) {
    const auto known = sources_.find(source);
    // A stored null is an answer too: a source that failed once is not tried again.
    if (known != sources_.end()) return known->second;
    const PageBitmap* found = nullptr;
    if (IsLocalPictureSource(source)) {
        std::wstring path = folder_ + langstore::Utf8ToWide(source).value_or(std::wstring());
        for (wchar_t& c : path)
            if (c == L'/') c = L'\\';
        const std::wstring key = FileKey(path);
        auto file = files_.find(key);
        if (file == files_.end()) file = files_.emplace(key, Load(path)).first;
        // The pointer aims into the map's node, which stays in place when other files are added.
        // Entries are never erased here, so it holds as long as the map does.
        if (file->second) found = &*file->second;
    }
    sources_.emplace(source, found);
    return found;
}

std::optional<PageBitmap> PagePictures::Load(const std::wstring& path) {
    auto bytes = bytes_.Read(path);
    if (!bytes) return std::nullopt;
    // Only a picture whose size is known beforehand, and that fits in what
    // the page has left, is decoded; the rest keep their frame.
    const auto declared = paint::DeclaredPictureSize(*bytes);
    // The pixels are taken before decoding and are not given back if decoding then fails.
    if (!declared || !pixels_.Take(declared->width, declared->height)) return std::nullopt;
    auto picture = paint::DecodePicture(*bytes);
    return picture ? ToBitmap(*picture) : std::nullopt;
}

}  // namespace veltrane::htmlview
