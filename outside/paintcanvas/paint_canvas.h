// The COM class PaintCanvas: translucent fills, lines and pictures on a
// device context. Every operation returns normally; its out value is 1 when
// it drew and 0 when it could not (unknown handle, undecodable picture),
// because the painters that call it have no error handling of their own.
#pragma once

#include "libs/comkit/dual_object.h"
#include "outside/paintcanvas/pixel_surface.h"

#include "Graph.h"

#include <map>
#include <vector>

namespace veltrane::paint {

class PaintCanvas final : public comkit::DualObject<_PaintCanvas> {
public:
    HRESULT STDMETHODCALLTYPE DrawPictureBytes(SAFEARRAY** bytes, LONG hDC, LONG x, LONG y, LONG width, LONG height,
                                               BYTE alpha, LONG angle, LONG* result) override;
    HRESULT STDMETHODCALLTYPE DrawPicture(IUnknown* picture, LONG hDC, LONG x, LONG y, LONG width, LONG height,
                                          BYTE alpha, LONG angle, LONG* result) override;
    HRESULT STDMETHODCALLTYPE AttachDC(LONG hDC, LONG* handle) override;
    HRESULT STDMETHODCALLTYPE FillRectAlpha(LONG handle, BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG x, LONG y,
                                            LONG width, LONG height, LONG* result) override;
    HRESULT STDMETHODCALLTYPE CreatePen(BYTE red, BYTE green, BYTE blue, BYTE alpha, FLOAT width, LONG* pen) override;
    HRESULT STDMETHODCALLTYPE DrawRectangle(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2,
                                            LONG* result) override;
    HRESULT STDMETHODCALLTYPE DrawLine(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2, LONG* result) override;
    HRESULT STDMETHODCALLTYPE SetPenColor(LONG pen, BYTE red, BYTE green, BYTE blue, BYTE alpha, LONG* result) override;
    HRESULT STDMETHODCALLTYPE DeletePen(LONG pen, LONG* result) override;
    HRESULT STDMETHODCALLTYPE DetachDC(LONG handle, LONG* result) override;
    HRESULT STDMETHODCALLTYPE DrawImageFile(BSTR path, LONG hDC, LONG x, LONG y, LONG width, LONG height, BYTE alpha,
                                            LONG angle, LONG* result) override;

private:
    struct Pen {
        Rgba colour;
        float width = 1.0f;
    };
    struct CachedPicture {
        comkit::ComPtr<IUnknown> source;  // held, so its address cannot be reused
        Picture picture;
    };

    const Picture* PictureOf(IUnknown* source);
    bool DrawDecoded(const Picture& picture, HDC dc, LONG x, LONG y, LONG width, LONG height, BYTE alpha, LONG angle);
    bool Line(LONG handle, LONG pen, LONG x1, LONG y1, LONG x2, LONG y2);
    HDC DcOf(LONG handle) const;

    std::map<LONG, HDC> attached_;
    std::map<LONG, Pen> pens_;
    LONG nextHandle_ = 1;
    LONG nextPen_ = 1;
    std::vector<CachedPicture> pictures_;  // most recent last
};

}  // namespace veltrane::paint
