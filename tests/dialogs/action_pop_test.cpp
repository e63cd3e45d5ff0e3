// The take-action dialog FrmActionPop through its own skinned host under
// Wine, over a real list view filled from a test "trtexp.sys": the options
// with ActionAllOnly, the refused choice with nothing marked, the flags the
// option and PrevFrame give, the files and rows afterwards, a file held
// open, the flags after every close, and the layout read back from the
// form's surface.
#include "app/core/listview/list_view_control.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/core/threats/threat_actions.h"
#include "app/dialogs/frm_action_pop.h"
#include "app/dialogs/frm_cg.h"
#include "libs/comkit/late_binding.h"
#include "outside/dbaccess/sql_text.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;
using app::dialogs::FrmActionPop;

// Runs the take-action dialog in its real modal host while the test fixture supplies everything
// around it. SetUp opens the database, hosts and list view, then binds the dialog to lambdas that
// read fixture fields, so a test sets its inputs by filling tables and assigning fields before it
// calls ShowWith. ShowWith plays script steps inside the modal loop and returns once the dialog
// has closed. What happened is then read from the recorded calls and messages, the flags, the list
// and the files on disk. The outcome key is also checked as a plain function, without a window.
bool BoolOf(forms::HostedControl* control, const wchar_t* property) {
    comkit::Variant value;
    if (!control || FAILED(control->Get(property, &value))) return false;
    return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
}

// The bound lambdas capture this, and the dialog gets raw pointers to list_, done_ and allOnly_,
// so the fixture must outlive every show. Each test gets a fresh fixture; state carries over only
// between shows within one test.
class ActionPopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        // Both tables are emptied so that the counts checked later come only from rows the test
        // itself adds.
        vt::ClearDetectionRows(program_.path(), L"AVSCAN");
        vt::ClearDetectionRows(program_.path(), L"MALQUEUE");
        ASSERT_TRUE(db_.OpenDatabase2((program_ / L"trtexp.sys").wstring(), L"", L"KWDvirlx4"));
        // The callback wraps a key in angle brackets, so the type names need no language file.
        types_.LoadMalwareTypeTable([](std::wstring_view key) { return L"<" + std::wstring(key) + L">"; });
        hosts.SetContentForm(FormHost::ActionPop, &dialog);
        ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
        ASSERT_TRUE(owner.Open(40, 40, 700, 500));
        // A child window needs its parent's handle, so this follows owner.Open. Without WS_VISIBLE
        // the list holds rows but is never painted over the owner.
        listWindow_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, owner.Window(),
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(listWindow_, nullptr);
        list_ = std::make_unique<ListViewControl>(listWindow_);
        app::dialogs::ActionPopBinding binding;
        // The captions drawn on the dialog get readable words; any other key comes back unchanged.
        binding.text = [](const std::wstring& key) {
            if (key == L"TEXT_QUA_ALL") return std::wstring(L"Quarantine all threats");
            if (key == L"TEXT_QUA_SELECTED") return std::wstring(L"Quarantine the selected threats");
            if (key == L"TEXT_REMOVE_ALL") return std::wstring(L"Remove all threats");
            if (key == L"TEXT_REMOVE_SELECTED") return std::wstring(L"Remove the selected threats");
            if (key == L"BUTTON_TAKEACTION") return std::wstring(L"Take action");
            if (key == L"BUTTON_CANCEL") return std::wstring(L"Cancel");
            return key;
        };
        // The key and the piece number stay visible in the result: piece 0 of TDESC_QUA_THREATS
        // becomes "TDESC_QUA_THREATS:0". The tests can thus tell which message was chosen, and its
        // title from its text, without depending on a translation.
        binding.textPart = [](const std::wstring& key, int32_t piece) { return key + L":" + std::to_wstring(piece); };
        binding.list = list_.get();
        // These lambdas read the fields when they are called, not when they are bound, so a test
        // may change selectedCount_, prevFrame_ or notListed_ between shows without binding again.
        binding.selectedCount = [this] { return selectedCount_; };
        binding.prevFrame = [this] { return prevFrame_; };
        binding.forceStopRefreshClean = [this] { ++cleanStops_; };
        // Records the flags, lets the test interfere through whileActing_, and only then runs the
        // real action on the rows and files. A call is therefore counted even when the action
        // fails afterwards.
        binding.takeAction = [this](ListViewControl& list, bool all, bool remove, bool queue) {
            calls_.push_back({all, remove, queue});
            if (whileActing_) whileActing_();
            return actions_.TakeActionOnThreats(list, false, all, remove, queue);
        };
        binding.detectionsNotListed = [this] { return notListed_; };
        binding.actionPopDone = &done_;
        binding.actionAllOnly = &allOnly_;
        // Takes the place of the modal message box: it copies the parameters the dialog has just
        // set and answers at once. A real box would start a second modal loop and wait for a press
        // that no step makes.
        binding.showMessage = [this](HWND) {
            messages_.push_back(CurrentMessageBox());
            return 1;
        };
        dialog.Bind(std::move(binding));
    }
    // Runs even when an assertion in SetUp has failed, hence the check that the owner was opened.
    // The hosts are released while the dialog and the owner window still exist.
    void TearDown() override {
        hosts.ReleaseFormHosts();
        hosts.DestroyHosts();
        if (owner.Loaded()) owner.Unload();
    }

    // The file really exists on disk, so a test can tell from its absence that the action reached
    // it.
    std::wstring File(const std::wstring& name) { return files_.WriteFile(name, "threat bytes").wstring(); }
    // The row reaches the list only through a later Fill. A failed assertion here leaves just this
    // helper: the test is marked as failed but runs on.
    void AddRow(const wchar_t* table, const std::wstring& name, const std::wstring& path) {
        ASSERT_TRUE(db_.AddRecord(table, L"MALNAME,MALARCH,MALPATH,AVACTION", db::SqlValueList({name, L"0", path, L"0"})));
    }
    // The columns are rebuilt on each call, so a test that fills the list several times does not
    // pile up more than four.
    void Fill(ThreatSource source) {
        list_->ClearColumns();
        for (int i = 0; i < 4; ++i) list_->AddColumn(L"");
        actions_.FillThreatList(*list_, source);
    }

    // Loaded is asked first, so the window is looked at only once there is one. The timer and
    // alpha conditions hold the steps back until the fade is over; pixels read earlier would be
    // blended.
    bool Shown() {
        return dialog.Loaded() && IsWindowVisible(dialog.Window()) && !hosts.Host(FormHost::ActionPop).TimerRunning() &&
               hosts.Host(FormHost::ActionPop).Alpha() >= 255;
    }
    // Puts a waiting step before the given ones, which returns false until the dialog is fully
    // shown. The result is true only if the host showed the dialog and all steps finished within
    // the time limit. One of the steps has to close the dialog, or the modal show goes on until
    // the script gives up.
    bool ShowWith(std::vector<vt::Script::Step> steps) {
        HWND content = nullptr;
        // Captures content by reference: the script watches the same variable, and it stays alive
        // because the modal show returns before this function does.
        steps.insert(steps.begin(), [&] {
            content = dialog.Window();
            return Shown();
        });
        vt::Script script(std::move(steps), &content, 15000);
        // Set before the show, so that a test finding kDialogMessageBox afterwards knows that the
        // dialog changed it.
        PendingDialog() = kDialogActionPop;
        const bool shown = hosts.ShowDialogHost(FormHost::ActionPop, owner.Window());
        return shown && script.Finished() && !script.TimedOut();
    }

    // The flags stand in the order of the takeAction parameters, so {true, false, true} reads as
    // all entries, quarantine, from the queue. The defaulted comparison lets whole vectors be
    // compared.
    struct Call {
        bool all, remove, queue;
        bool operator==(const Call&) const = default;
    };

    // The order of the members matters: they are built from the top and destroyed from the bottom.
    // The apartment therefore outlasts all the others, and db_ and types_ exist before actions_ is
    // built from them.
    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    vt::ProgramFolder program_{L"trtexp.sys"};
    vt::TempFolder files_;
    db::DbAccess db_;
    classification::MalwareTypeTable types_;
    ThreatActions actions_{db_, program_.path().wstring(), [](const std::wstring& k) { return L"<" + k + L">"; }, types_};
    FrmActionPop dialog;
    FormHosts hosts;
    vt::OwnerWindow owner;
    HWND listWindow_ = nullptr;
    std::unique_ptr<ListViewControl> list_;
    int32_t selectedCount_ = 0;
    // 10 stands for the queue and makes the dialog pass queue as true; with 19 it treats the list
    // as the scan's results.
    int32_t prevFrame_ = 19;
    int cleanStops_ = 0;
    app::dialogs::UnlistedDetections notListed_;  // detections of the scan its list lacks
    bool done_ = true;  // the load clears it
    bool allOnly_ = false;
    std::vector<Call> calls_;
    std::vector<MessageBoxParams> messages_;
    // Runs inside takeAction, after the call is recorded and before any file is touched. Empty
    // means no interference.
    std::function<void()> whileActing_;
};

TEST_F(ActionPopTest, AllOnlyOffersTheTwoOptionsForEveryEntry) {
    allOnly_ = true;
    ASSERT_TRUE(ShowWith({[&] {
        // The field started as true, so false here shows that loading the dialog wrote it.
        EXPECT_FALSE(done_);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Options 0 and 2 act on every entry, 1 and 3 on the marked ones only.
            const bool offered = i == 0 || i == 2;
            EXPECT_EQ(BoolOf(dialog.Option(i), L"Enabled"), offered);
            EXPECT_EQ(BoolOf(dialog.Option(i), L"Value"), i == 0);
            const forms::Label* label = dialog.Labels().Find(L"Label" + std::to_wstring(i + 1));
            // Not an ASSERT, because that returns without a value and this lambda must return a
            // bool. The check below keeps a missing label from being dereferenced.
            EXPECT_NE(label, nullptr);
            if (label) {
                EXPECT_EQ(label->ForeColor(), offered ? RGB(0, 0, 0) : FrmActionPop::kGreyText);
            }
        }
        // Read back: the darkest ink of each label is black, or the grey of a withheld option.
        const vt::WindowPixels s(dialog.Window());
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Starts at the lightest value and takes the minimum of the red channel over the
            // label's area, which is enough to tell black from grey. The areas are 40 pixels
            // apart: option 2 is read from y 130 to 162.
            int darkest = 255;
            for (int y = 50 + 40 * i; y < 50 + 40 * i + 33; ++y)
                for (int x = 64; x < 64 + 273 && x < s.width(); ++x) darkest = std::min(darkest, vt::Red(s.At(x, y)));
            if (i == 0 || i == 2)
                EXPECT_LT(darkest, 0x30);
            else
                EXPECT_NEAR(darkest, 0x80, 0x10);
        }
        dialog.PressButton(1);  // cancel
        return true;
    }}));
    EXPECT_FALSE(done_) << "cancel takes no action";
    EXPECT_FALSE(allOnly_) << "reset on every close";
    // ShowWith had set kDialogActionPop, so the close itself put this value back.
    EXPECT_EQ(PendingDialog(), kDialogMessageBox);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(ActionPopTest, AMarkedOnlyChoiceWithNothingMarkedIsRefusedAndAnotherChoiceWorks) {
    const std::wstring a = File(L"a.exe"), b = File(L"b.exe");
    AddRow(L"AVSCAN", L"Worm.A", a);
    AddRow(L"AVSCAN", L"Worm.B", b);
    Fill(ThreatSource::ScanResults);
    ASSERT_TRUE(ShowWith({[&] {
        // selectedCount_ is still 0, so both options for marked entries must be refused, each with
        // its own message and without closing the dialog.
        for (int refused : {1, 3}) {
            dialog.ChooseOption(refused);
            EXPECT_EQ(dialog.ActionChoice(), refused);
            dialog.PressButton(0);
            EXPECT_TRUE(dialog.Loaded()) << "stays open";
        }
        EXPECT_EQ(messages_.size(), 2u);
        for (const auto& m : messages_) {
            EXPECT_EQ(m.title, L"TDESC_SELECTED_LIST_EMPTY:0");
            EXPECT_EQ(m.text, L"TDESC_SELECTED_LIST_EMPTY:1");
            EXPECT_EQ(m.color, 0x80FFFFu);
        }
        EXPECT_TRUE(calls_.empty());
        EXPECT_EQ(list_->Count(), 2) << "nothing changed";
        // Dropped so that the single message counted after the close can only be the result of the
        // accepted press.
        messages_.clear();
        dialog.ChooseOption(2);
        // Option 3 was chosen last, so this shows that choosing another option clears the earlier
        // one.
        EXPECT_FALSE(BoolOf(dialog.Option(3), L"Value"));
        EXPECT_TRUE(BoolOf(dialog.Option(2), L"Value"));
        dialog.PressButton(0);
        return true;
    }}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, L"TDESC_REMOVED_THREATS:0");
    // Option 2 gives all and remove; the default frame 19 gives no queue. The two refused presses
    // left no entry.
    EXPECT_EQ(calls_, (std::vector<Call>{{true, true, false}}));
    EXPECT_EQ(cleanStops_, 1);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_TRUE(done_);
    EXPECT_EQ(PendingDialog(), kDialogMessageBox);
}

TEST_F(ActionPopTest, FlagsFollowTheOptionAndTheQueueAndAFailureIsTold) {
    // An even option sets all, options 2 and 3 set remove, and frame 10 sets queue. Option 3 from
    // frame 10 thus gives {false, true, true}.
    struct Case {
        const char* name;
        int option;
        int32_t prevFrame;
        Call call;
        bool marked;
    } cases[] = {
        {"quarantine all of the queue", 0, 10, {true, false, true}, false},
        {"quarantine the marked scan results", 1, 19, {false, false, false}, true},
        {"remove the marked of the queue", 3, 10, {false, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from empty tables and writes both files again, since the pass before
        // has taken at least one of them away.
        vt::ClearDetectionRows(program_.path(), L"AVSCAN");
        vt::ClearDetectionRows(program_.path(), L"MALQUEUE");
        const std::wstring kept = File(L"kept.exe"), acted = File(L"acted.exe");
        const wchar_t* table = c.prevFrame == 10 ? L"MALQUEUE" : L"AVSCAN";
        AddRow(table, L"Worm.Kept", kept);
        AddRow(table, L"Worm.Acted", acted);
        Fill(c.prevFrame == 10 ? ThreatSource::Queue : ThreatSource::ScanResults);
        // Rows count from 1. A tag is one digit followed by the path, and turning "0" into "2"
        // marks the row, here only the one for acted.exe.
        for (int32_t i = 1; i <= list_->Count(); ++i)
            if (c.marked && list_->Tag(i) == L"0" + acted) list_->SetTag(i, L"2" + acted);
        prevFrame_ = c.prevFrame;
        // Has to be set by hand to match the marks, because the dialog asks the binding for the
        // count. With 0 the marked-only options would be refused.
        selectedCount_ = c.marked ? 1 : 0;
        calls_.clear();
        ASSERT_TRUE(ShowWith({[&] {
            dialog.ChooseOption(c.option);
            dialog.PressButton(0);
            return true;
        }}));
        EXPECT_EQ(calls_, std::vector<Call>{c.call});
        // Indexed by the option number.
        const wchar_t* results[] = {L"TDESC_QUA_THREATS:0", L"TDESC_QUA_THREATS_SEL:0", L"TDESC_REMOVED_THREATS:0",
                                    L"TDESC_REMOVED_THREATS_SEL:0"};
        ASSERT_FALSE(messages_.empty());
        // messages_ is not cleared between the passes, so the last entry is the one that belongs
        // to this pass.
        EXPECT_EQ(messages_.back().title, results[c.option]);
        EXPECT_FALSE(std::filesystem::exists(acted));
        EXPECT_EQ(std::filesystem::exists(kept), c.marked) << "only the marked one when asked for the marked";
        EXPECT_TRUE(done_);
    }

    // Held open without delete sharing: the failure is told, and the entry stays pending.
    vt::ClearDetectionRows(program_.path(), L"MALQUEUE");
    const std::wstring held = File(L"held.exe");
    AddRow(L"MALQUEUE", L"Worm.Held", held);
    Fill(ThreatSource::Queue);
    prevFrame_ = 10;
    messages_.clear();
    const HANDLE handle = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ShowWith({[&] {
        dialog.PressButton(0);
        return true;
    }}));
    // Closed only after the show has returned, so the file was held during the whole action.
    CloseHandle(handle);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, L"TDESC_ACTION_NOT_TAKEN:0");
    EXPECT_TRUE(std::filesystem::exists(held));
    // Reads the table again, so the count tells what the database still holds rather than what was
    // left in the list view.
    Fill(ThreatSource::Queue);
    EXPECT_EQ(list_->Count(), 1) << "still pending in the queue";
}

TEST_F(ActionPopTest, TheOverlayShowsItForId10AndTheCaptionBoxClosesItWithoutAction) {
    EXPECT_EQ(dialogs::HostOfDialog(kDialogActionPop), FormHost::ActionPop);
    // Set so that the reset by this way of closing can be seen too.
    allOnly_ = true;
    ASSERT_TRUE(ShowWith({[&] {
        // Clicks the child window inside the caption box, so the close goes through the real
        // control and not through PressButton.
        vt::ClickWindow(vt::FirstVisibleChild(dialog.CaptionBox()->Window()));
        return true;
    }}));
    EXPECT_FALSE(dialog.Loaded());
    EXPECT_FALSE(done_);
    EXPECT_FALSE(allOnly_);
    EXPECT_EQ(PendingDialog(), kDialogMessageBox);
    EXPECT_TRUE(calls_.empty());
}

// A quick second press while the action runs (it lets messages through
// before it starts and per row) neither runs it again nor closes the dialog
// under it: the take-action and cancel buttons and the close box, pressed
// while it waits to start and while it works.
TEST_F(ActionPopTest, PressesWhileTheActionRunsDoNothing) {
    // Posted presses stay in the queue until something pumps messages, which the action does
    // before it starts. The other kind clicks at once, from within the running action. The handles
    // are fetched on each call because the dialog is loaded anew for each pass.
    const auto pressAll = [this](bool posted) {
        const HWND windows[] = {dialog.Button(0)->Window(), dialog.Button(1)->Window(),
                                vt::FirstVisibleChild(dialog.CaptionBox()->Window())};
        for (HWND window : windows) {
            if (posted) {
                PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            } else {
                vt::ClickWindow(window);
            }
        }
    };
    for (const bool whileWorking : {false, true}) {
        SCOPED_TRACE(whileWorking ? "while it works" : "while it waits to start");
        calls_.clear();
        messages_.clear();
        whileActing_ = nullptr;
        bool stillLoaded = false;
        if (whileWorking) whileActing_ = [&] {
            // Presses cancel and the close box as well, so reading Loaded straight afterwards
            // shows whether either of them closed the dialog in the middle of the action.
            pressAll(false);
            stillLoaded = dialog.Loaded();
        };
        ASSERT_TRUE(ShowWith({[&] {
            dialog.ChooseOption(0);
            if (!whileWorking) pressAll(true);  // in the queue when the action starts
            vt::ClickWindow(dialog.Button(0)->Window());
            return true;
        }}));
        // The take-action button was pressed twice in each pass, yet only one press may count.
        EXPECT_EQ(calls_.size(), 1u);
        EXPECT_EQ(messages_.size(), 1u);
        if (whileWorking) {
            EXPECT_TRUE(stillLoaded);
        }
        EXPECT_TRUE(done_);
        EXPECT_FALSE(dialog.Loaded());
    }
}

TEST_F(ActionPopTest, AnEmptyListStillGetsTheResultMessage) {
    Fill(ThreatSource::ScanResults);
    ASSERT_TRUE(ShowWith({[&] {
        dialog.ChooseOption(2);
        dialog.PressButton(0);
        return true;
    }}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, L"TDESC_REMOVED_THREATS:0");
    EXPECT_TRUE(done_);
}

// The scan's only detection could not be written, so its list is empty:
// quarantining "all" reaches nothing, and the box never says all threats
// were quarantined. The queue's list is not the scan's: its box is the option's.
TEST_F(ActionPopTest, AScanWhoseDetectionIsNotListedIsNeverCalledHandled) {
    // Named by the engine (the report names it), or named by nothing (an
    // engine ended before it could say).
    const struct {
        app::dialogs::UnlistedDetections notListed;
        const wchar_t* title;
    } cases[] = {{{1, 0}, L"TDESC_THREATS_NOT_LISTED:0"}, {{0, 1}, L"TDESC_THREATS_NOT_RECORDED:0"}};
    for (const auto& c : cases) {
        notListed_ = c.notListed;
        for (const int32_t prevFrame : {19, 10}) {
            SCOPED_TRACE(::testing::Message() << "frame " << prevFrame << ", unnamed " << c.notListed.unnamed);
            prevFrame_ = prevFrame;
            messages_.clear();
            // Neither table has rows here, so option 0 reaches nothing from either source.
            Fill(prevFrame == 10 ? ThreatSource::Queue : ThreatSource::ScanResults);
            ASSERT_TRUE(ShowWith({[&] {
                dialog.ChooseOption(0);
                dialog.PressButton(0);
                return true;
            }}));
            ASSERT_EQ(messages_.size(), 1u);
            // With {0, 1}, frame 19 must give TDESC_THREATS_NOT_RECORDED, while frame 10 gives
            // TDESC_QUA_THREATS for the same counts.
            EXPECT_EQ(messages_[0].title, prevFrame == 10 ? L"TDESC_QUA_THREATS:0" : c.title);
            EXPECT_TRUE(done_);
        }
    }
}

// The box after an option: what went wrong comes first, the option's own
// message only when every entry was dealt with, recorded, and listed.
TEST(ActionOutcome, TheBoxSaysDoneOnlyWhenEverythingWasDoneAndRecorded) {
    using Counts = ThreatActions::ActionCounts;
    // The counts are entries dealt with, files still in place, and whether the rows were saved.
    // The checks rank in that order: {1, 1, false} with one unlisted detection still gives
    // TDESC_ACTION_NOT_TAKEN, because a file left in place outranks both refused rows and missing
    // entries.
    const struct {
        const char* name;
        int option;
        Counts counts;
        bool queue;
        app::dialogs::UnlistedDetections notListed;  // named, unnamed
        const wchar_t* key;
    } cases[] = {
        {"all quarantined", 0, {2, 0, true}, false, {}, L"TDESC_QUA_THREATS"},
        {"the marked quarantined", 1, {1, 0, true}, false, {}, L"TDESC_QUA_THREATS_SEL"},
        {"all removed", 2, {2, 0, true}, true, {}, L"TDESC_REMOVED_THREATS"},
        {"the marked removed", 3, {1, 0, true}, true, {}, L"TDESC_REMOVED_THREATS_SEL"},
        {"an empty list", 0, {0, 0, true}, false, {}, L"TDESC_QUA_THREATS"},
        {"a file still in place", 0, {1, 1, true}, false, {}, L"TDESC_ACTION_NOT_TAKEN"},
        {"a file in place and rows refused", 2, {1, 1, false}, false, {1, 0}, L"TDESC_ACTION_NOT_TAKEN"},
        {"rows refused", 0, {2, 0, false}, false, {}, L"TDESC_ACTION_NOT_SAVED"},
        {"queue rows refused", 2, {1, 0, false}, true, {}, L"TDESC_ACTION_NOT_SAVED"},
        {"rows refused, one not listed", 0, {1, 0, false}, false, {1, 0}, L"TDESC_ACTION_NOT_SAVED"},
        {"rows refused, one unnamed", 0, {1, 0, false}, false, {0, 1}, L"TDESC_ACTION_NOT_SAVED"},
        // Named: the report names them. Unnamed (alone or beside named ones):
        // the report cannot name them all.
        {"one not listed", 0, {1, 0, true}, false, {1, 0}, L"TDESC_THREATS_NOT_LISTED"},
        {"the only one not listed", 2, {0, 0, true}, false, {1, 0}, L"TDESC_THREATS_NOT_LISTED"},
        {"one nothing named", 0, {1, 0, true}, false, {0, 1}, L"TDESC_THREATS_NOT_RECORDED"},
        {"two nothing named, the list empty", 2, {0, 0, true}, false, {0, 2}, L"TDESC_THREATS_NOT_RECORDED"},
        {"one named and one nothing named", 0, {1, 0, true}, false, {1, 1}, L"TDESC_THREATS_NOT_RECORDED"},
        {"the queue is not the scan's list", 0, {1, 0, true}, true, {1, 0}, L"TDESC_QUA_THREATS"},
        {"the queue is not the scan's list, unnamed", 0, {1, 0, true}, true, {0, 1}, L"TDESC_QUA_THREATS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(app::dialogs::ActionOutcomeKey(c.option, c.counts, c.queue, c.notListed)), c.key)
            << c.name;
}

TEST_F(ActionPopTest, LayoutIsReadBackFromTheFormsSurface) {
    ASSERT_TRUE(ShowWith({[&] {
        const vt::WindowPixels s(dialog.Window());
        const int W = s.width(), H = s.height();
        // The green band begins exactly at H - 79: the row above it still has the background
        // colour, and H - 65 lies inside the band.
        EXPECT_EQ(s.At(W / 2, H - 79), vt::Rgb(35, 179, 28));
        EXPECT_EQ(s.At(W / 2, H - 65), vt::Rgb(35, 179, 28));
        EXPECT_EQ(s.At(W / 2, H - 80), vt::Rgb(0xF0, 0xF0, 0xF0));
        for (int i = 0; i < 4; ++i) {
            const RECT place = vt::PlaceInParent(dialog.Option(i)->Window());
            EXPECT_EQ(place.left, 16);
            EXPECT_EQ(place.top, 48 + 40 * i);
        }
        // The buttons are measured from the right and bottom edges, with 8 pixels at the edge and
        // between them, so the expectations hold for whatever size the form takes.
        const RECT take = vt::PlaceInParent(dialog.Button(0)->Window());
        const RECT cancel = vt::PlaceInParent(dialog.Button(1)->Window());
        EXPECT_EQ(take.right, W - 8);
        EXPECT_EQ(take.top, H - 50);
        EXPECT_EQ(cancel.right, take.left - 8);
        EXPECT_EQ(cancel.top, H - 50);
        dialog.PressButton(1);
        return true;
    }}));
}

}  // namespace
