// The pictures of one page, decoded once (PNG and JPEG through the drawing
// canvas's WIC decoder) and kept as bitmaps ready to blend. Each file is read
// once, whatever the case of the letters the page names it with. A source
// that leaves the page's folder, a file that does not decode, a picture larger
// than the decoder takes, and the pictures beyond what one page may read or
// hold have no picture (the page shows an empty frame in their place).
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/htmlview/core/picture_bytes.h"
#include "outside/paintcanvas/picture_size.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::htmlview {

struct PageBitmap {
    win32::ScopedGdiObject bitmap;  // 32-bit premultiplied DIB section
    int width = 0;
    int height = 0;
};

// The file's bytes from the disk, as PictureFileReader describes.
std::optional<std::vector<uint8_t>> ReadPictureFile(const std::wstring& path, uint64_t limit);

class PagePictures {
public:
    explicit PagePictures(std::wstring folder, PictureFileReader read = ReadPictureFile)
        : folder_(std::move(folder)), bytes_(std::move(read)) {}

    // The picture of a source as the page writes it; null when there is none.
    const PageBitmap* Find(const std::string& source);

private:
    std::optional<PageBitmap> Load(const std::wstring& path);

    std::wstring folder_;
    PictureByteBudget bytes_;
    paint::PixelBudget pixels_{paint::kMaxPagePixels};
    // By the file's key (its full path as the file system compares names), so
    // every spelling of one file shares one read and one bitmap.
    std::map<std::wstring, std::optional<PageBitmap>> files_;
    std::map<std::string, const PageBitmap*> sources_;
};

}  // namespace veltrane::htmlview
