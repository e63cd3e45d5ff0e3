// The language chooser FrmLang, the location list editor FrmPrioExec, the
// about page FrmAbout and the intro FrmIntro on the dialog frame, each shown through its own skinned window host over a
// plain owner window under Wine, driven by real messages to their list and
// button windows. The language module, the folder browser and the message
// box are the tests' own; the editor writes the real registry.
#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/frm_about.h"
#include "app/dialogs/frm_intro.h"
#include "app/dialogs/frm_lang.h"
#include "app/dialogs/frm_prio_exec.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/mediaplayer/jpeg_frames.h"
#include "tests/mediaplayer/mp4_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;
using app::dialogs::FrmLang;
using app::dialogs::FrmPrioExec;

// A dialog shown through its host, with steps run in turn while it is up.
template <class Dialog>
class ListDialogTest : public ::testing::Test {
protected:
    // The hosts' sizes follow the main window's (900 x 600 by default).
    void Open(FormHost which, Dialog& dialog, int windowWidth = 900, int windowHeight = 600) {
        // A failing ASSERT here returns from Open alone, but gtest then skips the test body
        // because the fatal failure happened during SetUp. The same dialog object goes to the
        // hosts and to form_, so Shown() watches the form that the host shows.
        host_ = which;
        form_ = &dialog;
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        hosts.SetContentForm(which, &dialog);
        ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", windowWidth, windowHeight));
        ASSERT_TRUE(owner.Open(40, 40, 700, 500));
    }
    void TearDown() override {
        // Runs even after a failed Open, hence the question whether the owner was ever loaded. The
        // dialog is a member of the derived fixture and is destroyed before this base's hosts, so
        // the hosts are taken down here, while the dialog still exists.
        hosts.ReleaseFormHosts();
        hosts.DestroyHosts();
        if (owner.Loaded()) owner.Unload();
    }
    // Loaded and visible is not enough: while the host's timer runs or its alpha is below 255 the
    // window is still appearing, and a step that clicks or reads pixels would meet an unfinished
    // state.
    bool Shown() {
        return form_->Loaded() && IsWindowVisible(form_->Window()) && !hosts.Host(host_).TimerRunning() &&
               hosts.Host(host_).Alpha() >= 255;
    }
    // False when the show did not end by itself.
    bool ShowWith(std::vector<vt::Script::Step> steps) {
        // The script gets the address of this variable, not its value, because the dialog has no
        // window until ShowDialogHost below has begun. The first step fills it in.
        HWND content = nullptr;
        // Put before the test's own steps as a gate: a step that returns false is run again later,
        // so the test's first step starts once Shown() holds. The lambda refers to locals of this
        // function, which stay alive because the show returns only after the dialog has closed.
        steps.insert(steps.begin(), [&] {
            content = form_->Window();
            return Shown();
        });
        vt::Script script(std::move(steps), &content, 15000);
        const bool shown = hosts.ShowDialogHost(host_, owner.Window());
        // A dialog that closes too early leaves steps unrun, and one that stays open runs into the
        // script's limit. Both give false here, so ASSERT_TRUE(ShowWith(...)) also proves that the
        // last step ran.
        return shown && script.Finished() && !script.TimedOut();
    }

    // Declared first, so it is built before and destroyed after the libraries, the hosts, the
    // owner and the dialogs of the derived fixtures.
    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    FormHosts hosts;
    vt::OwnerWindow owner;
    FormHost host_ = FormHost::Msg;
    // Not owned: it points at the derived fixture's dialog member and is null until Open.
    Dialog* form_ = nullptr;
};

// The middle of entry i of a list box, in its client pixels.
POINT EntryPoint(HWND list, int index) {
    // The list answers in its own client coordinates, which is also what mouse messages carry, so
    // no mapping is needed. An entry from (0, 32) to (330, 48) gives (165, 40). An entry scrolled
    // out of view would give a point outside the list.
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

// Selects through mouse messages instead of SetSelectedIndex, so the way from the list's window to
// the dialog's own Selection() is tested as well.
void ClickEntry(HWND list, int index) {
    const POINT at = EntryPoint(list, index);
    vt::ClickWindow(list, at.x, at.y);
}

// Sends the order Windows uses for a double-click: down, up, double-click, up. Naming
// WM_LBUTTONDBLCLK directly makes the result independent of the system's double-click time. If the
// double-click has closed the dialog, the last message finds no window and simply fails.
void DoubleClickEntry(HWND list, int index) {
    const POINT at = EntryPoint(list, index);
    vt::ClickWindow(list, at.x, at.y);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// Takes the first visible child in Z order, so it reaches the close button as long as no other
// visible caption button comes before it.
void CloseWithCaptionBox(dialogs::DialogForm& form) {
    vt::ClickWindow(vt::FirstVisibleChild(form.CaptionBox()->Window()));
}

// Black over the light grey at the shadow's alphas.
int Shadowed(int alpha) { return (0xF0 * (255 - alpha) + 127) / 255; }

// The band 79 pixels above the bottom, its three shadow lines, and the list
// at (10, 40) of ScaleWidth - 20 by ScaleHeight - 123; the buttons in a row
// from the right edge, 50 pixels above the bottom.
void ExpectFrameAndList(dialogs::DialogForm& form, HWND list, std::initializer_list<HWND> buttons) {
    // Reads the form's pixels once; all colour checks below use this one picture, while the
    // positions of the list and buttons come from their windows.
    const vt::WindowPixels s(form.Window());
    const int W = s.width(), H = s.height();
    EXPECT_HRESULT_SUCCEEDED(form.PaintResult());
    EXPECT_HRESULT_SUCCEEDED(form.FrameResult());
    // Left edge, middle and right edge: the band and its shadow have to span the full width. For H
    // = 300 the band is checked at rows 221 and 235, the shadow at 236 to 238, and plain grey at
    // 220 and 239.
    for (int x : {0, W / 2, W - 1}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.At(x, H - 80), vt::Rgb(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(s.At(x, H - 79), vt::Rgb(35, 179, 28));
        EXPECT_EQ(s.At(x, H - 65), vt::Rgb(35, 179, 28));
        // From the darkest line under the band outward. Alpha 40 gives (240 * 215 + 127) / 255 =
        // 202, alpha 20 gives 221 and alpha 5 gives 235.
        const int shades[] = {Shadowed(40), Shadowed(20), Shadowed(5)};
        // Black over a neutral grey leaves the three channels equal, so red stands for all of
        // them; the tolerance of 1 allows for a different rounding in the drawing.
        for (int line = 0; line < 3; ++line) EXPECT_NEAR(vt::Red(s.At(x, H - 64 + line)), shades[line], 1);
        EXPECT_EQ(s.At(x, H - 61), vt::Rgb(0xF0, 0xF0, 0xF0));
    }
    // For a form of 350 by 300 the list is 330 by 177 and ends at row 217, four rows above the
    // band at 221.
    const RECT place = vt::PlaceInParent(list);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, 40);
    EXPECT_EQ(place.right - place.left, W - 20);
    EXPECT_EQ(place.bottom - place.top, H - 123);
    EXPECT_TRUE(IsWindowVisible(list));
    // Callers must pass the buttons from right to left. With W = 350 the first has to end at 342;
    // if it is 80 wide it starts at 262, and the next has to end at 254.
    int right = W - 8;
    for (HWND button : buttons) {
        const RECT at = vt::PlaceInParent(button);
        EXPECT_EQ(at.right, right);
        EXPECT_EQ(at.top, H - 50);
        right = at.left - 8;
    }
}

// ---------------------------------------------------------------- FrmLang

struct LanguageModule {
    // Language numbers count from 1 while list entries count from 0, so entry 2 (Français) is
    // language 3.
    std::vector<std::wstring> names{L"Deutsch", L"English", L"Français", L"Español"};
    int32_t active = 2;
    std::vector<int32_t> asked;                // every ChangeLanguage number
    std::deque<bool> outcomes;                 // answers in turn; true once they run out
    // The lambdas keep a pointer to this object and read its fields when called. A test can
    // therefore change names, active or outcomes after the dialog was built, but the object must
    // outlive the dialog.
    dialogs::LangServices Services() {
        dialogs::LangServices services;
        // Returns the key as the text, so the tests need no language files.
        services.text = [](const std::wstring& key) { return key; };
        services.fillLanguages = [this](forms::ListBox& list) {
            list.Clear();
            bool filled = true;
            // AddItem stands left of &&, so the remaining names are still added after one has
            // failed.
            for (const std::wstring& name : names) filled = list.AddItem(name) && filled;
            return filled;
        };
        services.activeLanguage = [this] { return active; };
        services.changeLanguage = [this](int32_t n, HWND owner) {
            EXPECT_NE(owner, nullptr);
            asked.push_back(n);
            bool done = true;
            if (!outcomes.empty()) {
                done = outcomes.front();
                outcomes.pop_front();
            }
            // A refusal leaves active as it was, which is why applying the same entry again still
            // counts as a change.
            if (done) active = n;
            return done;
        };
        return services;
    }
};

class LangChooserTest : public ListDialogTest<FrmLang> {
protected:
    // Must stay above chooser: Services() is called on it while chooser is being built, and the
    // services go on pointing at it until chooser is destroyed.
    LanguageModule module;
    FrmLang chooser{module.Services()};
    void SetUp() override { Open(FormHost::Lang, chooser); }
    HWND List() { return chooser.List1().Window(); }
    void Apply() { vt::ClickWindow(chooser.Button(1)->Window()); }
};

// The entry to select is the active number less one, and 0 for a number below 1: active 3 gives
// entry 2, active 0 and -3 give entry 0.
TEST_F(LangChooserTest, PreselectsTheActiveLanguageOrTheFirstAndBackChangesNothing) {
    const struct {
        int32_t active;
        int expected;
    } cases[] = {{0, 0}, {-3, 0}, {1, 0}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        module.active = c.active;
        // Set to a value other than 0 before each show, so that the 0 expected afterwards proves
        // that closing cleared it.
        PendingDialog() = kDialogLang;
        ASSERT_TRUE(ShowWith({[&] {
            EXPECT_EQ(chooser.List1().ListCount(), 4);
            EXPECT_EQ(chooser.List1().List(2), L"Français");
            EXPECT_EQ(chooser.List1().SelectedIndex(), c.expected);
            EXPECT_EQ(chooser.Selection(), c.expected);
            // Button 2 goes back; asked staying empty shows that it did not apply the preselected
            // entry.
            vt::ClickWindow(chooser.Button(2)->Window());
            return true;
        }}));
        EXPECT_TRUE(module.asked.empty());
        EXPECT_EQ(PendingDialog(), 0);
        EXPECT_FALSE(chooser.Loaded());
    }
}

// Active language 3 is preselected as entry 2, so Apply finds nothing to change: the dialog
// closes, but changeLanguage is not called.
TEST_F(LangChooserTest, ApplyingTheActiveLanguageClosesWithoutActivating) {
    module.active = 3;
    ASSERT_TRUE(ShowWith({[&] {
        Apply();
        return true;
    }}));
    EXPECT_TRUE(module.asked.empty());
    EXPECT_FALSE(chooser.Loaded());
}

TEST_F(LangChooserTest, ADeclinedActivationKeepsTheDialogAndASecondApplyAsksForTheSameLanguage) {
    module.active = 1;
    // Two refusals for the presses of Apply, then consent for the double-click.
    module.outcomes = {false, false, true};
    ASSERT_TRUE(ShowWith({[&] {
                              ClickEntry(List(), 2);
                              EXPECT_EQ(chooser.Selection(), 2);
                              Apply();
                              return true;
                          },
                          [&] {
                              EXPECT_TRUE(chooser.Loaded());  // declined: still open
                              EXPECT_EQ(chooser.Selection(), 2);
                              // Asks for 3 a second time. Had the dialog noted 3 as active after
                              // the refusal, this press would close it without a call, as in the
                              // test above.
                              Apply();
                              return true;
                          },
                          [&] {
                              EXPECT_TRUE(chooser.Loaded());
                              // A double-click on another entry activates that one.
                              DoubleClickEntry(List(), 3);
                              return true;
                          }}));
    // Entry 2 asked twice gives 3, 3 and the double-click on entry 3 gives 4, the one request that
    // was accepted.
    EXPECT_EQ(module.asked, (std::vector<int32_t>{3, 3, 4}));
    EXPECT_EQ(module.active, 4);
    EXPECT_FALSE(chooser.Loaded());
}

TEST_F(LangChooserTest, OnAnEmptyListADoubleClickDoesNothingAndApplyCloses) {
    module.names.clear();
    ASSERT_TRUE(ShowWith({[&] {
                              EXPECT_EQ(chooser.List1().ListCount(), 0);
                              // Sent to a fixed point, since an empty list has no entry whose
                              // middle could be asked for.
                              SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 10));
                              return true;
                          },
                          [&] {
                              EXPECT_TRUE(chooser.Loaded());
                              // Without entries there is no language to ask for, so Apply must
                              // close the dialog without calling changeLanguage.
                              Apply();
                              return true;
                          }}));
    EXPECT_TRUE(module.asked.empty());
    EXPECT_FALSE(chooser.Loaded());
}

TEST_F(LangChooserTest, BandShadowListAndButtonsStandWhereTheLayoutPutsThem) {
    ASSERT_TRUE(ShowWith({[&] {
        EXPECT_EQ(chooser.ScaleWidth(), 350);
        EXPECT_EQ(chooser.ScaleHeight(), 300);
        // Button 1 comes first because it stands at the right edge, with button 2 to its left.
        ExpectFrameAndList(chooser, List(), {chooser.Button(1)->Window(), chooser.Button(2)->Window()});
        // Closing through the caption box must count as leaving without a choice, which the empty
        // asked below confirms.
        CloseWithCaptionBox(chooser);
        return true;
    }}));
    EXPECT_TRUE(module.asked.empty());
}

// ------------------------------------------------------------ FrmPrioExec

struct EditorWorld {
    // Handed to the editor by reference: it reads its folders from here and writes the edited list
    // back on closing, so the tests can inspect the result in this object.
    Settings settings;
    std::deque<HRESULT> browseResults;   // S_OK once they run out
    std::deque<std::wstring> folders;    // the browser's answers in turn; empty (cancel) once they run out
    int browsed = 0;
    std::deque<int32_t> answers;         // the message box's answers in turn
    // Makes the message box throw std::bad_alloc after its parameters were recorded, to test how
    // the add handler deals with an exception.
    bool throwInMessageBox = false;
    std::vector<MessageBoxParams> boxes;  // each message box's parameters
    std::vector<bool> enabledInBox;      // the form's input while each box was up
    HWND form = nullptr;

    dialogs::PrioExecServices Services() {
        dialogs::PrioExecServices services;
        services.text = [](const std::wstring& key) { return key; };
        // Appends the piece number, so the checks can tell the title (#0) from the text (#1) of
        // the same key.
        services.textPart = [](const std::wstring& key, int32_t piece) {
            return key + L"#" + std::to_wstring(piece);
        };
        services.folderBrowse = [this](HWND owner, const std::wstring& caption, std::wstring& folder) {
            EXPECT_EQ(caption, L"TEXT_SELECT_A_DIR");
            EXPECT_NE(owner, nullptr);
            ++browsed;
            folder.clear();
            HRESULT result = S_OK;
            if (!browseResults.empty()) {
                result = browseResults.front();
                browseResults.pop_front();
            }
            // A failing browse takes no folder from the queue, so browseResults and folders need
            // not have the same length.
            if (SUCCEEDED(result) && !folders.empty()) {
                folder = folders.front();
                folders.pop_front();
            }
            return result;
        };
        services.showMessageBox = [this](HWND owner) -> int32_t {
            // Keeps a copy of the parameters for each call, because the next box sets them anew in
            // the same shared place. The state of the owner window is taken in the same moment,
            // before any answer or exception.
            boxes.push_back(CurrentMessageBox());
            enabledInBox.push_back(IsWindowEnabled(owner) != FALSE);
            if (throwInMessageBox) throw std::bad_alloc();
            // An answer other than the 1 and 2 that the tests use for yes and no; the remove
            // tests, whose boxes have one button, rely on it.
            if (answers.empty()) return 4;
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services.settings = [this]() -> Settings& { return settings; };
        // Writes to the registry for real, so StoredText checks what was stored and not what the
        // editor meant to store.
        services.writeText = [](const wchar_t* name, const std::wstring& text) {
            return WriteSettingText(name, text);
        };
        return services;
    }
};

std::wstring StoredText(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    // RegGetValueW counts in bytes, so this is the size of the whole buffer and not its 1024
    // characters.
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"<none>";
    return buffer;
}

class LocationEditorTest : public ListDialogTest<FrmPrioExec> {
protected:
    // Must stay above editor for the same reason as module in the chooser's fixture: the services
    // point at it.
    EditorWorld world;
    FrmPrioExec editor{world.Services()};
    vt::SettingsKey key;
    void SetUp() override {
        Open(FormHost::PrioExec, editor);
        // The mode is shared by the whole program and outlives a test. It is set here because
        // other tests in this fixture switch it to the excluded list.
        LocListMode() = true;
        // Both lists as the settings loader leaves them.
        world.settings.CfgScanPrioLoc = L" C:\\Data|D:\\Work|";
        // The text form is a space followed by the folders, each ended by "|". Splitting that same
        // text keeps both forms in agreement, as the editor has to leave them on closing.
        world.settings.PrioLocList = SplitList(world.settings.CfgScanPrioLoc);
        world.settings.CfgScanExclLoc = L" X:\\Keep|";
        world.settings.ExclLocList = SplitList(world.settings.CfgScanExclLoc);
    }
    forms::ListBox& List() { return editor.List1(); }
    void Press(int button) { vt::ClickWindow(editor.Button(button)->Window()); }
    std::vector<std::wstring> Entries() {
        std::vector<std::wstring> entries;
        for (int i = 0; i < List().ListCount(); ++i) entries.push_back(List().List(i));
        return entries;
    }
};

TEST_F(LocationEditorTest, AddsFoldersOnceWhateverTheirCaseAndIgnoresShortAnswers) {
    // Five answers for four presses of the add button: the third press uses two, since yes to
    // "already listed" opens the browser again. The message box answers 1 (yes) to c:\DATA and 2
    // (no) to d:\work.
    world.folders = {L"C:", L"  E:\\  ", L"c:\\DATA", L"F:\\New", L"d:\\work"};
    world.answers = {1, 2};
    ASSERT_TRUE(ShowWith({[&] {
        world.form = editor.Window();
        EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"C:\\Data", L"D:\\Work"}));
        Press(1);  // "C:" is too short: nothing
        EXPECT_EQ(List().ListCount(), 2);
        Press(1);  // "E:\" (trimmed) is added at the end
        EXPECT_EQ(List().List(2), L"E:\\");
        // c:\DATA is listed: the question; yes browses again and F:\New is added.
        Press(1);
        EXPECT_EQ(List().List(3), L"F:\\New");
        // d:\work is listed: no ends the add without change.
        Press(1);
        EXPECT_EQ(List().ListCount(), 4);
        // The add handler switches the form off while it asks, so it has to be on again after an
        // add that ended with no.
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        // Declining is an ordinary end of the handler, not a failure.
        EXPECT_EQ(editor.HandlerResult(), S_OK);
        Press(3);
        return true;
    }}));
    // One round each for presses one, two and four, and two rounds for press three.
    EXPECT_EQ(world.browsed, 5);
    ASSERT_EQ(world.boxes.size(), 2u);
    for (size_t i = 0; i < world.boxes.size(); ++i) {
        const MessageBoxParams& box = world.boxes[i];
        EXPECT_EQ(box.title, L"TDESC_DIR_EXISTS#0");
        EXPECT_EQ(box.text, L"TDESC_DIR_EXISTS#1");
        EXPECT_EQ(box.color, RGB(255, 255, 128));
        EXPECT_EQ(box.button1, L"BUTTON_YES_EP");
        EXPECT_EQ(box.button2, L"BUTTON_NO_EP");
        EXPECT_EQ(box.button3, L"");
        // The form was already disabled when the box was called, so a click on the add button
        // could not start a second add inside the first.
        EXPECT_FALSE(world.enabledInBox[i]);  // no second click while it asks
    }
    EXPECT_EQ(StoredText(L"ScanPrioLoc"), L" C:\\Data|D:\\Work|E:\\|F:\\New|");
}

TEST_F(LocationEditorTest, TheFormIsOnAgainAfterEveryFailureOfTheAddHandler) {
    // A browser failure on the second round after a yes, then a message box
    // that throws.
    world.folders = {L"C:\\Data"};
    world.answers = {1};
    // The first round succeeds with a folder that is listed, yes starts the second, and that one
    // fails. Both results are then used up, so the browse of the second press succeeds and reaches
    // the message box.
    world.browseResults = {S_OK, E_ACCESSDENIED};
    ASSERT_TRUE(ShowWith({[&] {
        Press(1);
        EXPECT_EQ(editor.HandlerResult(), E_ACCESSDENIED);
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        world.folders = {L"d:\\WORK"};
        world.throwInMessageBox = true;
        Press(1);
        // The std::bad_alloc has to be caught in the handler and turned into a result, because an
        // exception must not leave through a window procedure.
        EXPECT_EQ(editor.HandlerResult(), E_OUTOFMEMORY);
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        // Neither failure added an entry or lost one.
        EXPECT_EQ(List().ListCount(), 2);
        Press(3);
        return true;
    }}));
}

TEST_F(LocationEditorTest, RemoveAsksWithoutASelectionOrOnAnEmptyListAndRemovesTheSelectedEntry) {
    // Replaces the two folders from SetUp with a single one, so that one removal empties the list.
    // This must happen before the show, when the editor fills its list.
    world.settings.CfgScanPrioLoc = L" A:\\One|";
    world.settings.PrioLocList = SplitList(world.settings.CfgScanPrioLoc);
    ASSERT_TRUE(ShowWith({[&] {
        Press(2);  // nothing selected
        // The editor opens with no entry selected, so the entry has to be clicked before it can be
        // removed.
        ClickEntry(List().Window(), 0);
        EXPECT_EQ(List().SelectedIndex(), 0);
        Press(2);  // removed, no question
        EXPECT_EQ(List().ListCount(), 0);
        Press(2);  // empty
        CloseWithCaptionBox(editor);
        return true;
    }}));
    // Three presses but two boxes: removing a selected entry asks nothing.
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[0].title, L"TDESC_SELECT_ITEM_TO_REMOVE#0");
    EXPECT_EQ(world.boxes[0].text, L"TDESC_SELECT_ITEM_TO_REMOVE#1");
    EXPECT_EQ(world.boxes[1].title, L"TDESC_LIST_IS_EMPTY#0");
    for (const MessageBoxParams& box : world.boxes) {
        EXPECT_EQ(box.button1, L"BUTTON_OK");
        EXPECT_EQ(box.button2, L"");
        EXPECT_EQ(box.color, RGB(255, 255, 128));
    }
    // An empty list is stored as the single leading space, not as an empty string.
    EXPECT_EQ(StoredText(L"ScanPrioLoc"), L" ");
}

TEST_F(LocationEditorTest, EveryCloseSavesTheEditedListInBothPlacesAndLeavesTheOtherAlone) {
    // The four cases pair both lists with both ways of closing, and each list is closed once empty
    // and once with two folders.
    const struct {
        bool prioritized;
        bool byCaptionBox;
        std::vector<std::wstring> folders;
        const wchar_t* stored;
    } cases[] = {
        {true, false, {}, L" "},
        {true, true, {L"C:\\A", L"D:\\B"}, L" C:\\A|D:\\B|"},
        {false, false, {L"C:\\A", L"D:\\B"}, L" C:\\A|D:\\B|"},
        {false, true, {}, L" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.prioritized << c.byCaptionBox << c.folders.size());
        // The close in the previous case wrote its folders into these settings, so both lists are
        // emptied before the next one.
        world.settings.PrioLocList = {};
        world.settings.ExclLocList = {};
        world.settings.CfgScanPrioLoc = world.settings.CfgScanExclLoc = L" ";
        world.folders.assign(c.folders.begin(), c.folders.end());
        LocListMode() = c.prioritized;
        // Puts a marker into the value of the list that is not being edited; a write to the wrong
        // value would replace it.
        key.SetString(c.prioritized ? L"ScanExclLoc" : L"ScanPrioLoc", L" other|");
        PendingDialog() = kDialogPrioExec;
        ASSERT_TRUE(ShowWith({[&] {
            // Each press takes the next folder from the queue; none of them is listed yet, so no
            // question comes up.
            for (size_t i = 0; i < c.folders.size(); ++i) Press(1);
            if (c.byCaptionBox)
                CloseWithCaptionBox(editor);
            else
                Press(3);
            return true;
        }}));
        EXPECT_EQ(PendingDialog(), 0);
        const wchar_t* mine = c.prioritized ? L"ScanPrioLoc" : L"ScanExclLoc";
        EXPECT_EQ(StoredText(mine), c.stored);
        EXPECT_TRUE(editor.LastWriteSucceeded());
        const std::wstring& text = c.prioritized ? world.settings.CfgScanPrioLoc : world.settings.CfgScanExclLoc;
        const SplitListResult& list = c.prioritized ? world.settings.PrioLocList : world.settings.ExclLocList;
        EXPECT_EQ(text, c.stored);
        // The count leaves out the empty element after the last "|": two folders give a count of 2
        // but three items, and an empty list gives a count of 0 with one empty item.
        EXPECT_EQ(list.count, static_cast<int32_t>(c.folders.size()));
        EXPECT_EQ(list.hasItems, !c.folders.empty());
        std::vector<std::wstring> expected = c.folders;
        expected.push_back(L"");  // the element after the last "|"
        EXPECT_EQ(list.items, expected);
        // The other list: neither its registry value nor its memory moved.
        EXPECT_EQ(StoredText(c.prioritized ? L"ScanExclLoc" : L"ScanPrioLoc"), L" other|");
        const SplitListResult& other = c.prioritized ? world.settings.ExclLocList : world.settings.PrioLocList;
        EXPECT_EQ(other.count, 0);
        EXPECT_EQ(c.prioritized ? world.settings.CfgScanExclLoc : world.settings.CfgScanPrioLoc, L" ");
    }
}

// Opened again, the editor looks as it did the first time: the title drawn
// on the form does not leave its font to the next opening's buttons.
TEST_F(LocationEditorTest, ItsButtonsKeepTheirWidthsFromOneOpeningToTheNext) {
    // One row per opening, with the widths of the three buttons in it.
    std::vector<std::vector<LONG>> widths;
    for (int opening = 0; opening < 3; ++opening) {
        ASSERT_TRUE(ShowWith({[&] {
            std::vector<LONG> row;
            for (int button : {1, 2, 3}) {
                RECT place{};
                GetWindowRect(editor.Button(button)->Window(), &place);
                row.push_back(place.right - place.left);
            }
            widths.push_back(row);
            Press(3);
            return true;
        }}));
    }
    ASSERT_EQ(widths.size(), 3u);
    // Rules out that the rows agree merely because the buttons had no width at all.
    EXPECT_GT(widths[0][1], 0);
    EXPECT_EQ(widths[1], widths[0]);
    EXPECT_EQ(widths[2], widths[0]);
}

TEST_F(LocationEditorTest, BandShadowTitleListAndButtonsStandWhereTheLayoutPutsThem) {
    // Edits the excluded locations this time, so the list must show X:\Keep from the other
    // setting.
    LocListMode() = false;
    ASSERT_TRUE(ShowWith({[&] {
        EXPECT_EQ(editor.ScaleWidth(), 600);
        EXPECT_EQ(editor.ScaleHeight(), 400);
        EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"X:\\Keep"}));
        ExpectFrameAndList(editor, List().Window(),
                           {editor.Button(1)->Window(), editor.Button(2)->Window(), editor.Button(3)->Window()});
        // The title: dark text right of the header picture, above the list.
        const vt::WindowPixels s(editor.Window());
        int dark = 0;
        for (int y = 10; y < 38; ++y)
            for (int x = 134; x < 332; ++x) dark += vt::Red(s.At(x, y)) < 0x80;
        // A lower bound and not an exact count, since the shapes of the letters depend on the
        // installed font and its smoothing.
        EXPECT_GT(dark, 20);
        Press(3);
        return true;
    }}));
}

// --------------------------------------------------------------- FrmAbout

// One wheel step on the page; ScrollKey below 0 (toward the user) moves down.
void Wheel(dialogs::FrmAbout& about, short delta) {
    // The step travels in the high word as a 16-bit pattern: -120 becomes 0xFF88, which the
    // receiver reads back as a signed value.
    SendMessageW(about.Page()->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
}

// The page's top in its viewport.
LONG PageTop(dialogs::FrmAbout& about) { return vt::PlaceInParent(about.Page()->Window()).top; }

class AboutPageTest : public ListDialogTest<dialogs::FrmAbout> {
protected:
    // Read each time the page asks for a text, so a test may change it up to the moment of the
    // show.
    std::wstring body = L"A few words that make one line of the section's body.";
    dialogs::AboutServices Services() {
        dialogs::AboutServices services;
        services.text = [](const std::wstring& key) { return key; };
        // Piece 0 is answered with the key; any other piece is the body, the part that decides the
        // page's height.
        services.textPart = [this](const std::wstring& key, int32_t piece) {
            return piece == 0 ? key : body;
        };
        // Names no existing picture, so the page has to be built without its logo.
        services.logoPath = [] { return std::wstring(L"C:\\no\\such\\logo.png"); };
        return services;
    }
    dialogs::FrmAbout about{Services()};
    void SetUp() override { Open(FormHost::About, about); }
    // This member hides the free function of the same name, so the call needs the :: in front.
    void Wheel(short delta) { ::Wheel(about, delta); }
    LONG PageTop() { return ::PageTop(about); }
};

TEST_F(AboutPageTest, TheRangeIsTheMeasuredPageLessTheViewportAndTheWheelMovesThePageByThirtyTwo) {
    ASSERT_TRUE(ShowWith({[&] {
        const int H = about.ScaleHeight();
        EXPECT_TRUE(about.PageBuilt());
        const int viewport = about.Viewport()->ScaleHeight();
        // With a form height of 400 the viewport is 280 high, so a page of 600 would give a range
        // of 0 to 320.
        EXPECT_EQ(viewport, H - 120);
        const dialogs::ScrollRange first = about.Range();
        EXPECT_EQ(first.min, 0);
        EXPECT_LT(about.PageHeight(), 2000);  // measured, not the page the sections were drawn on
        EXPECT_EQ(first.max, about.PageHeight() - viewport);
        // Leaves room for the two steps of 32 below; a shorter range would stop the page before
        // 64.
        EXPECT_GT(first.max, 64);
        EXPECT_EQ(first.value, 0);
        EXPECT_EQ(PageTop(), 0);
        Wheel(-120);  // toward the user: down the page
        Wheel(-120);
        EXPECT_EQ(about.Range().value, 64);
        EXPECT_EQ(PageTop(), -64);
        Wheel(120);
        EXPECT_EQ(about.Range().value, 32);
        EXPECT_EQ(PageTop(), -32);
        Wheel(120);
        Wheel(120);  // at 0 it stays
        EXPECT_EQ(about.Range().value, 0);
        // 80 steps of 32 make 2560, more than the range can be, since the page was found to be
        // lower than 2000.
        for (int i = 0; i < 80; ++i) Wheel(-120);  // at Max it stays
        EXPECT_EQ(about.Range().value, first.max);
        EXPECT_EQ(PageTop(), -first.max);
        vt::ClickWindow(about.BackButton()->Window());
        return true;
    }}));
    EXPECT_EQ(PendingDialog(), 0);
    EXPECT_FALSE(about.Loaded());
}

TEST_F(AboutPageTest, ALaterPaintKeepsTheRangeAndThePosition) {
    // Long bodies: the page is taller than its viewport.
    body.assign(40, L' ');
    // Long enough that the ten steps below, 320 in all, stay inside the range.
    for (int i = 0; i < 120; ++i) body += L"words wrap ";
    ASSERT_TRUE(ShowWith({[&] {
        const int viewport = about.Viewport()->ScaleHeight();
        const dialogs::ScrollRange first = about.Range();
        EXPECT_EQ(first.max, about.PageHeight() - viewport);
        for (int i = 0; i < 10; ++i) Wheel(-120);
        EXPECT_EQ(about.Range().value, 320);
        // Asks for a second paint directly. It must keep the measured height and the scrolled
        // position instead of starting again from the first layout.
        about.ObjectPaintEx(0);
        const dialogs::ScrollRange again = about.Range();
        EXPECT_EQ(again.max, first.max);
        EXPECT_EQ(again.value, 320);
        EXPECT_EQ(PageTop(), -320);
        // The back button moves to 45 above the bottom on later layouts.
        EXPECT_EQ(vt::PlaceInParent(about.BackButton()->Window()).top, about.ScaleHeight() - 45);
        CloseWithCaptionBox(about);
        return true;
    }}));
}

// A tall window: the page with empty bodies fits its viewport.
class ShortAboutPageTest : public AboutPageTest {
protected:
    // Only the height differs from the base fixture; the dialog's viewport grows with it, so the
    // short page fits.
    void SetUp() override { Open(FormHost::About, about, 900, 1000); }
};

TEST_F(ShortAboutPageTest, APageNoTallerThanItsViewportGetsRangeAndValueZero) {
    body.clear();
    ASSERT_TRUE(ShowWith({[&] {
        const int viewport = about.Viewport()->ScaleHeight();
        EXPECT_LE(about.PageHeight(), viewport);
        EXPECT_EQ(about.Range().max, 0);
        // With a range of 0 to 0 the wheel has nowhere to go, and the page must stay at the top.
        for (int i = 0; i < 3; ++i) Wheel(-120);
        EXPECT_EQ(about.Range().value, 0);
        EXPECT_EQ(PageTop(), 0);
        about.ObjectPaintEx(0);  // from a range of 0: no division, still 0
        EXPECT_EQ(about.Range().max, 0);
        EXPECT_EQ(about.Range().value, 0);
        Wheel(-120);
        EXPECT_EQ(about.Range().value, 0);
        CloseWithCaptionBox(about);
        return true;
    }}));
}

// The page with the shipped texts, English (1) and German (2), as the
// program shows it: painted once, then scrolled to its end.
class ShippedAboutPageTest : public ListDialogTest<dialogs::FrmAbout>, public ::testing::WithParamInterface<int32_t> {
protected:
    // The order of these members matters: texts must exist before loaded fills it, language must
    // have its value before it is passed on, and the services of about refer to texts.
    app::ModLang texts{vt::StagedProgramFolder().wstring()};
    int32_t language = GetParam();
    // Evaluated while the fixture is built, where an ASSERT cannot be used; SetUp checks the
    // result before anything is shown.
    const bool loaded = texts.LoadLanguages(language);
    // The lambda is called on the spot, so the services are complete when the dialog is
    // constructed.
    dialogs::FrmAbout about{[this] {
        dialogs::AboutServices services;
        services.text = [this](const std::wstring& key) { return texts.GetText(key); };
        services.textPart = [this](const std::wstring& key, int32_t piece) { return texts.GetTextPart(key, piece); };
        services.logoPath = [] { return (vt::StagedProgramFolder() / L"Media" / L"Images" / L"logo.png").wstring(); };
        return services;
    }()};
    void SetUp() override {
        ASSERT_TRUE(loaded);
        Open(FormHost::About, about);
    }
};

TEST_P(ShippedAboutPageTest, TheEndOfTheScrollShowsTheLastSectionAtTheBottomOfTheView) {
    ASSERT_TRUE(ShowWith({[&] {
        EXPECT_HRESULT_SUCCEEDED(about.PageResult());
        const int viewport = about.Viewport()->ScaleHeight();
        // Stops at the end of the range; the limit of 200 steps ends the loop if the wheel should
        // fail to move the page.
        for (int i = 0; i < 200 && about.Range().value < about.Range().max; ++i) Wheel(about, -120);
        const dialogs::ScrollRange end = about.Range();
        // A range of 0 would let the next check pass without any scrolling.
        EXPECT_GT(end.max, 0);
        EXPECT_EQ(end.value, end.max);
        EXPECT_EQ(PageTop(about), -end.value);
        // The page's lowest dark pixel, the last line of the last section,
        // read back from the page's own surface and placed in the view.
        const vt::WindowPixels page(about.Page()->Window());
        int lastInk = -1;
        // Rows are read from top to bottom, so the last assignment leaves the lowest row with dark
        // ink.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (vt::Red(page.At(x, y)) < 0x80) lastInk = y;
        EXPECT_GE(lastInk, 0);
        // PageTop is negative once scrolled. With a page of 900 and a viewport of 280 the end is
        // 620, so ink at row 790 appears at 170, between the allowed 160 and 280.
        const int inView = lastInk + PageTop(about);
        // Visible, with no more than the page's bottom margin (100) and the
        // line's descent below it.
        EXPECT_LT(inView, viewport);
        EXPECT_GE(inView, viewport - 120) << "page " << about.PageHeight() << ", viewport " << viewport;
        CloseWithCaptionBox(about);
        return true;
    }}));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, ShippedAboutPageTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Names the cases after their language instead of by index, so a
                             // failure shows at once which texts it concerns.
                             return info.param == 1 ? std::string("English") : std::string("German");
                         });

TEST_F(AboutPageTest, HeaderLinesBandTitleAndPageTextsAreDrawn) {
    ASSERT_TRUE(ShowWith({[&] {
        const vt::WindowPixels s(about.Window());
        const int W = s.width(), H = s.height();
        EXPECT_HRESULT_SUCCEEDED(about.PaintResult());
        EXPECT_HRESULT_SUCCEEDED(about.FrameResult());
        EXPECT_HRESULT_SUCCEEDED(about.PageResult());
        // Near both edges, to show that the lines span the full width. They darken downward: row
        // 32 should be 231, row 33 should be 212 and row 34 should be 155, each within 1.
        for (int x : {2, W - 2}) {
            EXPECT_NEAR(vt::Red(s.At(x, 34)), Shadowed(90), 1);
            EXPECT_NEAR(vt::Red(s.At(x, 33)), Shadowed(30), 1);
            EXPECT_NEAR(vt::Red(s.At(x, 32)), Shadowed(10), 1);
            EXPECT_EQ(s.At(x, H - 79), vt::Rgb(35, 179, 28));
        }
        // The page: the icon at (10, 10) and dark text right of it.
        const vt::WindowPixels page(about.Page()->Window());
        // The icon may have any colours, so whatever differs from the grey background counts; the
        // title is counted by its dark pixels.
        int icon = 0, title = 0;
        for (int y = 10; y < 80; ++y)
            for (int x = 10; x < 80; ++x) icon += page.At(x, y) != vt::Rgb(0xF0, 0xF0, 0xF0);
        for (int y = 10; y < 60; ++y)
            for (int x = 90; x < 300; ++x) title += vt::Red(page.At(x, y)) < 0x80;
        EXPECT_GT(icon, 100);
        EXPECT_GT(title, 30);
        CloseWithCaptionBox(about);
        return true;
    }}));
}

// A body of several lines wraps inside the viewport: no ink in the page's
// strip from the viewport's right edge on (under the scroll bar).
TEST_F(AboutPageTest, TheSectionsStayClearOfTheScrollBar) {
    // Twelve equal sentences in one body, far more than fits on one line, so the text must break
    // at the right margin.
    body.clear();
    for (int i = 0; i < 12; ++i) body += L"Every word of this body is wrapped inside the viewport. ";
    ASSERT_TRUE(ShowWith({[&] {
        // The page lies in its viewport (its parent) from the viewport's left.
        const vt::WindowPixels page(about.Page()->Window());
        RECT frame{};
        GetClientRect(GetParent(about.Page()->Window()), &frame);
        EXPECT_EQ(vt::PlaceInParent(about.Page()->Window()).left, 0);
        // The page has to be wider than the viewport, or there would be no strip on the right in
        // which stray ink could be found.
        EXPECT_GT(page.width(), frame.right);
        int inside = 0, beyond = 0;
        for (int y = 250; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                // Ink in the last four columns of the viewport already counts as beyond, so the
                // text has to keep a small distance from the edge.
                if (vt::Red(page.At(x, y)) >= 0x80) continue;
                (x < frame.right - 4 ? inside : beyond)++;
            }
        // Without this, a page that drew no text would pass the check for stray ink.
        EXPECT_GT(inside, 500);
        EXPECT_EQ(beyond, 0);
        CloseWithCaptionBox(about);
        return true;
    }}));
}

// --------------------------------------------------------------- FrmIntro

// A visible message box of this thread (an error dialog of the player). A
// CALLBACK function: a lambda is no stdcall enumerator in the 32-bit build.
BOOL CALLBACK NoteMessageBox(HWND window, LPARAM found) {
    // Room for 15 characters; a longer class name is cut off and cannot equal the short one
    // compared below.
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && std::wstring(name) == L"#32770") *reinterpret_cast<bool*>(found) = true;
    // Going on to the next window costs nothing, because found is set to true but not reset by a
    // later one.
    return TRUE;
}

bool DialogUp() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), NoteMessageBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

class IntroTest : public ListDialogTest<dialogs::FrmIntro> {
protected:
    vt::TempFolder folder;
    // Just a path: the file exists once WriteClip has run, and the test of a missing video leaves
    // that call out.
    std::wstring video = (folder.path() / L"intro.mp4").wstring();
    dialogs::FrmIntro intro{[this] {
        dialogs::IntroServices services;
        services.text = [](const std::wstring& key) { return key; };
        services.videoPath = [this] { return video; };
        return services;
    }()};
    void SetUp() override { Open(FormHost::Intro, intro); }
    void WriteClip() {
        // One red and one green frame, each with a strong channel and of the same proportions as
        // the 640 by 360 dialog (64 by 36, ten times smaller), so a drawn frame is easy to tell
        // from black.
        const auto clip = vt::MakeMp4({{vt::Jpeg(200, 0, 0, 64, 36), 100}, {vt::Jpeg(0, 200, 0, 64, 36), 100}});
        // Without the binary flag the runtime would put a carriage return before each byte 0x0A
        // and spoil the clip. The stream is a temporary, so the file is closed and complete when
        // this statement ends.
        std::ofstream(std::filesystem::path(video), std::ios::binary).write(reinterpret_cast<const char*>(clip.data()),
                                                     static_cast<std::streamsize>(clip.size()));
    }
};

TEST_F(IntroTest, PlaysOnTheFirstTickShowsItsCloseButtonOnTheFifthAndPausesOnClose) {
    WriteClip();
    PendingDialog() = kDialogIntro;
    std::vector<std::pair<int32_t, bool>> seen;  // ticks and the button's visibility
    ASSERT_TRUE(ShowWith({[&] {
                              EXPECT_EQ(intro.ScaleWidth(), 640);
                              EXPECT_EQ(intro.ScaleHeight(), 360);
                              // No auto start: only the first tick plays (a busy machine
                              // may have let it come before this first look).
                              EXPECT_FALSE(intro.Player()->settings.autoStart);
                              EXPECT_EQ(intro.Player()->Playing(), intro.IntroTicks() > 0);
                              EXPECT_TRUE(intro.Player()->LastError().empty()) << intro.Player()->LastError();
                              // A disabled window takes no mouse input, so clicks on the picture
                              // do not reach the player.
                              EXPECT_FALSE(IsWindowEnabled(intro.Player()->Window()));
                              EXPECT_EQ(intro.Player()->settings.playCount, 20);
                              EXPECT_EQ(intro.Player()->settings.volume, 80);
                              EXPECT_FALSE(intro.Player()->settings.enableErrorDialogs);
                              return true;
                          },
                          [&] {
                              // Noted before the early return, so each run of a waiting step
                              // leaves a sample and the button's appearance is followed over the
                              // ticks.
                              seen.push_back({intro.IntroTicks(), intro.CloseButton()->Visible()});
                              if (intro.IntroTicks() < 1) return false;
                              EXPECT_TRUE(intro.Player()->Playing());
                              return true;
                          },
                          [&] {
                              seen.push_back({intro.IntroTicks(), intro.CloseButton()->Visible()});
                              if (intro.IntroTicks() < 5) return false;
                              // The timer has done its work once the button shows.
                              EXPECT_FALSE(intro.TimerRunning());
                              EXPECT_TRUE(intro.CloseButton()->Visible());
                              const RECT place = vt::PlaceInParent(intro.CloseButton()->Window());
                              // The button sits in the bottom right corner, four pixels from both
                              // edges.
                              EXPECT_EQ(place.right, 640 - 4);
                              EXPECT_EQ(place.bottom, 360 - 4);
                              // The player shows a frame of the clip: red or green, not black.
                              const vt::WindowPixels frame(intro.Player()->Window());
                              const uint32_t middle = frame.At(320, 180);
                              EXPECT_GT(vt::Red(middle) + vt::Green(middle), 150);
                              vt::ClickWindow(intro.CloseButton()->Window());
                              // The click may already have unloaded the form and its player; if
                              // the player is still there, it must have stopped playing.
                              EXPECT_TRUE(intro.Player() == nullptr || !intro.Player()->Playing());
                              return true;
                          }}));
    // Holds in both directions: hidden in the samples before the fifth tick and visible from the
    // fifth on.
    for (const auto& [ticks, shown] : seen) EXPECT_EQ(shown, ticks >= 5) << ticks;
    EXPECT_EQ(PendingDialog(), 0);
    EXPECT_FALSE(intro.Loaded());
}

TEST_F(IntroTest, AMissingVideoShowsBlackWithoutADialogAndTheWindowWaitsForItsButton) {
    ASSERT_TRUE(ShowWith({[&] {
        // Looks for a dialog on each run while waiting, so one that came up early and went away
        // again has a chance of being noticed.
        if (intro.IntroTicks() < 5) {
            EXPECT_FALSE(DialogUp());
            return false;
        }
        EXPECT_FALSE(DialogUp());
        // The failure has to show in the player's error text, since no dialog reports it.
        EXPECT_FALSE(intro.Player()->LastError().empty());
        EXPECT_FALSE(intro.Player()->Playing());
        const vt::WindowPixels frame(intro.Player()->Window());
        EXPECT_EQ(frame.At(320, 180), vt::Rgb(0, 0, 0));
        // A missing video must not close the window by itself; the click below does that.
        EXPECT_TRUE(intro.Loaded());
        vt::ClickWindow(intro.CloseButton()->Window());
        return true;
    }}));
    EXPECT_FALSE(intro.Loaded());
}

}  // namespace
