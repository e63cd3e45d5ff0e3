// The pictures of one page, decoded once (PNG and JPEG through the drawing
// canvas's WIC decoder) and kept as bitmaps ready to blend. A source that
// leaves the page's folder, a file that does not decode, a picture larger
// than the decoder takes, and the pictures beyond what one page may hold have
// no picture (the page shows an empty frame in their place).
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/paintcanvas/picture_size.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace veltrane::htmlview {

struct PageBitmap {
    win32::ScopedGdiObject bitmap;  // 32-bit premultiplied DIB section
    int width = 0;
    int height = 0;
};

class PagePictures {
public:
    explicit PagePictures(std::wstring folder) : folder_(std::move(folder)) {}

    // The picture of a source as the page writes it; null when there is none.
    const PageBitmap* Find(const std::string& source);

private:
    std::wstring folder_;
    paint::PixelBudget budget_{paint::kMaxPagePixels};
    std::map<std::string, std::optional<PageBitmap>> decoded_;
};

}  // namespace veltrane::htmlview
