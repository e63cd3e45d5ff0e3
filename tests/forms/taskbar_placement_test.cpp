// The corner next to the taskbar: a real pop-up window placed with the
// shell's query replaced by each edge the shell can report, its outer
// rectangle read back. At 96 dots per inch the 30-twip margin is 2 pixels.
#include "libs/forms/taskbar_placement.h"

#include "libs/forms/twips.h"
#include "tests/forms/test_popup.h"

#include <gtest/gtest.h>

namespace {

using namespace forms;

constexpr int kWidth = 440;
constexpr int kHeight = 245;

// A pop-up of the toast's size, away from the corner.
class Popup : public veltrane::testing::TestPopup {
public:
    Popup() : TestPopup(WS_EX_TOOLWINDOW, {7, 9, kWidth, kHeight}) {}
};

TEST(PlaceAboveTaskbar, PutsTheWindowInTheCornerClearOfTheTaskbarForEachEdge) {
    ASSERT_EQ(TwipsPerPixelX(), 15.0f);
    ASSERT_EQ(TwipsPerPixelY(), 15.0f);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int cornerLeft = screenWidth - kWidth - 2;
    const int cornerTop = screenHeight - kHeight - 2;
    const struct {
        const char* name;
        TaskbarPosition taskbar;
        POINT expected;
    } cases[] = {
        {"left", {ABE_LEFT, {0, 0, 60, screenHeight}}, {cornerLeft, cornerTop}},
        {"top", {ABE_TOP, {0, 0, screenWidth, 40}}, {cornerLeft, cornerTop}},
        {"right", {ABE_RIGHT, {screenWidth - 60, 0, screenWidth, screenHeight}}, {cornerLeft - 60, cornerTop}},
        {"bottom", {ABE_BOTTOM, {0, screenHeight - 40, screenWidth, screenHeight}}, {cornerLeft, cornerTop - 40}},
        {"a failed query", TaskbarPosition{}, {cornerLeft, cornerTop}},
        {"unknown edge", {7, {0, 0, 10, 10}}, {7, 9}},
    };
    for (const auto& c : cases) {
        Popup popup;
        ASSERT_TRUE(popup.get());
        const std::optional<POINT> placed = PlaceAboveTaskbar(popup.get(), [&] { return c.taskbar; });
        RECT outer{};
        ASSERT_TRUE(GetWindowRect(popup.get(), &outer));
        EXPECT_EQ(outer.left, c.expected.x) << c.name;
        EXPECT_EQ(outer.top, c.expected.y) << c.name;
        EXPECT_EQ(outer.right - outer.left, kWidth) << c.name;
        EXPECT_EQ(outer.bottom - outer.top, kHeight) << c.name;
        EXPECT_EQ(placed.has_value(), c.taskbar.edge <= ABE_BOTTOM) << c.name;
        if (placed) {
            EXPECT_EQ(placed->x, c.expected.x) << c.name;
            EXPECT_EQ(placed->y, c.expected.y) << c.name;
        }
    }
}

TEST(PlaceAboveTaskbar, RefusesWhatIsNoWindowAndAsksTheShellByDefault) {
    EXPECT_FALSE(PlaceAboveTaskbar(nullptr, [] { return TaskbarPosition{}; }));
    // The shell's own answer must place the window somewhere on the screen.
    Popup popup;
    ASSERT_TRUE(popup.get());
    const TaskbarPosition shell = QueryTaskbarPosition();
    ASSERT_LE(shell.edge, static_cast<UINT>(ABE_BOTTOM));
    const std::optional<POINT> placed = PlaceAboveTaskbar(popup.get());
    ASSERT_TRUE(placed);
    EXPECT_GE(placed->x, 0);
    EXPECT_GE(placed->y, 0);
}

}  // namespace
