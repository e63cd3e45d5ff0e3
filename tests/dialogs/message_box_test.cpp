// The message box FrmMsg on the dialog frame, shown through its own skinned
// window host over a plain owner window under Wine: every combination of
// the three captions with every answer a user can give (real clicks on the
// buttons' and the caption box's windows), PendingDialog back at 0 after
// each close, the button row, the band and its shadow and the texts read
// back from the form's own surface, and the double-click in the top band.
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/frm_msg.h"
#include "libs/comkit/late_binding.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;
using app::dialogs::FrmMsg;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        hosts.SetContentForm(FormHost::Msg, &box);
        ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
        ASSERT_TRUE(owner.Open(40, 40, 700, 500));
    }
    void TearDown() override {
        hosts.ReleaseFormHosts();
        hosts.DestroyHosts();
        if (owner.Loaded()) owner.Unload();
    }

    // The box is up, faded in and laid out.
    bool Shown() {
        return box.Loaded() && IsWindowVisible(box.Window()) && !hosts.Host(FormHost::Msg).TimerRunning() &&
               hosts.Host(FormHost::Msg).Alpha() >= 255;
    }

    // Shows the box with the steps run in turn while it is up; false when
    // the show did not end by itself.
    bool ShowWith(std::vector<vt::Script::Step> steps) {
        HWND content = nullptr;
        steps.insert(steps.begin(), [&] {
            content = box.Window();
            return Shown();
        });
        vt::Script script(std::move(steps), &content, 15000);
        const bool shown = hosts.ShowDialogHost(FormHost::Msg, owner.Window());
        return shown && script.Finished() && !script.TimedOut();
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    FrmMsg box;
    FormHosts hosts;
    vt::OwnerWindow owner;
};

struct Captions {
    const wchar_t* button1;
    const wchar_t* button2;
    const wchar_t* button3;
};

// Every combination of empty and set captions.
std::vector<Captions> AllCaptionSets() {
    std::vector<Captions> sets;
    for (int mask = 0; mask < 8; ++mask)
        sets.push_back({mask & 1 ? L"OK" : L"", mask & 2 ? L"Retry" : L"", mask & 4 ? L"Leave it" : L""});
    return sets;
}

TEST_F(MessageBoxTest, EveryCaptionSetAnswersEachButtonAndTheCaptionBox) {
    for (const Captions& captions : AllCaptionSets()) {
        const std::wstring texts[3] = {captions.button1, captions.button2, captions.button3};
        // The answers a user can give: each shown button, and the close box.
        std::vector<int32_t> answers;
        for (int i = 0; i < 3; ++i)
            if (!texts[i].empty()) answers.push_back(i + 1);
        answers.push_back(4);
        for (int32_t answer : answers) {
            SCOPED_TRACE(::testing::Message() << "captions " << !texts[0].empty() << !texts[1].empty()
                                              << !texts[2].empty() << ", answer " << answer);
            CurrentMessageBox().answer = 77;  // an earlier dialog's answer: the parameters clear it
            SetMsgBoxParams(L"Title", L"The text of the box.", 0, texts[0], texts[1], texts[2]);
            PendingDialog() = 99;
            std::vector<bool> visible(3);
            ASSERT_TRUE(ShowWith({[&] {
                for (int i = 0; i < 3; ++i) visible[static_cast<size_t>(i)] = box.Button(i)->Visible();
                EXPECT_EQ(CurrentMessageBox().answer, 0);
                if (answer == 4)
                    vt::ClickWindow(vt::FirstVisibleChild(box.CaptionBox()->Window()));
                else
                    vt::ClickWindow(box.Button(answer - 1)->Window());
                return true;
            }}));
            for (int i = 0; i < 3; ++i) EXPECT_EQ(visible[static_cast<size_t>(i)], !texts[i].empty()) << "button " << i;
            EXPECT_EQ(CurrentMessageBox().answer, answer);
            EXPECT_EQ(PendingDialog(), 0);
            EXPECT_FALSE(box.Loaded());
            EXPECT_TRUE(IsWindowEnabled(owner.Window()));
        }
    }
}

TEST_F(MessageBoxTest, AHiddenFirstButtonStillPlacesTheSecondAndAPressWhileClosingChangesNothing) {
    SetMsgBoxParams(L"Title", L"Text", 0, L"", L"Second", L"");
    ASSERT_TRUE(ShowWith({[&] {
        const RECT first = vt::PlaceInParent(box.Button(0)->Window());
        const RECT second = vt::PlaceInParent(box.Button(1)->Window());
        // 8 pixels left of where the hidden first button stands.
        EXPECT_EQ(second.right, first.left - 8);
        EXPECT_EQ(second.top, box.ScaleHeight() - 50);
        vt::ClickWindow(box.Button(1)->Window());
        // The host fades the box out; a second press is not a second answer.
        vt::ClickWindow(vt::FirstVisibleChild(box.CaptionBox()->Window()));
        return true;
    }}));
    EXPECT_EQ(CurrentMessageBox().answer, 2);
}

TEST_F(MessageBoxTest, ButtonsStandInARowEightPixelsApartFiftyAboveTheBottom) {
    SetMsgBoxParams(L"Title", L"Text", 0, L"OK", L"Retry", L"Leave it");
    ASSERT_TRUE(ShowWith({[&] {
        const int W = box.ScaleWidth(), H = box.ScaleHeight();
        EXPECT_EQ(W, 450);
        EXPECT_EQ(H, 300);
        int right = W - 8;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            HWND button = box.Button(i)->Window();
            const RECT place = vt::PlaceInParent(button);
            EXPECT_EQ(place.right, right);
            EXPECT_EQ(place.top, H - 50);
            // The button's own pixels: its green face inside the corners.
            const vt::WindowPixels face(button);
            EXPECT_GT(face.width(), 10);
            if (face.width() <= 10) break;
            const uint32_t middleLeft = face.At(2, face.height() / 2);
            EXPECT_LT(std::abs(vt::Red(middleLeft) - 0x23), 40);
            EXPECT_GT(vt::Green(middleLeft), 0x80);
            right = place.left - 8;
        }
        // The caption box: close button only, 4 pixels from the top right.
        const RECT caption = vt::PlaceInParent(box.CaptionBox()->Window());
        EXPECT_EQ(caption.right, W - 4);
        EXPECT_EQ(caption.top, 4);
        EXPECT_EQ(caption.right - caption.left, 32);
        vt::ClickWindow(vt::FirstVisibleChild(box.CaptionBox()->Window()));
        return true;
    }}));
}

// Black over the light grey at the shadow's alphas.
int Shadowed(int alpha) { return (0xF0 * (255 - alpha) + 127) / 255; }

TEST_F(MessageBoxTest, BandShadowAndHeaderAreDrawnOnTheFormsSurface) {
    SetMsgBoxParams(L"", L"", 0, L"OK", L"", L"");
    ASSERT_TRUE(ShowWith({[&] {
        const vt::WindowPixels s(box.Window());
        const int H = s.height();
        EXPECT_HRESULT_SUCCEEDED(box.PaintResult());
        EXPECT_HRESULT_SUCCEEDED(box.PictureResult());
        EXPECT_HRESULT_SUCCEEDED(box.FrameResult());
        for (int x : {0, 200, s.width() - 1}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(s.At(x, H - 80), vt::Rgb(0xF0, 0xF0, 0xF0));
            EXPECT_EQ(s.At(x, H - 79), vt::Rgb(35, 179, 28));
            EXPECT_EQ(s.At(x, H - 65), vt::Rgb(35, 179, 28));
            const int shades[] = {Shadowed(40), Shadowed(20), Shadowed(5)};
            for (int line = 0; line < 3; ++line) {
                const uint32_t pixel = s.At(x, H - 64 + line);
                EXPECT_NEAR(vt::Red(pixel), shades[line], 1) << "line " << line;
                EXPECT_EQ(vt::Red(pixel), vt::Blue(pixel));
            }
            EXPECT_EQ(s.At(x, H - 61), vt::Rgb(0xF0, 0xF0, 0xF0));
        }
        // The header picture at (4, 4), 100 x 26: not the back colour.
        int drawn = 0;
        for (int y = 4; y < 30; ++y)
            for (int x = 4; x < 104; ++x) drawn += s.At(x, y) != vt::Rgb(0xF0, 0xF0, 0xF0);
        EXPECT_GT(drawn, 100);
        for (int y = 31; y < 60; ++y) EXPECT_EQ(s.At(60, y), vt::Rgb(0xF0, 0xF0, 0xF0));
        vt::ClickWindow(box.Button(0)->Window());
        return true;
    }}));
}

// The columns holding text pixels (darker than the back colour) between two rows.
std::pair<int, int> InkColumns(const vt::WindowPixels& s, int top, int bottom) {
    int first = s.width(), last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < s.width(); ++x)
            if (vt::Red(s.At(x, y)) < 0x90) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

int InkRows(const vt::WindowPixels& s, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < s.width(); ++x)
            if (vt::Red(s.At(x, y)) < 0x90) {
                ++rows;
                break;
            }
    return rows;
}

TEST_F(MessageBoxTest, TextsStayBetweenTenAndWidthLessTwentyTheTitleCutTheMessageWrapped) {
    const std::wstring longTitle(80, L'W');
    const std::wstring longText =
        L"This message is far too long for one line of the box, so the painter estimates several lines and "
        L"the drawing call wraps it at word boundaries inside the rectangle of the dialogs.";
    SetMsgBoxParams(longTitle, longText, 0, L"OK", L"", L"");
    ASSERT_TRUE(ShowWith({[&] {
        const vt::WindowPixels s(box.Window());
        const int W = s.width();
        // Between the header and the band: every text pixel inside 10 .. W - 20.
        const auto [first, last] = InkColumns(s, 62, s.height() - 80);
        EXPECT_GE(first, 10);
        EXPECT_LT(last, W - 20);
        // The cut title fills its rectangle nearly to both ends.
        const auto [titleFirst, titleLast] = InkColumns(s, 80, 100);
        EXPECT_LT(titleFirst, 40);
        EXPECT_GT(titleLast, W - 60);
        // The message takes more than one line below the title.
        EXPECT_GT(InkRows(s, 110, s.height() - 80), 30);
        vt::ClickWindow(box.Button(0)->Window());
        return true;
    }}));
}

TEST_F(MessageBoxTest, DoubleClickInTheTopSixtyPixelsWorksTheCaptionBoxAndTheBoxKeepsItsPlace) {
    struct Case {
        int y;
        LONG state;  // the caption box's maximize/restore state afterwards
    };
    for (const Case& c : {Case{60, 2}, Case{61, 0}, Case{10, 2}}) {
        SCOPED_TRACE(c.y);
        SetMsgBoxParams(L"Title", L"Text", 0, L"OK", L"", L"");
        RECT before{}, after{};
        LONG state = -1;
        ASSERT_TRUE(ShowWith({[&] {
            GetWindowRect(box.Window(), &before);
            const LPARAM at = MAKELPARAM(200, c.y);
            SendMessageW(box.Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(box.Window(), WM_LBUTTONUP, 0, at);
            SendMessageW(box.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageW(box.Window(), WM_LBUTTONUP, 0, at);
            comkit::Variant value;
            EXPECT_HRESULT_SUCCEEDED(comkit::LateGet(box.CaptionBox()->Object(), L"WindowState", &value.get()));
            state = value.get().lVal;
            GetWindowRect(box.Window(), &after);
            EXPECT_EQ(box.LastPressY(), static_cast<float>(c.y));
            vt::ClickWindow(box.Button(0)->Window());
            return true;
        }}));
        EXPECT_EQ(state, c.state);
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_EQ(CurrentMessageBox().answer, 1);
    }
}

}  // namespace
