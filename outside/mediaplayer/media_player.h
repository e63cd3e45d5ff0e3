// The player window of the intro: a child window that plays the video track
// of an MP4 file whose frames are JPEG pictures (Motion-JPEG in MP4), each
// frame decoded with WIC and drawn scaled to fit with black bars, at the
// frames' own times, playCount times over. No sound: volume is kept and
// nothing plays it. It offers what the intro uses of a media player: the
// settings, URL, Play (controls.play) and Pause (controls.pause), enabled.
// A file it cannot play shows black; with error dialogs on it says why in a
// message box, with them off it says nothing (LastError tells tests).
#pragma once

#include "libs/forms/placement.h"
#include "libs/forms/window_base.h"
#include "outside/mediaplayer/mp4_frames.h"
#include "outside/paintcanvas/pixel_surface.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::media {

struct PlayerSettings {
    bool autoStart = true;
    int32_t volume = 50;
    bool enableErrorDialogs = true;
    int32_t playCount = 1;
};

class MediaPlayer final : public forms::WindowBase {
public:
    MediaPlayer() = default;
    ~MediaPlayer() override;

    // Created hidden (pixels of the parent's client area).
    bool Create(HWND parent, const RECT& place);
    void Destroy();
    void Move(const forms::Placement& place);
    void SetVisible(bool visible);

    PlayerSettings settings;
    bool windowlessVideo = false;  // kept; the frames are always drawn on this window
    std::wstring uiMode = L"full"; // kept; the window shows no controls of its own

    // Opens the file (and plays it when autoStart is set). A file it cannot
    // read or play leaves the window black.
    void SetURL(const std::wstring& path);
    const std::wstring& URL() const { return url_; }
    void Play();
    void Pause();
    // False disables the window: presses go to the window below it.
    void SetEnabled(bool enabled);

    bool Playing() const { return playing_; }
    // The frame shown (-1 none), how many plays have begun, why the last
    // file could not be played (empty when it could).
    int CurrentFrame() const { return frame_; }
    int PlaysBegun() const { return playsBegun_; }
    const std::string& LastError() const { return error_; }
    size_t FrameCount() const { return video_.frames.size(); }
    // Hears every frame as it is shown (index, play number from 1).
    std::function<void(int frame, int play)> onFrame;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Fail(const std::string& why);
    void ShowFrame(int index);
    void ScheduleNext();
    void Tick();
    void PaintTo(HDC dc) const;

    std::wstring url_;
    std::vector<uint8_t> file_;
    Mp4Video video_;
    std::optional<paint::Picture> picture_;
    std::string error_;
    bool playing_ = false;
    int frame_ = -1;
    int playsBegun_ = 0;
};

}  // namespace veltrane::media
