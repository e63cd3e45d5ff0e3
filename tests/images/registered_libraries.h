// Registers the staged drawing libraries (Graph, Mirrask, Pallisk and,
// where the tooltips are needed, Common) for one test suite in a COM
// apartment, and pixel helpers for 32-bit test surfaces.
#pragma once

#include "tests/common/com_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::testing {

class DrawingLibrariesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        for (const wchar_t* dll : {L"Libraries\\Graph.dll", L"Libraries\\Mirrask.dll", L"Libraries\\Pallisk.dll",
                                   L"Libraries\\Common.dll"}) {
            libraries_.push_back(std::make_unique<RegisteredLibrary>(StagedLibrary(dll)));
        }
    }
    static void TearDownTestSuite() {
        libraries_.clear();
        apartment_.reset();
    }
    void SetUp() override {
        for (const auto& library : libraries_) ASSERT_HRESULT_SUCCEEDED(library->registration());
    }

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::vector<std::unique_ptr<RegisteredLibrary>> libraries_;
};

// A memory DC over a top-down 32-bit DIB, every pixel set to `fill`
// (0xAARRGGBB as the DIB stores it).
class DibSurface {
public:
    DibSurface(int width, int height, uint32_t fill) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
        for (int i = 0; i < width * height; ++i) bits_[i] = fill;
    }
    ~DibSurface() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return dc_; }
    LONG dcValue() const { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc_)); }
    uint32_t At(int x, int y) const {
        GdiFlush();
        return bits_[y * width_ + x];
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

}  // namespace veltrane::testing
