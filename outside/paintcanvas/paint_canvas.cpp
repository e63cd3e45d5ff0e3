/*
 * Draws translucent fills, lines and pictures on device contexts by blending in memory. Each
 * drawing call copies the affected rectangle in through DcPixels, lets the pixel functions work in
 * coordinates shifted by Origin(), and commits before it returns, so no pixels are held between
 * calls. Fills and lines need a handle from AttachDC, and lines also a pen from CreatePen, while
 * the picture calls take the DC itself. Answer turns the outcome into the out value, so a failed
 * draw is still S_OK.
 */
#include "outside/paintcanvas/paint_canvas.h"

#include "outside/paintcanvas/dc_pixels.h"
#include "outside/paintcanvas/png_decoder.h"
#include "libs/win32/scoped_handles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace veltrane::paint {
namespace {

// Pictures decoded once and kept: the scanning screen redraws the same
// picture many times a second.
constexpr size_t kPictureCacheSize = 24;

// The DC arrives as a 32-bit Long. Going through LONG_PTR sign-extends it, which is how 64-bit
// Windows widens a 32-bit handle value.
HDC ToDc(LONG value) { return reinterpret_cast<HDC>(static_cast<LONG_PTR>(value)); }

HRESULT Answer(LONG* result, bool drew) {
    // The drew argument is worked out before this call, so with a null result the drawing may
    // already have happened and only the report fails.
    if (!result) return E_POINTER;
    *result = drew ? 1 : 0;
    return S_OK;
}

// A picture file larger than this is not a picture the windows draw.
constexpr LONGLONG kLargestPictureFile = 64LL * 1024 * 1024;

// The whole file; nothing when it cannot be opened or read, or is too large.
std::optional<std::vector<BYTE>> ReadPictureFile(const wchar_t* path) {
    veltrane::win32::ScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    // The upper limit also keeps the size within a DWORD, so the casts below lose nothing. An
    // empty file is refused here.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestPictureFile)
        return std::nullopt;
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as failure, so a partly filled buffer never reaches the decoder.
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

}  // namespace

HDC PaintCanvas::DcOf(LONG handle) const {
    auto found = attached_.find(handle);
    return found == attached_.end() ? nullptr : found->second;
}

// Returns a pointer into pictures_. Use it before the next call, which may erase an entry or move
// them all when the vector grows.
const Picture* PaintCanvas::PictureOf(IUnknown* source) {
    if (!source) return nullptr;
    comkit::ComPtr<IUnknown> identity;
    // COM promises one fixed pointer per object only for IUnknown obtained this way, so two
    // different interface pointers to the same picture find the same entry.
    source->QueryInterface(IID_IUnknown, identity.PutVoid());
    auto cached = std::find_if(pictures_.begin(), pictures_.end(),
                               [&](const CachedPicture& entry) { return entry.source.Get() == identity.Get(); });
    if (cached != pictures_.end()) return &cached->picture;
    comkit::ComPtr<IStream> stream;
    source->QueryInterface(IID_IStream, stream.PutVoid());
    std::optional<Picture> decoded = DecodePictureStream(stream.Get());
    // A failure is not remembered: the next call with this picture decodes again.
    if (!decoded) return nullptr;
    // Drops the entry added first. A hit does not move its entry, so the order is that of
    // decoding, not of last use.
    if (pictures_.size() >= kPictureCacheSize) pictures_.erase(pictures_.begin());
    pictures_.push_back({identity, std::move(*decoded)});
    return &pictures_.back().picture;
}

bool PaintCanvas::DrawDecoded(const Picture& picture, HDC dc, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                              LONG angle) {
    if (!dc || width <= 0 || height <= 0) return false;
    // A turned picture reaches out to the circle around its rectangle.
    long long reach = angle % 360 == 0 ? 0 : static_cast<long long>(std::ceil(std::hypot(width, height) / 2.0)) + 1;
    // The 2LL makes these sums 64-bit. For a turned 100 x 50 picture at (10, 20) the centre is
    // (60, 45) and the reach 56 + 1 = 57, so the area runs from (3, -12) to (117, 102).
    long long centreX = x + width / 2LL, centreY = y + height / 2LL;
    // With both edges inside this range, right minus left is at most 0x7FFFFFFE and still fits a
    // LONG.
    auto clampLong = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
    RECT area = reach == 0 ? RECT{clampLong(x), clampLong(y), clampLong(static_cast<long long>(x) + width),
                                  clampLong(static_cast<long long>(y) + height)}
                           : RECT{clampLong(centreX - reach), clampLong(centreY - reach), clampLong(centreX + reach),
                                  clampLong(centreY + reach)};
    DcPixels pixels(dc, area);
    if (!pixels.Valid()) return true;  // wholly outside what the DC shows
    const POINT origin = pixels.Origin();
    // A picture at x = -20 on a memory DC has its area clipped to origin 0 and is still drawn at
    // -20, so its left part is cut off, not moved.
    paint::DrawPicture(pixels.Surface(), picture, x - origin.x, y - origin.y, width, height, alpha, angle);
    return pixels.Commit();
}

HRESULT PaintCanvas::DrawPictureBytes(SAFEARRAY** bytes, LONG hDC, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                                      LONG angle, LONG* result) {
    if (!bytes || !*bytes || SafeArrayGetDim(*bytes) != 1) return Answer(result, false);
    // These starting values describe an empty array, which the test below refuses. Bounds need not
    // start at 0: 1 to 100 is 100 bytes.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(*bytes, 1, &lower);
    SafeArrayGetUBound(*bytes, 1, &upper);
    void* data = nullptr;
    if (upper < lower || FAILED(SafeArrayAccessData(*bytes, &data))) return Answer(result, false);
    std::optional<Picture> picture =
        DecodePicture({static_cast<const BYTE*>(data), static_cast<size_t>(upper - lower + 1)});
    // Unlocks the array whether or not decoding worked, and before any drawing starts.
    SafeArrayUnaccessData(*bytes);
    return Answer(result, picture && DrawDecoded(*picture, ToDc(hDC), x, y, width, height, alpha, angle));
}

// Reads and decodes the file on each call. Only DrawPicture goes through the picture cache.
HRESULT PaintCanvas::DrawImageFile(BSTR path, LONG hDC, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                                   LONG angle, LONG* result) {
    if (!path || !*path) return Answer(result, false);
    const std::optional<std::vector<BYTE>> bytes = ReadPictureFile(path);
    if (!bytes) return Answer(result, false);
    std::optional<Picture> picture = DecodePicture(*bytes);
    return Answer(result, picture && DrawDecoded(*picture, ToDc(hDC), x, y, width, height, alpha, angle));
}

HRESULT PaintCanvas::DrawPicture(IUnknown* picture, LONG hDC, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                                 LONG angle, LONG* result) {
    // An empty picture reference draws nothing.
    const Picture* decoded = PictureOf(picture);
    return Answer(result, decoded && DrawDecoded(*decoded, ToDc(hDC), x, y, width, height, alpha, angle));
}

HRESULT PaintCanvas::AttachDC(LONG hDC, LONG* handle) {
    if (!handle) return E_POINTER;
    *handle = 0;
    // Handles count up from 1, so 0 means nothing is attached, and drawing with it answers 0.
    if (!hDC) return S_OK;
    *handle = nextHandle_++;
    // The DC is stored, not owned: DetachDC only forgets it. Attaching the same DC twice gives two
    // independent handles.
    attached_[*handle] = ToDc(hDC);
    return S_OK;
}

HRESULT PaintCanvas::FillRectAlpha(LONG handle, BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG x, LONG y,
                                   LONG width, LONG height, LONG* result) {
    HDC dc = DcOf(handle);
    if (!dc || width <= 0 || height <= 0) return Answer(result, false);
    // The far edges are added in 64 bits and capped: x = 2147483000 with width 1000 stops at
    // 2147483647 instead of wrapping to a negative edge.
    DcPixels pixels(dc, {x, y, static_cast<LONG>(std::min<long long>(static_cast<long long>(x) + width, 0x7FFFFFFF)),
                         static_cast<LONG>(std::min<long long>(static_cast<long long>(y) + height, 0x7FFFFFFF))});
    // A fill clipped away completely answers 1, while an empty size answered 0 above.
    if (!pixels.Valid()) return Answer(result, true);
    const POINT origin = pixels.Origin();
    paint::FillRectAlpha(pixels.Surface(), {red, green, blue, alpha}, x - origin.x, y - origin.y, width, height);
    return Answer(result, pixels.Commit());
}

HRESULT PaintCanvas::CreatePen(BYTE red, BYTE green, BYTE blue, BYTE alpha, FLOAT width, LONG* pen) {
    if (!pen) return E_POINTER;
    *pen = nextPen_++;
    // A width of 0 becomes 1 and one of 100 becomes 64, so Line can rely on a drawable width.
    pens_[*pen] = {{red, green, blue, alpha}, std::clamp(width, 1.0f, 64.0f)};
    return S_OK;
}

bool PaintCanvas::Line(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2) {
    HDC dc = DcOf(handle);
    auto found = pens_.find(pen);
    if (!dc || found == pens_.end()) return false;
    const Pen& drawing = found->second;
    // Leaves room for the pen's thickness on either side. A pen of width 3 gives 4, so a line from
    // (10, 10) to (50, 10) copies x 6 to 55 and y 6 to 15, with the far edges exclusive.
    const LONG margin = static_cast<LONG>(std::ceil(drawing.width)) + 1;
    auto clampLong = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
    RECT area{clampLong(static_cast<long long>(std::min(x1, x2)) - margin),
              clampLong(static_cast<long long>(std::min(y1, y2)) - margin),
              clampLong(static_cast<long long>(std::max(x1, x2)) + margin + 1),
              clampLong(static_cast<long long>(std::max(y1, y2)) + margin + 1)};
    DcPixels pixels(dc, area);
    if (!pixels.Valid()) return true;
    const POINT o = pixels.Origin();
    paint::DrawLine(pixels.Surface(), drawing.colour, drawing.width, x1 - o.x, y1 - o.y, x2 - o.x, y2 - o.y);
    return pixels.Commit();
}

HRESULT PaintCanvas::DrawRectangle(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2, LONG* result) {
    // The callers draw frames as four straight lines through this member;
    // any other pair of corners gets the outline of the rectangle.
    if (x1 == x2 || y1 == y2) return Answer(result, Line(handle, pen, x1, y1, x2, y2));
    // Each side skips the corner already drawn, so a translucent one-pixel pen does not darken it.
    // For (0, 0) and (4, 3) the sides are (0,0)-(4,0), (4,1)-(4,3), (3,3)-(0,3) and (0,2)-(0,1).
    // The first side that fails stops the rest.
    bool drew = Line(handle, pen, x1, y1, x2, y1) && Line(handle, pen, x2, y1 + 1, x2, y2) &&
                Line(handle, pen, x2 - 1, y2, x1, y2) && Line(handle, pen, x1, y2 - 1, x1, y1 + 1);
    return Answer(result, drew);
}

HRESULT PaintCanvas::DrawLine(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2, LONG* result) {
    return Answer(result, Line(handle, pen, x1, y1, x2, y2));
}

HRESULT PaintCanvas::SetPenColor(LONG pen, BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG* result) {
    auto found = pens_.find(pen);
    if (found == pens_.end()) return Answer(result, false);
    // Changes the pen in place: its number and width stay, and later lines use the new colour.
    found->second.colour = {red, green, blue, alpha};
    return Answer(result, true);
}

// Deleting an unknown or already deleted pen answers 0.
HRESULT PaintCanvas::DeletePen(LONG pen, LONG* result) { return Answer(result, pens_.erase(pen) == 1); }

HRESULT PaintCanvas::DetachDC(LONG handle, LONG* result) {
    // Every operation has already written its pixels back: GDI text drawn
    // between the calls stays as it is.
    return Answer(result, attached_.erase(handle) == 1);
}

}  // namespace veltrane::paint
