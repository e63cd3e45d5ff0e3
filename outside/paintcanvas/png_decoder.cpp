/*
 * Turns the bytes of an encoded picture, or a stream holding them, into premultiplied pixels
 * through WIC. The stream entry point copies the stream into memory and passes that to the span
 * entry point, which does all the decoding. A failed call or size check ends in nullopt, and the
 * smart pointers release what was acquired so far. COM must already be initialised on the calling
 * thread, as CoCreateInstance depends on it.
 */
#include "outside/paintcanvas/png_decoder.h"

#include "libs/comkit/com_ptr.h"
#include "outside/paintcanvas/picture_size.h"

#include <wincodec.h>

#include <vector>

namespace veltrane::paint {

std::optional<Picture> DecodePicture(std::span<const BYTE> bytes) {
    using comkit::ComPtr;
    // The upper bound keeps the later cast of the size to DWORD lossless.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return std::nullopt;
    // Refused before the decoder sees it: decoders allocate what the header declares.
    const auto declared = DeclaredPictureSize(bytes);
    // When no declared size is found, decoding goes on and the check after GetSize decides.
    if (declared && !PictureFits(declared->width, declared->height)) return std::nullopt;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.PutVoid())))
        return std::nullopt;
    // This stream reads the caller's memory in place, so the bytes must stay alive until
    // CopyPixels is done.
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
        return std::nullopt;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Put())))
        return std::nullopt;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Put()))) return std::nullopt;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return std::nullopt;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || !PictureFits(width, height)) return std::nullopt;
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // Widened before multiplying, so the product is not formed in 32-bit UINT.
    picture.pixels.resize(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(picture.pixels.data()))))
        return std::nullopt;
    return picture;
}

std::optional<Picture> DecodePictureStream(IStream* stream) {
    if (!stream) return std::nullopt;
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > 64u * 1024 * 1024)
        return std::nullopt;
    LARGE_INTEGER start{};
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return std::nullopt;
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) return std::nullopt;
    // A read may succeed with fewer bytes than asked; without the cut, the zero filling would be
    // decoded as picture data.
    bytes.resize(read);
    return DecodePicture(bytes);
}

}  // namespace veltrane::paint
