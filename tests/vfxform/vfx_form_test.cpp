// VFXForm at work under Wine with a test content form: the modal chain of a
// show, the fade-in and fade-out values tick by tick with the backdrop kept
// 5 pixels around the content, a close during the fade-in, minimize and
// restore of a top-level window, dragging and resizing by mouse messages
// with the minimum size kept, WM_GETMINMAXINFO, and the message-box kind.
#include "libs/forms/twips.h"
#include "libs/vfxform/frm_bg.h"
#include "libs/vfxform/vfx_form.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/vfxform/modal_script.h"
#include "tests/vfxform/test_content_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace veltrane;
namespace vt = veltrane::testing;
using namespace veltrane::vfx;
using vt::Script;
using vt::TestContentForm;

// The rectangle stays all zero if the window no longer exists.
RECT RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Answers 0 when the window has no layered attributes to read.
BYTE WindowAlpha(HWND window) {
    BYTE alpha = 0;
    GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr);
    return alpha;
}

// A plain owner for the dialog kinds.
class OwnerForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestHostOwner"; }
};

// What one timer tick left behind. The first alpha is the host's own counter, which may pass 255;
// the other two are the values that the content window and the backdrop really carry. Fields of a
// window that is not loaded stay zero.
struct TickRecord {
    LONG alpha;
    BYTE contentAlpha;
    BYTE layerAlpha;
    RECT content;
    RECT backdrop;
    bool contentEnabled;
};

// Sets up a complete host with a content form and a backdrop, and records the state after each
// tick. ShowForm does not return until the show is over, so a test prepares a Script beforehand,
// lets it act during the show, and checks the records afterwards.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(common.registration());
        ASSERT_HRESULT_SUCCEEDED(graph.registration());
        host = std::make_unique<VFXForm>();
        ASSERT_HRESULT_SUCCEEDED(host->Created());
        host->SetBGForm(std::make_unique<FrmBG>(nullptr));
        host->SetActiveForm(&content);
        // The last three values are the shadow colour. The leading 1 is the slide direction, which
        // makes the fade-in move upwards.
        ASSERT_HRESULT_SUCCEEDED(host->SetWindowStruct2(1, 0, 4, 32, 68));
        host->SetTickObserver([this] {
            TickRecord record{};
            record.alpha = host->Alpha();
            // On the tick that ends a show the content is already unloaded, so its fields in that
            // record stay zero.
            if (content.Loaded()) {
                record.contentAlpha = WindowAlpha(content.Window());
                record.content = RectOf(content.Window());
                record.contentEnabled = content.Enabled();
            }
            record.layerAlpha = host->Blend().SourceConstantAlpha;
            if (host->BGForm() && host->BGForm()->Loaded()) record.backdrop = RectOf(host->BGForm()->Window());
            ticks.push_back(record);
        });
    }
    // The tick list is declared after the host and would be destroyed before it. Ending the host
    // here keeps all that its observer writes to alive until the host is gone.
    void TearDown() override { host.reset(); }

    void TopLevel(LONG width = 300, LONG height = 200, LONG captionHeight = 60, bool fixed = false) {
        // Width and height go in twice, as the starting size and as the minimum size, so in these
        // tests a window can grow but not shrink below its start.
        host->SetWindowStruct(kTopLevel, width, height, width, height, L"Host test", captionHeight, 0, fixed, true);
    }
    // Loads the owner on first use and hands out the same window afterwards, so several shows in
    // one test can share it.
    HWND OwnerWindow() {
        if (!owner.Loaded()) {
            forms::FormOptions options;
            options.style = WS_POPUP;
            options.position = POINT{50, 50};
            owner.Load(L"Owner", 700, 500, options);
            owner.Show();
        }
        return owner.Window();
    }
    // The tests wait for this before they ask for a close, so Closing() has to be true already
    // when the window rests after its fade-in, and not just once a close was requested.
    bool FadedIn() const { return content.Loaded() && !host->TimerRunning() && host->Closing(); }
    // Posting lets the running modal loop deliver the message, instead of unloading the form from
    // inside the script's own tick.
    void Post(UINT message) { PostMessageW(content.Window(), message, 0, 0); }
    // A step: once the window has faded in, ask it to close.
    Script::Step CloseOnceFadedIn() {
        return [this] {
            // Stored on each attempt, before the check, so the script has a window to destroy if
            // the fade-in never ends and the time limit is reached.
            contentWindow = content.Window();
            if (!FadedIn()) return false;
            Post(TestContentForm::kCloseMessage);
            return true;
        };
    }

    // The apartment comes first so that it is destroyed last, after the forms and the host.
    vt::ComApartment apartment;
    vt::RegisteredLibrary common{vt::StagedLibrary(L"Libraries\\Common.dll")};
    vt::RegisteredLibrary graph{vt::StagedLibrary(L"Libraries\\Graph.dll")};
    OwnerForm owner;
    TestContentForm content;
    std::unique_ptr<VFXForm> host;
    std::vector<TickRecord> ticks;
    HWND contentWindow = nullptr;
};

// Widened from BYTE to int, so that a failed comparison prints numbers and not characters.
std::vector<int> ContentAlphas(const std::vector<TickRecord>& ticks) {
    std::vector<int> alphas;
    for (const TickRecord& t : ticks) alphas.push_back(t.contentAlpha);
    return alphas;
}

// The backdrop is the content grown by 5 pixels on every side.
void ExpectBackdropAround(const RECT& content, const RECT& backdrop, const char* when) {
    // A content of 300 by 200 therefore has a backdrop of 310 by 210.
    EXPECT_EQ(backdrop.left, content.left - 5) << when;
    EXPECT_EQ(backdrop.top, content.top - 5) << when;
    EXPECT_EQ(backdrop.right, content.right + 5) << when;
    EXPECT_EQ(backdrop.bottom, content.bottom + 5) << when;
}

TEST_F(HostTest, ShowFormAnswersFalseWithoutFormsOrOwner) {
    // A second host without any forms; the fixture's own host already has both.
    VFXForm bare;
    ASSERT_HRESULT_SUCCEEDED(bare.Created());
    bare.SetWindowStruct(kTopLevel, 300, 200, 300, 200, L"", 60, 0, false, false);
    EXPECT_FALSE(bare.ShowForm(nullptr));  // no forms at all
    bare.SetActiveForm(&content);
    EXPECT_FALSE(bare.ShowForm(nullptr));  // no backdrop
    // The content is taken away before the backdrop is added, so that the content is now the only
    // form missing.
    bare.SetActiveForm(nullptr);
    bare.SetBGForm(std::make_unique<FrmBG>(nullptr));
    EXPECT_FALSE(bare.ShowForm(nullptr));  // no content
    // A dialog is always shown with an owner.
    host->SetWindowStruct(kDialog, 300, 200, 300, 200, L"", 60, 0, true, false);
    // This host has both forms, so the missing owner alone is the reason for the refusal.
    EXPECT_FALSE(host->ShowForm(nullptr));
    EXPECT_FALSE(content.Loaded());
    // 0 is not among the answers in the message box table below, so a caller can tell a box that
    // was never shown.
    EXPECT_EQ(host->ShowMsgBox(L"text", 0, nullptr, L"OK", L"", L""), 0);
    // A shadow colour outside a byte is an overflow, and nothing changes.
    EXPECT_EQ(host->SetWindowStruct2(0, 0, 256, 0, 0), DISP_E_OVERFLOW);
    // The first call goes one above the byte range, this one goes one below it, and in another
    // channel.
    EXPECT_EQ(host->SetWindowStruct2(0, 0, 0, -1, 0), DISP_E_OVERFLOW);
}

// The alpha moves by 40 a tick. It reaches 280 after seven ticks, which the window shows as 255,
// and falls from there through 240 to 0 in seven more, which makes the 14 ticks expected.
TEST_F(HostTest, FadesInOverSevenTicksAndACloseRequestFadesOutBeforeTheUnload) {
    TopLevel();
    // Built before ShowForm, because its timer has to be running when the modal loop starts; after
    // ShowForm returns there is nothing left to drive.
    Script script({CloseOnceFadedIn()}, &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(script.TimedOut());
    ASSERT_EQ(ticks.size(), 14u);
    // The last tick unloads the content: only the backdrop's 5 is seen after it.
    EXPECT_EQ(ContentAlphas(std::vector<TickRecord>(ticks.begin(), ticks.end() - 1)),
              (std::vector<int>{40, 80, 120, 160, 200, 240, 255, 240, 200, 160, 120, 80, 40}));
    // The constant pushed to the backdrop is expected to end at 5, although the host's own counter
    // goes on to 0.
    EXPECT_EQ(ticks[13].layerAlpha, 5);
    // The counter is not clamped: 7 * 40 = 280. The fade-out counts down from there, which is why
    // its first value is 240 and not 215.
    EXPECT_EQ(ticks[6].alpha, 280);
    EXPECT_EQ(ticks[13].alpha, 0);
    // Stops before the last tick, whose record has no content rectangle to compare.
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(ticks[i].layerAlpha, ticks[i].contentAlpha) << "tick " << i;
        ExpectBackdropAround(ticks[i].content, ticks[i].backdrop, "at a tick");
        // Disabled while fading; enabled once faded in.
        EXPECT_EQ(ticks[i].contentEnabled, i == 6) << "tick " << i;
    }
    // Slide direction 1 fades in upwards; a close of a top-level window
    // fades out upwards too (direction 0), one pixel per tick.
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(ticks[i].content.top, ticks[i - 1].content.top - 1) << i;
    // Starts at 7, so the first fade-out tick is compared with the resting place and must already
    // have moved by one pixel.
    for (size_t i = 7; i < 13; ++i) EXPECT_EQ(ticks[i].content.top, ticks[i - 1].content.top - 1) << i;
    EXPECT_EQ(ticks[0].content.right - ticks[0].content.left, 300);
    EXPECT_EQ(ticks[0].content.bottom - ticks[0].content.top, 200);
    // After the show both windows are unloaded, the layer bitmap is freed and the timer is
    // stopped, which is what lets the same host be shown again.
    EXPECT_FALSE(content.Loaded());
    EXPECT_FALSE(host->BGForm()->Loaded());
    EXPECT_TRUE(host->Layer().Empty());
    EXPECT_FALSE(host->TimerRunning());

    // A second show starts from the alpha the first left (0) and works alike.
    ticks.clear();
    // Becomes the current script in place of the first. The step stores the window handle afresh,
    // since the content is loaded again for this show.
    Script again({CloseOnceFadedIn()}, &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    EXPECT_EQ(ticks.size(), 14u);
}

// Covers two host settings at once: a form that chooses its own position at load, and the topmost
// state during and after the fade.
TEST_F(HostTest, AContentThatPlacesItselfComesToRestThereAndThePairIsTopmostAtEachFadeEnd) {
    TopLevel();
    content.placeAt = POINT{100, 120};
    host->KeepContentPlace(true);
    host->SetTopmostAtFadeEnd(true);
    // Reads the state from the extended style.
    auto topmost = [](HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    bool backdropTopmostWhileFading = false, topmostAtRest = false;
    RECT rest{};
    Script script({[&] {
                       // Passes as soon as the content is loaded, so the backdrop is looked at
                       // early in the show.
                       contentWindow = content.Window();
                       if (!content.Loaded()) return false;
                       // The backdrop is topmost from its creation (Wine would not make it so
                       // later, once it owns the content).
                       backdropTopmostWhileFading = topmost(host->BGForm()->Window());
                       return true;
                   },
                   [&] {
                       if (!FadedIn()) return false;
                       // Measured before the close is posted, because the fade-out slides the
                       // window further up.
                       rest = RectOf(content.Window());
                       topmostAtRest = topmost(content.Window());
                       Post(TestContentForm::kCloseMessage);
                       return true;
                   }},
                  &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_TRUE(backdropTopmostWhileFading);
    EXPECT_TRUE(topmostAtRest);
    // Started one whole slide (7 ticks of a pixel) below its place, it rises
    // to rest exactly where it put itself.
    ASSERT_GE(ticks.size(), 7u);
    EXPECT_EQ(ticks[0].content.left, 100);
    // It starts at 120 + 7 = 127 and the first tick has already lifted it by one. Six more ticks
    // bring it to 120.
    EXPECT_EQ(ticks[0].content.top, 126);
    EXPECT_EQ(rest.left, 100);
    EXPECT_EQ(rest.top, 120);
    ExpectBackdropAround(ticks[6].content, ticks[6].backdrop, "at rest");
}

// The close arrives after three ticks. The fade-out starts from 120 and not from full alpha,
// giving 80, 40 and a last tick at 0.
TEST_F(HostTest, CloseDuringTheFadeInFadesOutFromTheAlphaReached) {
    TopLevel();
    bool asked = false;
    // Takes the place of the fixture's observer, because the close has to be posted at an exact
    // tick, and the script's own 10 ms timer could not promise that. The rectangles are not needed
    // here and stay empty.
    host->SetTickObserver([&] {
        ticks.push_back({host->Alpha(), WindowAlpha(content.Window()), host->Blend().SourceConstantAlpha, {}, {}, false});
        // The record was added just above, so this is the third tick, at alpha 120. The posted
        // message is handled before the next timer tick.
        if (ticks.size() == 3 && !asked) {
            asked = true;
            Post(TestContentForm::kCloseMessage);
        }
    });
    Script script({[&] {
                      contentWindow = content.Window();
                      // This step never finishes. The script is here to know the content window
                      // and to enforce the time limit.
                      return false;
                  }},
                  &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    EXPECT_FALSE(script.TimedOut());
    // Three ticks up and three down.
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ContentAlphas(std::vector<TickRecord>(ticks.begin(), ticks.end() - 1)),
              (std::vector<int>{40, 80, 120, 80, 40}));
    EXPECT_EQ(ticks[5].layerAlpha, 5);
}

// Goes through two rounds: fade in, minimize, restore with a second fade-in, minimize again, then
// a close in the minimized state. Each fade takes seven ticks, so four fades make 28.
TEST_F(HostTest, MinimizeFadesOutDownRestoreFadesInAndCloseWhileMinimizedPasses) {
    TopLevel();
    size_t ticksAtMinimized = 0;
    RECT backdropWhileMinimized{};
    size_t ticksAtSecondMinimize = 0;
    Script script(
        {
            [&] {
                contentWindow = content.Window();
                if (!FadedIn()) return false;
                Post(TestContentForm::kMinimizeMessage);
                return true;
            },
            [&] {
                // The window becomes iconic at the end of the fade-out, so waiting for it also
                // waits for the last tick.
                if (!IsIconic(content.Window())) return false;
                // Noted inside the step, because the restore below starts more ticks.
                ticksAtMinimized = ticks.size();
                backdropWhileMinimized = RectOf(host->BGForm()->Window());
                ShowWindow(content.Window(), SW_RESTORE);
                return true;
            },
            [&] {
                if (!FadedIn()) return false;
                Post(TestContentForm::kMinimizeMessage);
                return true;
            },
            [&] {
                if (!IsIconic(content.Window())) return false;
                ticksAtSecondMinimize = ticks.size();
                content.Unload();  // passes at once: no animation while minimized
                return true;
            },
        },
        &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(script.TimedOut());
    ASSERT_EQ(ticksAtMinimized, 14u);
    EXPECT_EQ(ticks[13].contentAlpha, 5);
    // The minimize fade-out slides down (the last tick finds it minimized).
    for (size_t i = 8; i < 13; ++i) EXPECT_EQ(ticks[i].content.top, ticks[i - 1].content.top + 1) << i;
    // While minimized the backdrop is out of sight.
    EXPECT_LT(backdropWhileMinimized.right, 0);
    EXPECT_LT(backdropWhileMinimized.bottom, 0);
    // Restored: a fade-in sliding up, Minimized reset once.
    ASSERT_GE(ticks.size(), 21u);
    // Ticks 14 to 20 are the second fade-in, so this is its seventh and last.
    EXPECT_EQ(ticks[20].contentAlpha, 255);
    // Begins at 15, because tick 14 is the first of this fade and the record before it belongs to
    // the minimized window.
    for (size_t i = 15; i < 21; ++i) EXPECT_EQ(ticks[i].content.top, ticks[i - 1].content.top - 1) << i;
    // The window was minimized twice but restored once, and the reset belongs to the restore.
    EXPECT_EQ(content.resets, 1);
    EXPECT_EQ(ticksAtSecondMinimize, 28u);
    // The same count as at the second minimize, so the close added no tick.
    EXPECT_EQ(ticks.size(), 28u);
    EXPECT_FALSE(content.Loaded());
}

// The whole mouse sequence runs in a single step while the window rests. Results are collected in
// a structure and checked after the show has ended.
TEST_F(HostTest, DragAndResizeByMouseKeepTheBackdropAroundAndTheMinimumSize) {
    TopLevel(300, 200, 60);
    struct Observed {
        RECT before{}, afterDrag{}, afterGrow{}, afterShrink{}, backdropAfterGrow{}, backdropAfterDrag{};
        TrackingMode dragMode{}, cornerMode{}, belowCaption{};
        bool buttonDownBelowCaption = true;
        POINT minTrack{};
        LRESULT minMaxAnswer = 0;
    } seen;
    // Sent and not posted, so the host has dealt with the message when the call returns and its
    // state can be read on the next line. The coordinates are relative to the content's client
    // area.
    auto send = [&](UINT message, int x, int y) {
        SendMessageW(content.Window(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    };
    Script script({[&] {
                       contentWindow = content.Window();
                       if (!FadedIn()) return false;
                       seen.before = RectOf(content.Window());
                       // Inside the 60 pixel caption and away from the borders, so it starts a
                       // drag. The move to (30, 25) is an offset of 20 across and 15 down.
                       send(WM_LBUTTONDOWN, 10, 10);
                       seen.dragMode = host->Tracking();
                       send(WM_MOUSEMOVE, 30, 25);
                       send(WM_LBUTTONUP, 30, 25);
                       seen.afterDrag = RectOf(content.Window());
                       seen.backdropAfterDrag = RectOf(host->BGForm()->Window());

                       // Two pixels from the right and bottom edges of the 300 by 200 window,
                       // which counts as its corner.
                       send(WM_LBUTTONDOWN, 298, 198);
                       seen.cornerMode = host->Tracking();
                       send(WM_MOUSEMOVE, 340, 230);
                       seen.afterGrow = RectOf(content.Window());
                       seen.backdropAfterGrow = RectOf(host->BGForm()->Window());
                       // Far inside the minimum size, while the same corner is still being held.
                       send(WM_MOUSEMOVE, 5, 5);
                       send(WM_LBUTTONUP, 5, 5);
                       seen.afterShrink = RectOf(content.Window());

                       // Below the caption and clear of the borders, so the press must start
                       // neither a drag nor a resize.
                       send(WM_LBUTTONDOWN, 100, 150);
                       seen.belowCaption = host->Tracking();
                       seen.buttonDownBelowCaption = host->ButtonDown();
                       send(WM_LBUTTONUP, 100, 150);

                       // Zeroed, so the minimum size read afterwards must have been written by the
                       // host.
                       MINMAXINFO info{};
                       seen.minMaxAnswer =
                           SendMessageW(content.Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
                       seen.minTrack = info.ptMinTrackSize;
                       Post(TestContentForm::kCloseMessage);
                       return true;
                   }},
                  &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(seen.dragMode, TrackingMode::Drag);
    EXPECT_EQ(seen.afterDrag.left, seen.before.left + 20);
    EXPECT_EQ(seen.afterDrag.top, seen.before.top + 15);
    ExpectBackdropAround(seen.afterDrag, seen.backdropAfterDrag, "after the drag");
    EXPECT_EQ(seen.cornerMode, TrackingMode::BottomRight);
    // The new size is the pointer's position, not the old size plus the movement: from 298 to 340
    // is a movement of 42, which would have given 342.
    EXPECT_EQ(seen.afterGrow.right - seen.afterGrow.left, 340);
    EXPECT_EQ(seen.afterGrow.bottom - seen.afterGrow.top, 230);
    ExpectBackdropAround(seen.afterGrow, seen.backdropAfterGrow, "after the corner resize");
    // Never below the minimum, on the far edges too.
    EXPECT_EQ(seen.afterShrink.right - seen.afterShrink.left, 300);
    EXPECT_EQ(seen.afterShrink.bottom - seen.afterShrink.top, 200);
    EXPECT_EQ(seen.belowCaption, TrackingMode::None);
    EXPECT_FALSE(seen.buttonDownBelowCaption);
    EXPECT_EQ(seen.minMaxAnswer, 1);
    EXPECT_EQ(seen.minTrack.x, 300);
    EXPECT_EQ(seen.minTrack.y, 200);
    // Loading paints once, so the others must have come from the show and the resizing.
    EXPECT_GT(content.paints, 2);
}

// The same kind of press that would resize a window by its border has to be ignored here, while
// the caption still drags.
TEST_F(HostTest, FixedSizeDialogOnlyDragsByItsCaption) {
    host->SetWindowStruct(kDialog, 300, 200, 300, 200, L"", 60, 0, true, false);
    TrackingMode border{}, caption{};
    // A value the form would not give, so a step that never ran cannot pass for the expected null
    // pointer.
    LPCWSTR pointerAfterBorder = L"unset";
    Script script({[&] {
                      contentWindow = content.Window();
                      if (!FadedIn()) return false;
                      // Two pixels from the left edge and below the caption. The move comes before
                      // the press, so both chances to set a sizing pointer are covered.
                      SendMessageW(content.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 100));
                      SendMessageW(content.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 100));
                      border = host->Tracking();
                      pointerAfterBorder = content.MousePointer();
                      SendMessageW(content.Window(), WM_LBUTTONUP, 0, MAKELPARAM(2, 100));
                      SendMessageW(content.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
                      caption = host->Tracking();
                      SendMessageW(content.Window(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
                      Post(TestContentForm::kCloseMessage);
                      return true;
                  }},
                  &contentWindow);
    EXPECT_TRUE(host->ShowForm(OwnerWindow()));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(border, TrackingMode::None);
    EXPECT_EQ(pointerAfterBorder, nullptr);  // hovering and pressing never set a sizing pointer
    EXPECT_EQ(caption, TrackingMode::Drag);
    // The owner must be usable again once the dialog has ended.
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
}

// The caption box of Pallisk.dll drives the host as in the program: its
// close button fades the window out and ends the show; its minimize button
// fades it out into the minimized state; a restore fades it in again; a
// close while minimized passes at once.
TEST_F(HostTest, CaptionBoxClosesAndMinimizesThroughTheHost) {
    // Declared before Pallisk, so it is registered first and unregistered last.
    vt::RegisteredLibrary mirrask(vt::StagedLibrary(L"Libraries\\Mirrask.dll"));
    vt::RegisteredLibrary pallisk(vt::StagedLibrary(L"Libraries\\Pallisk.dll"));
    ASSERT_HRESULT_SUCCEEDED(pallisk.registration());
    TopLevel();
    // Must be set before the show, because the form reads it while loading.
    content.withCaptionBox = true;
    // Presses and releases the button found at the given x inside the caption box. The search
    // answers with the box itself when no child lies there, which counts as a miss, as does a box
    // that is not loaded.
    auto click = [&](int x) {
        forms::HostedControl* box = content.CaptionBox();
        if (!box) return false;
        HWND button = ChildWindowFromPointEx(box->Window(), POINT{x, 10}, CWP_SKIPINVISIBLE);
        if (!button || button == box->Window()) return false;
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return true;
    };
    bool boxLoaded = false, minimizeClicked = false, closeClicked = false, closeWhileMinimized = false;
    size_t ticksWhenMinimized = 0;
    Script script(
        {
            [&] {
                contentWindow = content.Window();
                if (!FadedIn()) return false;
                boxLoaded = content.CaptionBox() != nullptr;
                // The result is kept and checked after the show. On a miss the window never
                // becomes iconic, and the script's time limit ends the show.
                minimizeClicked = click(10);
                return true;
            },
            [&] {
                if (!IsIconic(content.Window())) return false;
                ticksWhenMinimized = ticks.size();
                ShowWindow(content.Window(), SW_RESTORE);
                return true;
            },
            [&] {
                if (!FadedIn()) return false;
                // The box is 96 pixels wide: 80 falls on the close button at its right end, as 10
                // fell on the minimize button at its left.
                closeClicked = click(80);
                return true;
            },
        },
        &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_TRUE(boxLoaded);
    EXPECT_TRUE(minimizeClicked);
    EXPECT_TRUE(closeClicked);
    EXPECT_EQ(ticksWhenMinimized, 14u);  // fade-in, then the minimize fade-out
    EXPECT_EQ(ticks.size(), 28u);         // the restore's fade-in, then the close's fade-out
    EXPECT_EQ(content.resets, 1);

    // Minimized again by the box, then closed by the box while minimized.
    ticks.clear();
    Script again(
        {
            [&] {
                contentWindow = content.Window();
                if (!FadedIn()) return false;
                // Returning the result of the click makes the script try again on its next tick
                // until a button was hit.
                return click(10);
            },
            [&] {
                if (!IsIconic(content.Window())) return false;
                // The click is sent straight to the button's window, so it works although the form
                // is minimized. The close that follows passes without a fade.
                closeWhileMinimized = click(80);
                return true;
            },
        },
        &contentWindow);
    EXPECT_TRUE(host->ShowForm(nullptr));
    ASSERT_FALSE(again.TimedOut());
    EXPECT_TRUE(closeWhileMinimized);
    // Seven ticks in and seven for the minimize.
    EXPECT_EQ(ticks.size(), 14u);  // no animation for the close while minimized
    EXPECT_FALSE(content.Loaded());
}

// One row of the answer table: the style asked for, the button pressed, the answer expected from
// ShowMsgBox, and whether the second and third buttons are to be seen.
struct MessageCase {
    LONG style;
    LONG pressed;
    LONG answer;
    bool button2, button3;
};

TEST_F(HostTest, MessageBoxKindAnswersByItsTable) {
    host->SetWindowStruct(kDialog, 450, 300, 450, 300, L"", 60, 2, true, false);
    // The answer depends on style and button together: the second button of style 1 and the third
    // of style 2 both give 6, while the second of style 3 gives 4.
    const MessageCase cases[] = {
        {1, 2, 6, true, false}, {0, 0, 2, false, false}, {2, 3, 6, true, true}, {3, 2, 4, true, false}};
    for (const MessageCase& c : cases) {
        int heightSeen = 0, lineHeight = 0;
        // Lives for one pass of the loop. Its destructor clears the current script, so it has to
        // be gone before the next one is built.
        Script script({[&] {
                          contentWindow = content.Window();
                          if (!FadedIn()) return false;
                          // Both heights are measured during the show, while the form is loaded.
                          heightSeen = content.ScaleHeight();
                          lineHeight = content.TextHeight(L"A");
                          // Set before the close is posted, so it is in place when the host asks
                          // the content for its result.
                          content.pressed = c.pressed;
                          Post(TestContentForm::kCloseMessage);
                          return true;
                      }},
                      &contentWindow);
        EXPECT_EQ(host->ShowMsgBox(L"Delete the file?", c.style, OwnerWindow(), L"Yes", L"No", L"Cancel"), c.answer)
            << "style " << c.style;
        ASSERT_FALSE(script.TimedOut());
        EXPECT_EQ(content.message, L"Delete the file?");
        EXPECT_EQ(content.messageAlignment, 2);
        EXPECT_EQ(content.buttons[1].visible, c.button2) << c.style;
        EXPECT_EQ(content.buttons[2].visible, c.button3) << c.style;
        // One line of text: the height of "A" plus 280 pixels.
        EXPECT_EQ(heightSeen, lineHeight + 280) << c.style;
    }
    // The window was set up as a dialog, and showing a message box changed its kind.
    EXPECT_EQ(host->WindowKindNow(), kMessageBox);
}

}  // namespace
