// What Wine does with the calls the skinned window host is built on, kept as
// a test so that a change of the platform shows here first:
//   1. UpdateLayeredWindow with a premultiplied DIB on a layered, mouse-
//      transparent popup reaches the X window with its per-pixel alpha;
//   2. SetLayeredWindowAttributes reads back with GetLayeredWindowAttributes;
//   3. a click on such a window reaches the window below;
//   4. an owned window stays above its disabled owner while both move;
//   5. minimize and restore work without a window manager;
//   6. WM_GETMINMAXINFO reaches a window subclassed with WindowSubclass.
#include "libs/comkit/window_subclass.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"
#include "tests/vfxform/x_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using veltrane::testing::CaptureXWindowWhen;
using veltrane::testing::XImage;
using veltrane::testing::XWindowOf;

// A plain popup that records the messages it is told about.
struct Recorded {
    std::vector<UINT> messages;
    bool Saw(UINT message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }
};

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* recorded = reinterpret_cast<Recorded*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        recorded->messages.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

class Popup {
public:
    Popup(DWORD exStyle, RECT place, HWND owner = nullptr, DWORD style = WS_POPUP) {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = RecordingProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            windowClass.lpszClassName = L"VeltraneSpikePopup";
            return RegisterClassExW(&windowClass) != 0;
        }();
        (void)registered;
        window_ = CreateWindowExW(exStyle, L"VeltraneSpikePopup", L"", style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&recorded));
    }
    ~Popup() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }
    Recorded recorded;

private:
    HWND window_ = nullptr;
};

// A 32-bit premultiplied image: a ring of alpha 128 (grey 64) around a
// clear middle, and an opaque red square in the corner.
struct LayerImage {
    veltrane::win32::ScopedMemoryDc dc;
    veltrane::win32::ScopedGdiObject bitmap;
    veltrane::win32::ScopedSelection selection;
    uint32_t* bits = nullptr;
};

LayerImage MakeLayerImage(int width, int height) {
    LayerImage image;
    image.dc.Reset(CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    image.bitmap.Reset(CreateDIBSection(image.dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    image.bits = static_cast<uint32_t*>(bits);
    image.selection = veltrane::win32::ScopedSelection(image.dc.get(), image.bitmap.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool ring = x < 5 || y < 5 || x >= width - 5 || y >= height - 5;
            uint32_t pixel = ring ? 0x80404040u : 0u;
            if (x < 4 && y < 4) pixel = 0xFFFF0000u;
            image.bits[y * width + x] = pixel;
        }
    GdiFlush();
    return image;
}

bool Push(HWND window, const LayerImage& image, int width, int height, BYTE constantAlpha) {
    POINT source{0, 0};
    SIZE size{width, height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window, nullptr, nullptr, &size, image.dc.get(), &source, 0, &blend, ULW_ALPHA) != FALSE;
}

}  // namespace

TEST(WineLayeredSpike, PerPixelAlphaReachesTheXWindow) {
    Popup popup(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, {100, 100, 160, 140});
    ASSERT_TRUE(popup.get());
    LayerImage image = MakeLayerImage(60, 40);
    ASSERT_TRUE(Push(popup.get(), image, 60, 40, 255));
    ShowWindow(popup.get(), SW_SHOWNOACTIVATE);

    std::string why;
    auto captured = CaptureXWindowWhen(
        popup.get(),
        [](const XImage& image) {
            return image.width == 60 && image.height == 40 && image.At(0, 0) == 0xFFFF0000u &&
                   image.At(2, 20) == 0x80404040u && image.At(30, 20) == 0u;
        },
        &why);
    ASSERT_TRUE(captured) << why;
    ASSERT_EQ(captured->width, 60);
    ASSERT_EQ(captured->height, 40);
    // A 32-bit visual: the alpha byte is the window's own.
    EXPECT_EQ(captured->depth, 32);
    EXPECT_EQ(captured->At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(captured->At(2, 20), 0x80404040u);
    EXPECT_EQ(captured->At(30, 20), 0u);

    // A constant alpha on top scales every pixel (premultiplied).
    ASSERT_TRUE(Push(popup.get(), image, 60, 40, 128));
    captured = CaptureXWindowWhen(
        popup.get(),
        [](const XImage& image) {
            return image.width == 60 && std::abs(static_cast<int>(image.At(0, 0) >> 24) - 128) <= 1;
        },
        &why);
    ASSERT_TRUE(captured) << why;
    EXPECT_NEAR(static_cast<int>(captured->At(0, 0) >> 24), 128, 1);
}

TEST(WineLayeredSpike, ConstantAlphaReadsBack) {
    Popup popup(WS_EX_TOOLWINDOW, {100, 100, 200, 200});
    SetWindowLongPtrW(popup.get(), GWL_EXSTYLE, GetWindowLongPtrW(popup.get(), GWL_EXSTYLE) | WS_EX_LAYERED);
    for (BYTE alpha : {BYTE{0}, BYTE{40}, BYTE{255}}) {
        ASSERT_TRUE(SetLayeredWindowAttributes(popup.get(), 0, alpha, LWA_ALPHA));
        BYTE readAlpha = 1;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(popup.get(), nullptr, &readAlpha, &flags));
        EXPECT_EQ(readAlpha, alpha);
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    }
}

TEST(WineLayeredSpike, ClickOnTheTransparentRingReachesTheWindowBelow) {
    Popup below(WS_EX_TOOLWINDOW, {300, 300, 500, 450});
    ShowWindow(below.get(), SW_SHOW);
    Popup ring(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {320, 320, 420, 420});
    LayerImage image = MakeLayerImage(100, 100);
    ASSERT_TRUE(Push(ring.get(), image, 100, 100, 255));
    ShowWindow(ring.get(), SW_SHOWNOACTIVATE);
    veltrane::win32::WaitWithMessages(200);

    EXPECT_EQ(WindowFromPoint({322, 370}), below.get());
    below.recorded.messages.clear();
    SetCursorPos(322, 370);
    INPUT clicks[2]{};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
    veltrane::win32::WaitUntil([&] { return below.recorded.Saw(WM_LBUTTONUP); }, 2000);
    EXPECT_TRUE(below.recorded.Saw(WM_LBUTTONDOWN));
    EXPECT_TRUE(ring.recorded.messages.empty() || !ring.recorded.Saw(WM_LBUTTONDOWN));
}

// Wine 8 keeps an owned window above its owner while both are moved, until
// it handles the X server's events for the move: then the owner is above its
// owned window again (Windows keeps owned windows on top). The host does not
// depend on the order: its backdrop is clear where the content lies and lets
// the mouse through, so the content is seen and clicked wherever it is.
TEST(WineLayeredSpike, OwnedWindowStaysUsableAboveItsDisabledLayeredOwnerWhileBothMove) {
    // Far from where other tests' windows appear on the shared desktop, so
    // the hit tests below meet only these two windows.
    constexpr int dx = 800, dy = 700;
    Popup owner(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW, {100 + dx, 100 + dy, 310 + dx, 210 + dy});
    LayerImage image = MakeLayerImage(210, 110);
    ASSERT_TRUE(Push(owner.get(), image, 210, 110, 255));
    ShowWindow(owner.get(), SW_SHOWNOACTIVATE);
    EnableWindow(owner.get(), FALSE);
    Popup owned(0, {105 + dx, 105 + dy, 305 + dx, 205 + dy}, owner.get());
    ShowWindow(owned.get(), SW_SHOW);
    auto ownedAbove = [&] {
        for (HWND w = GetWindow(owned.get(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w == owner.get()) return true;
        return false;
    };
    EXPECT_TRUE(ownedAbove());
    int raisedOwner = 0;
    for (int step = 1; step <= 10; ++step) {
        SetWindowPos(owned.get(), nullptr, 105 + dx + step, 105 + dy + step, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(owner.get(), nullptr, 100 + dx + step, 100 + dy + step, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(ownedAbove()) << "step " << step;
        veltrane::win32::DoEvents();
        raisedOwner += ownedAbove() ? 0 : 1;
        // Wherever the order ends, the owned window takes the input at its
        // corners and in its middle.
        for (POINT at : {POINT{106 + dx + step, 106 + dy + step}, POINT{205 + dx + step, 155 + dy + step},
                          POINT{303 + dx + step, 203 + dy + step}})
            EXPECT_EQ(WindowFromPoint(at), owned.get()) << "step " << step << " at " << at.x << "," << at.y;
    }
    std::printf("owner raised above its owned window after %d of 10 moves\n", raisedOwner);
    RECT place{};
    GetWindowRect(owner.get(), &place);
    EXPECT_EQ(place.left, 110 + dx);
    GetWindowRect(owned.get(), &place);
    EXPECT_EQ(place.left, 115 + dx);
}

TEST(WineLayeredSpike, MinimizeAndRestoreWithoutAWindowManager) {
    Popup popup(WS_EX_APPWINDOW, {100, 100, 300, 200}, nullptr, WS_POPUP | WS_MINIMIZEBOX);
    ShowWindow(popup.get(), SW_SHOW);
    veltrane::win32::DoEvents();
    ShowWindow(popup.get(), SW_MINIMIZE);
    veltrane::win32::WaitWithMessages(100);
    EXPECT_TRUE(IsIconic(popup.get()));
    EXPECT_TRUE(popup.recorded.Saw(WM_SIZE));
    ShowWindow(popup.get(), SW_RESTORE);
    veltrane::win32::WaitWithMessages(100);
    EXPECT_FALSE(IsIconic(popup.get()));
    RECT place{};
    GetWindowRect(popup.get(), &place);
    EXPECT_EQ(place.left, 100);
    EXPECT_EQ(place.right - place.left, 200);
}

TEST(WineLayeredSpike, MinMaxInfoReachesTheSubclassedWindow) {
    Popup popup(0, {100, 100, 300, 200});
    int asked = 0;
    comkit::WindowSubclass subclass;
    ASSERT_TRUE(subclass.Attach(popup.get(), [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_GETMINMAXINFO) return std::nullopt;
        ++asked;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxSize = {250, 150};
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxPosition = {10, 20};
        return 1;
    }));
    ShowWindow(popup.get(), SW_SHOWMAXIMIZED);
    veltrane::win32::DoEvents();
    EXPECT_GT(asked, 0);
    RECT place{};
    GetWindowRect(popup.get(), &place);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.right - place.left, 250);
}
