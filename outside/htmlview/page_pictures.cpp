#include "outside/htmlview/page_pictures.h"

#include "outside/htmlview/core/page_rules.h"
#include "outside/langstore/utf8_text.h"
#include "outside/paintcanvas/picture_size.h"
#include "outside/paintcanvas/png_decoder.h"

#include <cstring>
#include <vector>

namespace veltrane::htmlview {
namespace {

constexpr DWORD kLargestPictureFile = 16u << 20;

std::optional<std::vector<BYTE>> ReadPictureFile(const std::wstring& path) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestPictureFile)
        return std::nullopt;
    std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return std::nullopt;
    return bytes;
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
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
    GdiFlush();
    return PageBitmap{std::move(bitmap), picture.width, picture.height};
}

}  // namespace

const PageBitmap* PagePictures::Find(const std::string& source) {
    auto known = decoded_.find(source);
    if (known == decoded_.end()) {
        std::optional<PageBitmap> bitmap;
        if (IsLocalPictureSource(source)) {
            std::wstring path = folder_ + langstore::Utf8ToWide(source).value_or(std::wstring());
            for (wchar_t& c : path)
                if (c == L'/') c = L'\\';
            if (auto bytes = ReadPictureFile(path)) {
                // Only a picture whose size is known beforehand, and that fits in
                // what the page has left, is decoded; the rest keep their frame.
                const auto declared = paint::DeclaredPictureSize(*bytes);
                if (declared && budget_.Take(declared->width, declared->height))
                    if (auto picture = paint::DecodePicture(*bytes)) bitmap = ToBitmap(*picture);
            }
        }
        known = decoded_.emplace(source, std::move(bitmap)).first;
    }
    return known->second ? &*known->second : nullptr;
}

}  // namespace veltrane::htmlview
