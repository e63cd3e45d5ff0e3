/*
 * Plays a clip by loading the whole file, parsing its frame table and decoding one picture at a
 * time. The frames hold offsets into file_, so file_ and video_ must be replaced together.
 * Playback is a chain of single timer waits: Play starts it, and each Tick shows the next frame
 * and schedules another until the plays run out. Painting only reads picture_, so the last decoded
 * picture stays visible through a pause and after the end.
 */
#include "outside/mediaplayer/media_player.h"

#include "outside/paintcanvas/png_decoder.h"
#include "libs/win32/scoped_handles.h"

#include <algorithm>

namespace veltrane::media {
namespace {

constexpr wchar_t kClassName[] = L"VeltraneMediaPlayer";
constexpr UINT_PTR kFrameTimer = 1;
// A file larger than this is not an intro clip.
constexpr LONGLONG kLargestFile = 256LL * 1024 * 1024;

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path) {
    win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    // The upper limit also keeps the size within the DWORD that ReadFile takes. An empty file
    // counts as unreadable.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kLargestFile) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return std::nullopt;
    return bytes;
}

}  // namespace

MediaPlayer::~MediaPlayer() { Destroy(); }

bool MediaPlayer::Create(HWND parent, const RECT& place) {
    if (Window() || !parent) return false;
    if (!RegisterWindowClass(kClassName, 0, LoadCursorW(nullptr, IDC_ARROW))) return false;
    forms::WindowCreation creation;
    creation.className = kClassName;
    creation.style = WS_CHILD | WS_CLIPSIBLINGS;
    creation.parent = parent;
    creation.left = place.left;
    creation.top = place.top;
    creation.width = place.right - place.left;
    creation.height = place.bottom - place.top;
    return CreateBoundWindow(creation);
}

void MediaPlayer::Destroy() {
    playing_ = false;
    // The timer belongs to the window, so it is stopped while the handle is still valid.
    if (Window()) KillTimer(Window(), kFrameTimer);
    DestroyQuietly();
}

void MediaPlayer::Move(const forms::Placement& place) { forms::MoveTo(Window(), place); }

void MediaPlayer::SetVisible(bool visible) {
    if (Window()) ShowWindow(Window(), visible ? SW_SHOWNA : SW_HIDE);
}

void MediaPlayer::SetEnabled(bool enabled) {
    if (Window()) EnableWindow(Window(), enabled);
}

// Empties the clip as well as recording the reason, so a later Play finds no frames and returns.
// The message box comes last because it runs its own message loop: a paint that arrives while it
// is open must already see the cleared state.
void MediaPlayer::Fail(const std::string& why) {
    error_ = why;
    video_ = {};
    file_.clear();
    picture_.reset();
    frame_ = -1;
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
    if (settings.enableErrorDialogs) {
        // Widens each char on its own, which suits plain ASCII reasons such as those SetURL
        // passes.
        const std::wstring text(why.begin(), why.end());
        MessageBoxW(Window(), (L"The video cannot be played: " + text).c_str(), L"Veltrane", MB_OK | MB_ICONWARNING);
    }
}

void MediaPlayer::SetURL(const std::wstring& path) {
    // Stops the timer before the old clip's state is reset, so the old chain of ticks does not
    // carry on into the new file.
    Pause();
    url_ = path;
    error_.clear();
    playsBegun_ = 0;
    frame_ = -1;
    picture_.reset();
    auto bytes = ReadWholeFile(path);
    if (!bytes) return Fail("the file cannot be read");
    file_ = std::move(*bytes);
    Mp4Result read = ReadMp4Video(file_);
    if (!read.ok) return Fail(read.error);
    if (read.video.frames.empty()) return Fail("the video has no frames");
    video_ = std::move(read.video);
    if (settings.autoStart) Play();
}

void MediaPlayer::Play() {
    if (video_.frames.empty() || playing_) return;
    playing_ = true;
    // A new file starts at frame 0 with play number 1. A clip resumed after Pause keeps its frame
    // and waits that frame's full duration again.
    if (frame_ < 0 || playsBegun_ == 0) {
        playsBegun_ = 1;
        ShowFrame(0);
    }
    ScheduleNext();
}

void MediaPlayer::Pause() {
    playing_ = false;
    if (Window()) KillTimer(Window(), kFrameTimer);
}

void MediaPlayer::ShowFrame(int index) {
    // The position moves on even if decoding fails below, so one bad picture does not stall
    // playback.
    frame_ = index;
    const Mp4Frame& f = video_.frames[static_cast<size_t>(index)];
    // A frame that does not decode leaves the picture before it.
    if (auto decoded = paint::DecodePicture({file_.data() + f.offset, f.size})) picture_ = std::move(decoded);
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
    if (onFrame) onFrame(index, playsBegun_);
}

void MediaPlayer::ScheduleNext() {
    if (!Window() || !playing_ || frame_ < 0) return;
    // A duration of 0 is raised to 1 ms. Setting a timer with the same window and id replaces the
    // pending one, so there is one wait at a time.
    const UINT wait = std::max<UINT>(video_.frames[static_cast<size_t>(frame_)].durationMs, 1);
    SetTimer(Window(), kFrameTimer, wait, nullptr);
}

void MediaPlayer::Tick() {
    // Windows timers repeat until killed, and the next frame may need a different wait.
    KillTimer(Window(), kFrameTimer);
    if (!playing_) return;
    int next = frame_ + 1;
    if (next >= static_cast<int>(video_.frames.size())) {
        // A playCount below 1 counts as 1. With playCount 2, the first pass ends at 1 >= 2, which
        // is false, so play 2 begins at frame 0; the second pass ends at 2 >= 2 and stops.
        if (playsBegun_ >= std::max(settings.playCount, 1)) {
            playing_ = false;  // the last frame stays
            return;
        }
        ++playsBegun_;
        next = 0;
    }
    ShowFrame(next);
    ScheduleNext();
}

void MediaPlayer::PaintTo(HDC dc) const {
    RECT client{};
    GetClientRect(Window(), &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!picture_ || picture_->width <= 0 || picture_->height <= 0 || client.right <= 0 || client.bottom <= 0) return;
    // Scaled to fit, centred: black bars on the sides or above and below.
    const double scale = std::min(static_cast<double>(client.right) / picture_->width,
                                  static_cast<double>(client.bottom) / picture_->height);
    // A 1920x1080 picture in an 800x800 window becomes 800x450, with left 0 and top 175. The
    // minimum of 1 keeps a very thin picture from vanishing.
    const int width = std::max(1, static_cast<int>(picture_->width * scale + 0.5));
    const int height = std::max(1, static_cast<int>(picture_->height * scale + 0.5));
    const int left = (client.right - width) / 2, top = (client.bottom - height) / 2;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture_->width;
    info.bmiHeader.biHeight = -picture_->height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, left, top, width, height, 0, 0, picture_->width, picture_->height, picture_->pixels.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT MediaPlayer::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kFrameTimer) Tick();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased. PaintTo fills the whole client area itself, so a
        // separate erase would only flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintTo(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // Here the caller supplies the device context in wParam, so BeginPaint and EndPaint are
        // not used.
        PaintTo(reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace veltrane::media
