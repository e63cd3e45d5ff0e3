// The custom scan dialog FrmAdvScan through its own skinned host under Wine:
// the defaults on opening, the enabling rules, the answers, the go-ahead
// without a location, the browse loop through a folder-browser seam, the
// wheel, the choices across repaints and resizes, and the layout read back
// from the form's and the page's surfaces.
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/shared/scan_location.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/frm_adv_scan.h"
#include "app/dialogs/frm_cg.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;
using app::dialogs::FrmAdvScan;

// A null control gives a default-built variant, and the result of Get is dropped. BoolOf and
// TextOf therefore look at the type tag before they read the value.
comkit::Variant ValueOf(forms::HostedControl* control, const wchar_t* property) {
    comkit::Variant value;
    if (control) (void)control->Get(property, &value);
    return value;
}
// Whatever is not a VT_BOOL reads as false, so a null control looks like a cleared switch. Only a
// true result shows that the property was really there.
bool BoolOf(forms::HostedControl* control, const wchar_t* property) {
    const comkit::Variant value = ValueOf(control, property);
    // VARIANT_TRUE is -1, not 1, hence the comparison with VARIANT_FALSE.
    return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
}
// A null BSTR is a valid empty string, but a std::wstring must not be built from a null pointer.
// The text is copied into the result before the local variant goes out of scope.
std::wstring TextOf(forms::HostedControl* control) {
    const comkit::Variant value = ValueOf(control, L"Text");
    return value.get().vt == VT_BSTR && value.get().bstrVal ? value.get().bstrVal : L"";
}

// GoogleTest builds a new fixture for each test, so no test sees the dialog, queued answers or
// recorded messages of another. The location, the pending dialog and the current message box are
// reached through free functions instead, so a test sets or checks those itself.
class AdvScanTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, so TearDown
    // has to cope with a half-finished setup.
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        hosts.SetContentForm(FormHost::AdvScan, &dialog);
        ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 700));
        ASSERT_TRUE(owner.Open(40, 40, 700, 500));
        // Leaves a location behind on purpose: OpensWithTheDefaultsAndNoLocation then proves that
        // opening the dialog empties it.
        SetScanLocation(L"left over");
    }
    // Runs before any member is destroyed, so the hosts let go while the dialog and the owner
    // window still exist. The owner may never have opened if SetUp stopped early, hence the check.
    void TearDown() override {
        hosts.ReleaseFormHosts();
        hosts.DestroyHosts();
        if (owner.Loaded()) owner.Unload();
    }

    // Static because it runs while the fixture is still being constructed, as the initialiser of
    // dialog. The lambdas keep only the fixture's pointer. The queue and the lists they use are
    // declared ahead of dialog, so they exist before it and outlive it; keep that order.
    static app::dialogs::AdvScanServices Services(AdvScanTest* test) {
        app::dialogs::AdvScanServices services;
        // Answers with the key itself, so the tests compare keys and need no language file. The
        // megabyte unit gets its real short text because the layout test looks for its ink beside
        // the size fields.
        services.text = [](const std::wstring& key) {
            if (key == L"TEXT_MEGABYTE") return std::wstring(L"MB");
            return key;
        };
        // Joins key and piece, so a title and a text under the same key can be told apart: piece 0
        // of TDESC_SCAN_LOC_EMPTY becomes "TDESC_SCAN_LOC_EMPTY:0".
        services.textPart = [](const std::wstring& key, int32_t piece) { return key + L":" + std::to_wstring(piece); };
        // Stands in for the folder browser. Each call records its caption and takes the next
        // queued answer, so the number of captions is the number of times the dialog asked. With
        // the queue empty it returns an empty string, the same answer the cancel case queues.
        services.folderBrowse = [test](HWND, const std::wstring& caption) {
            test->browseCaptions_.push_back(caption);
            if (test->browseAnswers_.empty()) return std::wstring();
            const std::wstring answer = test->browseAnswers_.front();
            test->browseAnswers_.pop_front();
            return answer;
        };
        // Copies the message box parameters at the moment of the call, since a later message may
        // replace them, and answers at once without opening a window.
        services.showMessage = [test](HWND) {
            test->messages_.push_back(CurrentMessageBox());
            return test->messageAnswer_;
        };
        return services;
    }

    // Being visible is not enough: the host's timer must have stopped and its alpha must be full,
    // so that the steps act on a dialog that has finished appearing.
    bool Shown() {
        return dialog.Loaded() && IsWindowVisible(dialog.Window()) && !hosts.Host(FormHost::AdvScan).TimerRunning() &&
               hosts.Host(FormHost::AdvScan).Alpha() >= 255;
    }
    // Runs the steps while the dialog is up. The script has to exist before ShowDialogHost is
    // called, because the steps work during that call, and one of them must close the dialog for
    // it to return. A step that returns false is tried again, so it must not have changed anything
    // by then.
    bool ShowWith(std::vector<vt::Script::Step> steps) {
        HWND content = nullptr;
        // The dialog has no window until it is opened, so the first step fills in content, which
        // the script reads through its address. Being declared before the script, content also
        // outlives it.
        steps.insert(steps.begin(), [&] {
            content = dialog.Window();
            return Shown();
        });
        vt::Script script(std::move(steps), &content, 15000);
        PendingDialog() = kDialogAdvScan;
        const bool shown = hosts.ShowDialogHost(FormHost::AdvScan, owner.Window());
        // True only if the dialog came up and all steps ended in time, so a step that keeps
        // returning false fails the test too.
        return shown && script.Finished() && !script.TimedOut();
    }
    void ExpectDefaults() {
        for (const wchar_t* name : {L"RadScanProcesses", L"RadScanAllExts", L"RadScanArch", L"RadSizeLimit"})
            EXPECT_TRUE(BoolOf(dialog.Control(name), L"Value")) << name;
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadScanExcluded"), L"Value"));
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadScanRegistry"), L"Value"));
        EXPECT_FALSE(dialog.Control(L"RadScanRegistry")->Visible());
        // The extension pair is cleared and disabled because RadScanAllExts is on. The archive
        // pair is enabled because RadScanArch is on, with item 0 chosen.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", i), L"Value"));
            EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", i), L"Enabled"));
            EXPECT_EQ(BoolOf(dialog.Control(L"RadDetectArch", i), L"Value"), i == 0);
            EXPECT_TRUE(BoolOf(dialog.Control(L"RadDetectArch", i), L"Enabled"));
        }
        EXPECT_EQ(TextOf(dialog.Control(L"TxtFileExts")), L"*.*;");
        EXPECT_FALSE(BoolOf(dialog.Control(L"TxtFileExts"), L"Enabled"));
        // The order is smallest and largest file, then smallest and largest archive, as the scan
        // parameters show further down.
        const wchar_t* sizes[] = {L"0", L"5", L"0", L"10"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(TextOf(dialog.SizeField(i)), sizes[i]);
            EXPECT_TRUE(BoolOf(dialog.SizeField(i), L"Enabled"));
        }
    }

    // Declared first, so it is built before the other members and destroyed after them.
    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    std::deque<std::wstring> browseAnswers_;
    std::vector<std::wstring> browseCaptions_;
    std::vector<MessageBoxParams> messages_;
    // For the question whether to browse again, 1 means yes and 2 means no.
    int32_t messageAnswer_ = 1;
    // Declared before hosts, which is given its address in SetUp, so hosts is destroyed first.
    FrmAdvScan dialog{Services(this)};
    FormHosts hosts;
    vt::OwnerWindow owner;
};

TEST_F(AdvScanTest, OpensWithTheDefaultsAndNoLocation) {
    ASSERT_TRUE(ShowWith({[&] {
        EXPECT_TRUE(dialog.PageBuilt());
        ExpectDefaults();
        EXPECT_EQ(ScanLocation(), L"");
        EXPECT_EQ(dialog.Location(), L"");
        EXPECT_TRUE(SUCCEEDED(dialog.FrameResult())) << std::hex << dialog.FrameResult();
        EXPECT_TRUE(SUCCEEDED(dialog.PageResult())) << std::hex << dialog.PageResult();
        // PressButton counts from 0 and the answer is one higher: button 2 gives 3, button 1 gives
        // 2 and button 0 gives 1.
        dialog.PressButton(2);
        return true;
    }}));
    EXPECT_EQ(dialog.Answer(), 3);
    EXPECT_EQ(PendingDialog(), kDialogMessageBox);
}

TEST_F(AdvScanTest, TheSwitchesAndPairsFollowTheEnablingRules) {
    ASSERT_TRUE(ShowWith({[&] {
        forms::HostedControl* exts = dialog.Control(L"TxtFileExts");
        dialog.SwitchClicked(L"RadScanAllExts", false);
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadNoAllExt", 0), L"Value"));
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Enabled"));
        // Switching off all extensions picks item 0 of the pair, which leaves the field locked;
        // only item 1 opens it.
        EXPECT_FALSE(BoolOf(exts, L"Enabled"));
        EXPECT_EQ(TextOf(exts), L"*.*;");
        dialog.NoAllExtClicked(1);
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", 0), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Value"));
        EXPECT_TRUE(BoolOf(exts, L"Enabled"));
        dialog.NoAllExtClicked(1);  // the set item stays set
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Value"));
        dialog.SwitchClicked(L"RadScanAllExts", true);
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", 0), L"Enabled"));
        // Going back to all extensions clears item 1 as well, so the field it had opened is locked
        // again.
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Value"));
        EXPECT_FALSE(BoolOf(exts, L"Enabled"));

        dialog.SwitchClicked(L"RadScanArch", false);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(BoolOf(dialog.Control(L"RadDetectArch", i), L"Value"));
            EXPECT_FALSE(BoolOf(dialog.Control(L"RadDetectArch", i), L"Enabled"));
        }
        // Switching archives off cleared both items, so switching them on has to choose one again,
        // and that is item 0.
        dialog.SwitchClicked(L"RadScanArch", true);
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadDetectArch", 0), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadDetectArch", 1), L"Enabled"));
        dialog.DetectArchClicked(1);
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadDetectArch", 0), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadDetectArch", 1), L"Value"));

        dialog.SwitchClicked(L"RadSizeLimit", false);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(BoolOf(dialog.SizeField(i), L"Enabled"));
        dialog.SwitchClicked(L"RadSizeLimit", true);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(BoolOf(dialog.SizeField(i), L"Enabled"));
        dialog.PressButton(1);
        return true;
    }}));
    EXPECT_EQ(dialog.Answer(), 2);
}

TEST_F(AdvScanTest, GoAheadWithoutALocationTellsAndStaysThenAChosenOneAnswersOne) {
    ASSERT_TRUE(ShowWith({[&] {
        // No location is chosen yet, so the first press must show the message and leave the dialog
        // open.
        dialog.PressButton(0);
        EXPECT_TRUE(dialog.Loaded());
        EXPECT_EQ(messages_.size(), 1u);
        // EXPECT lets the step run on after a mismatch, so the list is checked before it is
        // indexed. ASSERT cannot be used here: it returns without a value, and a step returns
        // bool.
        if (!messages_.empty()) {
            EXPECT_EQ(messages_[0].title, L"TDESC_SCAN_LOC_EMPTY:0");
            EXPECT_EQ(messages_[0].text, L"TDESC_SCAN_LOC_EMPTY:1");
        }
        dialog.SwitchClicked(L"RadScanExcluded", true);
        dialog.SwitchClicked(L"RadScanArch", false);
        // The spaces are trimmed before the answer is judged: what is left is "C:\", three
        // characters, and it is accepted without a second question. The two-character "D:" in the
        // browse loop test is refused.
        browseAnswers_ = {L"  C:\\  "};
        dialog.BrowseLocation();
        EXPECT_EQ(dialog.Location(), L"C:\\");
        EXPECT_EQ(ScanLocation(), L"C:\\");
        // The repaint after the choice keeps the user's choices.
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadScanExcluded"), L"Value"));
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadScanArch"), L"Value"));
        dialog.PressButton(0);
        return true;
    }}));
    ASSERT_EQ(browseCaptions_.size(), 1u);
    EXPECT_EQ(browseCaptions_[0], L"TEXT_BROWSE_SCAN_LOC");
    EXPECT_EQ(dialog.Answer(), 1);
    // The go-ahead's answer is also left in the shared message box parameters, where the caption
    // box test reads its 4.
    EXPECT_EQ(CurrentMessageBox().answer, 1);
    // Read after the dialog has closed, so the choices have to outlive its controls.
    const AdvancedScanChoices& choices = dialog.Choices();
    EXPECT_TRUE(choices.scanExcluded);
    EXPECT_FALSE(choices.scanArchives);
    EXPECT_TRUE(choices.scanProcesses);
    EXPECT_TRUE(choices.scanAllExtensions);
    EXPECT_EQ(choices.fileExtensions, L"*.*;");
    EXPECT_EQ(choices.sizeLimits[1], L"5");
    EXPECT_EQ(choices.sizeLimits[3], L"10");
    EXPECT_EQ(ScanLocation(), L"C:\\");
}

// Typed into each field as the keyboard gives it (the whole text selected
// first), then every option clicked that leaves the fields alone: the fields
// keep what was typed, and the go-ahead's scan parameters carry it.
TEST_F(AdvScanTest, WhatIsTypedSurvivesEveryOptionClickAndReachesTheScan) {
    // The edit is the child of the control's own window, so the messages go to that child. With
    // the whole text selected, the first character replaces the old text and the rest follow it:
    // "10" becomes "60", not "1060". SendMessageW returns once each character is handled, so the
    // text is complete when the helper ends.
    const auto type = [](forms::HostedControl* field, const std::wstring& text) {
        const HWND edit = GetWindow(field->Window(), GW_CHILD);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    };
    const std::wstring sizes[] = {L"1", L"50", L"2", L"60"};
    ASSERT_TRUE(ShowWith({[&] {
        dialog.SwitchClicked(L"RadScanAllExts", false);
        dialog.NoAllExtClicked(1);  // the field for the extensions
        type(dialog.Control(L"TxtFileExts"), L"*.exe;");
        for (int i = 0; i < 4; ++i) type(dialog.SizeField(i), sizes[i]);
        // These run in turn, each on the state the last one left. Archives and the size limit go
        // off and on again, because disabling a field and enabling it must not bring its default
        // text back. The last entry is a plain repaint.
        const std::function<void()> clicks[] = {
            [&] { dialog.SwitchClicked(L"RadScanProcesses", false); },
            [&] { dialog.SwitchClicked(L"RadScanExcluded", true); },
            [&] { dialog.SwitchClicked(L"RadScanArch", false); },
            [&] { dialog.SwitchClicked(L"RadScanArch", true); },
            [&] { dialog.DetectArchClicked(1); },
            [&] { dialog.NoAllExtClicked(1); },
            [&] { dialog.SwitchClicked(L"RadSizeLimit", false); },
            [&] { dialog.SwitchClicked(L"RadSizeLimit", true); },
            [&] { dialog.ObjectPaintEx(0); },
        };
        for (size_t click = 0; click < std::size(clicks); ++click) {
            // Adds the position in the list to a failure message, so it shows which click lost the
            // text.
            SCOPED_TRACE(click);
            clicks[click]();
            EXPECT_EQ(TextOf(dialog.Control(L"TxtFileExts")), L"*.exe;");
            for (int i = 0; i < 4; ++i) EXPECT_EQ(TextOf(dialog.SizeField(i)), sizes[i]);
        }
        browseAnswers_ = {L"C:\\data\\"};
        dialog.BrowseLocation();
        dialog.PressButton(0);
        return true;
    }}));
    ASSERT_EQ(dialog.Answer(), 1);
    ScanParams params;
    // The parameters are reset first and the dialog's choices are then laid over them.
    ResetScanParams(params);
    SetupAdvancedScan(params, ScanLocation(), dialog.Choices(), ScanPresetSources{});
    // The chosen folder already ends in a backslash, so the mask follows directly.
    EXPECT_EQ(params.Targets, L"C:\\data\\*.*");
    EXPECT_EQ(params.ScanOnlyPEExtensions, kOff);
    EXPECT_EQ(params.Extensions, L"0.exe***");
    EXPECT_EQ(params.UseSizeLimit, kOn);
    // The fields hold megabytes and the scan takes bytes: 50 becomes 50 * 1048576 = 52428800. Such
    // whole numbers are exact in a double, so EXPECT_EQ is enough.
    EXPECT_EQ(params.MinFileSize, 1 * 1048576.0);
    EXPECT_EQ(params.MaxFileSize, 50 * 1048576.0);
    EXPECT_EQ(params.MinArchiveSize, 2 * 1048576.0);
    EXPECT_EQ(params.MaxArchiveSize, 60 * 1048576.0);
    // Archives were switched off and on, which chose item 0, and the click on item 1 came after
    // that, so item 1 is what the scan gets.
    EXPECT_EQ(params.DetectArchiveByHeader, kOn);
    EXPECT_EQ(params.ScanProcesses, kOff);
}

TEST_F(AdvScanTest, TheCaptionBoxAnswersFour) {
    EXPECT_EQ(dialogs::HostOfDialog(kDialogAdvScan), FormHost::AdvScan);
    ASSERT_TRUE(ShowWith({[&] {
        // Clicks the real window inside the caption box instead of calling PressButton, so the
        // whole way from the mouse to the answer is tried.
        vt::ClickWindow(vt::FirstVisibleChild(dialog.CaptionBox()->Window()));
        return true;
    }}));
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_EQ(CurrentMessageBox().answer, 4);
    EXPECT_EQ(PendingDialog(), kDialogMessageBox);
}

TEST_F(AdvScanTest, TheBrowseLoopAsksAgainOnAShortAnswerAndACancelKeepsTheLocation) {
    // 3 + 40 + 1 = 44 characters, too long for the button, so its caption has to be shortened.
    const std::wstring longPath = L"C:\\" + std::wstring(40, L'a') + L"\\";
    ASSERT_TRUE(ShowWith({[&] {
        // "D:" is refused with a message, the yes asks again, and the second answer is accepted:
        // one message for two questions.
        browseAnswers_ = {L"D:", longPath};
        messageAnswer_ = 1;  // yes: browse again
        dialog.BrowseLocation();
        EXPECT_EQ(messages_.size(), 1u);
        if (!messages_.empty()) {
            EXPECT_EQ(messages_[0].title, L"TDESC_SELECTED_LOC_INVALID:0");
        }
        EXPECT_EQ(dialog.Location(), longPath);
        const comkit::Variant shown = ValueOf(dialog.LocationButton(), L"Caption");
        EXPECT_EQ(shown.get().vt, VT_BSTR);
        if (shown.get().vt == VT_BSTR) {
            // The first 15 characters, three dots and the last 15 make 33: "C:\" with 12 letters
            // in front, 14 letters and the backslash at the end.
            EXPECT_EQ(std::wstring(shown.get().bstrVal), longPath.substr(0, 15) + L"..." + longPath.substr(longPath.size() - 15));
        }
        // The button stays inside the viewport.
        const RECT button = vt::PlaceInParent(dialog.LocationButton()->Window());
        EXPECT_LE(button.right, dialog.Viewport()->ScaleWidth());
        EXPECT_GE(button.left, 0);

        browseAnswers_ = {L""};  // cancelled
        dialog.BrowseLocation();
        EXPECT_EQ(dialog.Location(), longPath);
        // Refused like "D:", but the no ends the loop, and the earlier location must stand.
        browseAnswers_ = {L"E:"};
        messageAnswer_ = 2;  // no
        dialog.BrowseLocation();
        EXPECT_EQ(dialog.Location(), longPath);
        EXPECT_EQ(ScanLocation(), longPath);
        dialog.PressButton(2);
        return true;
    }}));
    // One caption for each question: "D:", the long path, the cancel and "E:".
    EXPECT_EQ(browseCaptions_.size(), 4u);
    EXPECT_EQ(dialog.Answer(), 3);
}

// Coming up, the dialog clicks its page, so the wheel reaches the page
// without the user clicking it first.
TEST_F(AdvScanTest, ThePageHasTheFocusOnceTheDialogIsUp) {
    ASSERT_TRUE(ShowWith({[&] {
        // The window can still be disabled after Shown is satisfied. Nothing has been done yet at
        // this point, so the step can be tried again.
        if (!IsWindowEnabled(dialog.Window())) return false;  // still fading in
        EXPECT_EQ(GetFocus(), dialog.Page()->Window());
        dialog.PressButton(2);
        return true;
    }}));
}

// The wheel as the system sends it, to the page under the cursor: a notch
// towards the user (-120) moves 32 down, and neither end is passed.
TEST_F(AdvScanTest, AWheelMessageMovesThePageBy32WithinTheRange) {
    ASSERT_TRUE(ShowWith({[&] {
        const HWND page = dialog.Page()->Window();
        // The high word carries the signed distance and the low word the keys held, here none. The
        // message is handled before SendMessageW returns, so the position can be checked at once.
        const auto notch = [page](short delta) { SendMessageW(page, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); };
        const int32_t maximum = dialog.ScrollMaximum();
        // The page needs room for more than two notches, or the first one could be cut short at
        // the end of the range.
        EXPECT_GT(maximum, 64);
        notch(-120);
        EXPECT_EQ(dialog.ScrollValue(), 32);
        // The page window itself moves up inside the viewport, so its top is the scroll value with
        // the sign turned. The bar must show the same value.
        EXPECT_EQ(vt::PlaceInParent(page).top, -32);
        LONG barValue = -1;
        EXPECT_HRESULT_SUCCEEDED(dialog.ScrollBar()->GetLong(L"Value", barValue));
        EXPECT_EQ(barValue, 32);
        notch(120);
        // The first notch back brings 32 to 0, and this one must change nothing.
        notch(120);
        EXPECT_EQ(dialog.ScrollValue(), 0);
        EXPECT_EQ(vt::PlaceInParent(page).top, 0);
        // Up to 3200 down in all, meant to run past the end. The page must stop exactly at the
        // maximum, even where that is no multiple of 32.
        for (int i = 0; i < 100; ++i) notch(-120);
        EXPECT_EQ(dialog.ScrollValue(), maximum);
        EXPECT_EQ(vt::PlaceInParent(page).top, -maximum);
        dialog.PressButton(2);
        return true;
    }}));
}

// A repaint and a resize of the window keep the user's choices, and the
// page keeps its scrolled share within the new viewport.
TEST_F(AdvScanTest, ChoicesAndTheScrolledShareSurviveRepaintAndResize) {
    ASSERT_TRUE(ShowWith({[&] {
        const int32_t maximum = dialog.ScrollMaximum();
        // Halfway down, so that a lost share shows up whether the page jumps to the top or to the
        // end.
        dialog.ScrollTo(maximum / 2);
        dialog.SwitchClicked(L"RadScanProcesses", false);
        dialog.SwitchClicked(L"RadSizeLimit", false);
        dialog.SwitchClicked(L"RadScanAllExts", false);
        dialog.NoAllExtClicked(1);
        dialog.ObjectPaintEx(0);
        EXPECT_NEAR(dialog.ScrollValue(), maximum / 2, 1);

        RECT before{};
        GetWindowRect(dialog.Window(), &before);
        const int grow = 120;
        SetWindowPos(dialog.Window(), nullptr, 0, 0, before.right - before.left + 40,
                     before.bottom - before.top + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(dialog.Window(), &client);
        const RECT viewport = vt::PlaceInParent(dialog.Viewport()->Window());
        // 54 above the viewport and 80 below it make the 134, as the layout test also finds.
        EXPECT_EQ(viewport.bottom - viewport.top, client.bottom - 134);
        // A viewport 120 taller leaves 120 less to scroll, but never less than 0. With a maximum
        // of 500 and the page at 250, the new maximum is 380 and the page stands at 190; the
        // tolerance of 1 below allows for rounding.
        EXPECT_EQ(dialog.ScrollMaximum(), std::max(0, maximum - grow));
        EXPECT_NEAR(dialog.ScrollValue(), dialog.ScrollMaximum() / 2, 1);
        EXPECT_EQ(vt::PlaceInParent(dialog.Page()->Window()).top, -dialog.ScrollValue());

        EXPECT_FALSE(BoolOf(dialog.Control(L"RadScanProcesses"), L"Value"));
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadSizeLimit"), L"Value"));
        EXPECT_FALSE(BoolOf(dialog.SizeField(0), L"Enabled"));
        EXPECT_FALSE(BoolOf(dialog.Control(L"RadScanAllExts"), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"RadNoAllExt", 1), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Control(L"TxtFileExts"), L"Enabled"));
        // Without a location the go-ahead would only show its message and the dialog would stay
        // open.
        browseAnswers_ = {L"C:\\"};
        dialog.BrowseLocation();
        dialog.PressButton(0);
        return true;
    }}));
    EXPECT_EQ(dialog.Answer(), 1);
    const AdvancedScanChoices& choices = dialog.Choices();
    EXPECT_FALSE(choices.scanProcesses);
    EXPECT_FALSE(choices.useSizeLimit);
    EXPECT_FALSE(choices.scanAllExtensions);
    EXPECT_FALSE(choices.onlyPeExtensions);
}

TEST_F(AdvScanTest, LayoutIsReadBackFromTheFormAndThePage) {
    ASSERT_TRUE(ShowWith({[&] {
        const vt::WindowPixels s(dialog.Window());
        const int W = s.width(), H = s.height();
        const uint32_t green = vt::Rgb(35, 179, 28);
        // Rows 35 and 49 are the ends of the upper green band. Rows 34 and 50 lie just outside it:
        // plain ground above, the shadow below.
        EXPECT_EQ(s.At(W / 2, 35), green);
        EXPECT_EQ(s.At(W / 2, 49), green);
        EXPECT_EQ(s.At(W - 5, 34), vt::Rgb(0xF0, 0xF0, 0xF0));
        EXPECT_LT(vt::Red(s.At(W - 5, 50)), 0xF0) << "shadow line";
        EXPECT_EQ(s.At(W - 5, H - 79), green);
        EXPECT_EQ(s.At(W - 5, H - 65), green);

        const RECT viewport = vt::PlaceInParent(dialog.Viewport()->Window());
        EXPECT_EQ(viewport.left, 30);
        EXPECT_EQ(viewport.top, 54);
        // The viewport begins at 54 and so ends at H - 80, directly above the lower green band.
        EXPECT_EQ(viewport.bottom - viewport.top, H - 134);
        const RECT bar = vt::PlaceInParent(dialog.ScrollBar()->Window());
        EXPECT_EQ(bar.top, 54);
        EXPECT_EQ(bar.right, W - 8);
        const RECT go = vt::PlaceInParent(dialog.Button(0)->Window());
        const RECT back = vt::PlaceInParent(dialog.Button(1)->Window());
        EXPECT_EQ(go.right, W - 8);
        EXPECT_EQ(go.top, H - 50);
        // The buttons are placed from the right edge, each 8 away from its neighbour.
        EXPECT_EQ(back.right, go.left - 8);

        // The page picture at (10, 10), 70 x 70: ink inside, plain page around.
        const vt::WindowPixels page(dialog.Page()->Window());
        int inked = 0;
        for (int y = 10; y < 80; ++y)
            for (int x = 10; x < 80; ++x) inked += page.At(x, y) != vt::Rgb(0xF0, 0xF0, 0xF0);
        // 200 of the 4900 pixels show that a picture was drawn without tying the test to its exact
        // look.
        EXPECT_GT(inked, 200);
        EXPECT_EQ(page.At(5, 5), vt::Rgb(0xF0, 0xF0, 0xF0));

        // Each size field level with its row text, and with its unit inside the viewport.
        const int visible = dialog.Viewport()->ScaleWidth();
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const RECT field = vt::PlaceInParent(dialog.SizeField(i)->Window());
            EXPECT_EQ(field.top, dialog.SizeRowTop(i));
            EXPECT_LE(field.right, visible);
            int unitInk = 0;
            // Counts dark pixels from the field's right edge to the edge of the viewport. The
            // ground is 0xF0, so red below 0xA0 is text, and a unit pushed out of view would leave
            // the count at zero.
            for (int y = field.top; y < field.bottom; ++y)
                for (int x = field.right; x < visible; ++x) unitInk += vt::Red(page.At(x, y)) < 0xA0;
            EXPECT_GT(unitInk, 5) << "MB beside the field";
        }
        // RadScanRegistry is left out because it is hidden.
        for (const wchar_t* name : {L"RadScanProcesses", L"RadScanAllExts", L"RadScanArch", L"RadSizeLimit",
                                    L"RadScanExcluded"}) {
            const RECT place = vt::PlaceInParent(dialog.Control(name)->Window());
            EXPECT_LE(place.right, visible) << name;
        }
        dialog.PressButton(2);
        return true;
    }}));
}

}  // namespace
