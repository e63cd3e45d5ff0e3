// The shared constant-alpha helper and fade step, read back from the window
// with GetLayeredWindowAttributes: the style bits kept, the alpha held to a
// byte, and the fades of the windows that share the step tick by tick.
#include "libs/forms/transparency.h"
#include "tests/forms/test_popup.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace forms;

using Popup = veltrane::testing::TestPopup;

int ReadAlpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || flags != LWA_ALPHA) return -1;
    return alpha;
}

TEST(SetTransparent, AddsTheLayeredStyleKeepsTheOthersAndHoldsTheAlphaToAByte) {
    Popup popup(WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    ASSERT_TRUE(popup.get());
    const struct {
        int32_t asked;
        int expected;
    } cases[] = {{0, 0}, {77, 77}, {255, 255}, {300, 255}, {-4, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetTransparent(popup.get(), c.asked)) << c.asked;
        EXPECT_EQ(ReadAlpha(popup.get()), c.expected) << c.asked;
    }
    const LONG_PTR style = GetWindowLongPtrW(popup.get(), GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
}

TEST(SetTransparent, RefusesWhatIsNoWindow) {
    EXPECT_FALSE(SetTransparent(nullptr, 10));
    HWND gone = Popup(0).get();
    EXPECT_FALSE(SetTransparent(gone, 10));
}

// Runs a fade from `start` on the window until the step says it arrived,
// storing the variable as the window does, and returns the alphas read back
// after each tick.
std::vector<int> FadeReadBack(HWND window, int32_t start, bool fadingIn, const FadeLimits& limits,
                              bool keepsOvershoot) {
    std::vector<int> seen;
    int32_t alpha = start;
    for (int guard = 0; guard < 100; ++guard) {
        const AppliedFadeTick step = FadeWindowStep(window, alpha, fadingIn, limits);
        EXPECT_TRUE(step.applied);
        alpha = keepsOvershoot ? step.tick.alpha : step.tick.applied;
        seen.push_back(ReadAlpha(window));
        if (step.tick.finished) return seen;
    }
    ADD_FAILURE() << "the fade never arrived";
    return seen;
}

TEST(FadeWindowStep, EachFadingWindowTicksToItsLimits) {
    Popup popup(WS_EX_TOOLWINDOW);
    ASSERT_TRUE(popup.get());
    const struct {
        const char* window;
        FadeLimits limits;
        int32_t start;
        bool fadingIn;
        std::vector<int> expected;
    } cases[] = {
        // The dimming overlay: up to 150 and down to 5 in steps of 20.
        {"overlay in", {20, 150, 5}, 0, true, {20, 40, 60, 80, 100, 120, 140, 150}},
        {"overlay out", {20, 150, 5}, 150, false, {130, 110, 90, 70, 50, 30, 10, 5}},
        // The skinned host: steps of 40 to 255 and to 5.
        {"host in", {40, 255, 5}, 0, true, {40, 80, 120, 160, 200, 240, 255}},
        {"host out", {40, 255, 5}, 255, false, {215, 175, 135, 95, 55, 15, 5}},
        // The update notice: 13 runs each way.
        {"notice in", {20, 255, 5}, 0, true, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255}},
        {"notice out", {20, 255, 5}, 255, false, {235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 35, 15, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FadeReadBack(popup.get(), c.start, c.fadingIn, c.limits, false), c.expected) << c.window;
}

// The host keeps its variable past the limit: a fade-out right after a
// fade-in starts from 280, so its first tick still shows 240.
TEST(FadeWindowStep, AKeptOvershootDelaysTheTurnBack) {
    Popup popup(0);
    ASSERT_TRUE(popup.get());
    const FadeLimits host{40, 255, 5};
    const FadeTick last = NextFadeTick(240, true, host);
    EXPECT_EQ(last.alpha, 280);
    EXPECT_EQ(last.applied, 255);
    EXPECT_EQ(FadeReadBack(popup.get(), last.alpha, false, host, true),
              (std::vector<int>{240, 200, 160, 120, 80, 40, 5}));
}

TEST(FadeWindowStep, AWindowThatIsGoneStillEndsTheFade) {
    const AppliedFadeTick step = FadeWindowStep(nullptr, 140, true, {20, 150, 5});
    EXPECT_FALSE(step.applied);
    EXPECT_TRUE(step.tick.finished);
    EXPECT_EQ(step.tick.applied, 150);
}

}  // namespace
