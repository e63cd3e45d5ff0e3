// Solid JPEG pictures for the player's clips, encoded with WIC.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <vector>

namespace veltrane::testing {

// A solid picture as JPEG bytes.
inline std::vector<uint8_t> Jpeg(BYTE r, BYTE g, BYTE b, UINT width = 64, UINT height = 36) {
    // COM must already be initialised on the calling thread, as MediaPlayerTest::SetUp does;
    // otherwise creation fails and the caller gets an empty vector.
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return {};
    std::vector<uint8_t> bytes;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // Rows are packed without padding, so the stride passed to WritePixels is width * 3: the
    // default 64 x 36 gives 192 bytes a row and 6912 in all.
    std::vector<BYTE> pixels(size_t{width} * height * 3);
    // Blue goes first because the pixel format below is BGR; swapping the order would turn a red
    // picture blue.
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = b, pixels[i + 1] = g, pixels[i + 2] = r;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure, leaving the later pointers null and bytes empty. The
    // frame must be committed before the encoder, and only then does the stream hold a complete
    // JPEG.
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
        SUCCEEDED(frame->WritePixels(height, width * 3, static_cast<UINT>(pixels.size()), pixels.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
        // Writing left the stream position behind the data, so the size comes from Stat and the
        // stream is rewound before reading.
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    }
    // Each pointer may still be null if the chain stopped early.
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return bytes;
}

}  // namespace veltrane::testing
