// The intro's player window under Wine on a clip built here: three JPEG
// frames (red, green, blue, encoded with WIC) in an MP4 file, played twice
// at their own times, each drawn scaled to fit with black bars; a file it
// cannot play shows black without a dialog when error dialogs are off; a
// disabled player's window takes no input.
#include "outside/mediaplayer/media_player.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/mediaplayer/jpeg_frames.h"
#include "tests/mediaplayer/mp4_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace vt = veltrane::testing;
using veltrane::media::MediaPlayer;

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ASSERT_TRUE(parent.Open(50, 50, 300, 300));
        ASSERT_TRUE(player.Create(parent.Window(), {0, 0, 200, 200}));
        player.SetVisible(true);
    }
    void TearDown() override {
        player.Destroy();
        parent.Unload();
        CoUninitialize();
    }
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.wstring();
    }
    // Runs messages until the player stops or the limit passes.
    void RunUntilStopped(DWORD limitMs) {
        const DWORD start = GetTickCount();
        MSG message;
        while (player.Playing() && GetTickCount() - start < limitMs) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            Sleep(2);
        }
    }

    vt::TempFolder folder;
    vt::OwnerWindow parent;
    MediaPlayer player;
};

TEST_F(MediaPlayerTest, PlaysTheFramesInOrderAtTheirTimesPlayCountTimesAndFitsThemWithBlackBars) {
    const std::vector<uint8_t> red = vt::Jpeg(255, 0, 0), green = vt::Jpeg(0, 255, 0), blue = vt::Jpeg(0, 0, 255);
    ASSERT_FALSE(red.empty());
    const std::wstring clip = Write(L"three.mp4", vt::MakeMp4({{red, 120}, {green, 120}, {blue, 120}}));
    struct Shown {
        int frame, play;
        DWORD at;
    };
    std::vector<Shown> shown;
    std::vector<uint32_t> centres;
    player.onFrame = [&](int frame, int play) {
        shown.push_back({frame, play, GetTickCount()});
        UpdateWindow(player.Window());
    };
    player.settings.autoStart = false;
    player.settings.playCount = 2;
    player.SetURL(clip);
    EXPECT_TRUE(player.LastError().empty()) << player.LastError();
    EXPECT_EQ(player.FrameCount(), 3u);
    EXPECT_FALSE(player.Playing());  // no auto start
    EXPECT_TRUE(shown.empty());
    player.Play();
    RunUntilStopped(5000);
    EXPECT_FALSE(player.Playing());
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].frame, static_cast<int>(i % 3)) << i;
        EXPECT_EQ(shown[i].play, static_cast<int>(i / 3) + 1) << i;
        // Each frame stays its 120 ms (the platform's timer may be late,
        // never early beyond its granularity).
        if (i > 0) {
            EXPECT_GE(shown[i].at - shown[i - 1].at, 100u) << i;
        }
    }
    // The last frame stays: blue, scaled to 200 x 113 in the middle, black
    // above and below.
    EXPECT_EQ(player.CurrentFrame(), 2);
    const vt::WindowPixels pixels(player.Window());
    const uint32_t middle = pixels.At(100, 100);
    EXPECT_LT(vt::Red(middle), 40);
    EXPECT_GT(vt::Blue(middle), 200);
    EXPECT_EQ(pixels.At(100, 10), vt::Rgb(0, 0, 0));
    EXPECT_EQ(pixels.At(100, 190), vt::Rgb(0, 0, 0));
}

TEST_F(MediaPlayerTest, AFileItCannotPlayShowsBlackSilentlyAndADisabledPlayerTakesNoInput) {
    player.settings.enableErrorDialogs = false;
    const std::vector<uint8_t> red = vt::Jpeg(255, 0, 0);
    auto damaged = vt::MakeMp4({{red, 100}});
    damaged.resize(damaged.size() - 20);
    for (const std::wstring& path : {(folder.path() / L"missing.mp4").wstring(), Write(L"damaged.mp4", damaged),
                                     Write(L"text.mp4", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'})}) {
        player.SetURL(path);  // a dialog here would hold the test
        EXPECT_FALSE(player.LastError().empty());
        player.Play();
        EXPECT_FALSE(player.Playing());
        const vt::WindowPixels pixels(player.Window());
        EXPECT_EQ(pixels.At(100, 100), vt::Rgb(0, 0, 0));
    }
    player.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(player.Window()));
}

TEST_F(MediaPlayerTest, PlaysTheProgramsIntroClipThatFfmpegMade) {
#ifndef VELTRANE_INTRO_VIDEO
    GTEST_SKIP() << "this build has no intro clip: ffmpeg was not found at configure time";
#else
    const std::wstring clip = (vt::StagedProgramFolder() / L"Media" / L"Videos" / L"intro.mp4").wstring();
    std::vector<int> frames;
    player.onFrame = [&](int frame, int) { frames.push_back(frame); };
    player.settings.playCount = 1;
    player.SetURL(clip);  // auto start
    ASSERT_TRUE(player.LastError().empty()) << player.LastError();
    EXPECT_GE(player.FrameCount(), 4u);
    RunUntilStopped(10000);
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(frames.size(), player.FrameCount());
    // The last frame: the dark blue backdrop at the top, full width (16:9 in
    // a square window: black bars above and below).
    const vt::WindowPixels pixels(player.Window());
    EXPECT_EQ(pixels.At(100, 5), vt::Rgb(0, 0, 0));
    const uint32_t backdrop = pixels.At(5, 50);
    EXPECT_GT(vt::Blue(backdrop), vt::Red(backdrop) + 20);
#endif
}

}  // namespace
