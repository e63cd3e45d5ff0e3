// The language chooser FrmLang and the location list editor FrmPrioExec on
// the dialog frame, each shown through its own skinned window host over a
// plain owner window under Wine, driven by real messages to their list and
// button windows. The language module, the folder browser and the message
// box are the tests' own; the editor writes the real registry.
#include "app/core/config/mod_config.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/frm_lang.h"
#include "app/dialogs/frm_prio_exec.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/settings_key.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <deque>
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
    void Open(FormHost which, Dialog& dialog) {
        host_ = which;
        form_ = &dialog;
        ASSERT_HRESULT_SUCCEEDED(libraries.Registration());
        hosts.SetContentForm(which, &dialog);
        ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
        ASSERT_TRUE(owner.Open(40, 40, 700, 500));
    }
    void TearDown() override {
        hosts.ReleaseFormHosts();
        hosts.DestroyHosts();
        if (owner.Loaded()) owner.Unload();
    }
    bool Shown() {
        return form_->Loaded() && IsWindowVisible(form_->Window()) && !hosts.Host(host_).TimerRunning() &&
               hosts.Host(host_).Alpha() >= 255;
    }
    // False when the show did not end by itself.
    bool ShowWith(std::vector<vt::Script::Step> steps) {
        HWND content = nullptr;
        steps.insert(steps.begin(), [&] {
            content = form_->Window();
            return Shown();
        });
        vt::Script script(std::move(steps), &content, 15000);
        const bool shown = hosts.ShowDialogHost(host_, owner.Window());
        return shown && script.Finished() && !script.TimedOut();
    }

    vt::ComApartment apartment;
    vt::DialogLibraries libraries;
    FormHosts hosts;
    vt::OwnerWindow owner;
    FormHost host_ = FormHost::Msg;
    Dialog* form_ = nullptr;
};

// The middle of entry i of a list box, in its client pixels.
POINT EntryPoint(HWND list, int index) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

void ClickEntry(HWND list, int index) {
    const POINT at = EntryPoint(list, index);
    vt::ClickWindow(list, at.x, at.y);
}

void DoubleClickEntry(HWND list, int index) {
    const POINT at = EntryPoint(list, index);
    vt::ClickWindow(list, at.x, at.y);
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void CloseWithCaptionBox(dialogs::DialogForm& form) {
    vt::ClickWindow(vt::FirstVisibleChild(form.CaptionBox()->Window()));
}

// Black over the light grey at the shadow's alphas.
int Shadowed(int alpha) { return (0xF0 * (255 - alpha) + 127) / 255; }

// The band 79 pixels above the bottom, its three shadow lines, and the list
// at (10, 40) of ScaleWidth - 20 by ScaleHeight - 123; the buttons in a row
// from the right edge, 50 pixels above the bottom.
void ExpectFrameAndList(dialogs::DialogForm& form, HWND list, std::initializer_list<HWND> buttons) {
    const vt::WindowPixels s(form.Window());
    const int W = s.width(), H = s.height();
    EXPECT_HRESULT_SUCCEEDED(form.PaintResult());
    EXPECT_HRESULT_SUCCEEDED(form.FrameResult());
    for (int x : {0, W / 2, W - 1}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.At(x, H - 80), vt::Rgb(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(s.At(x, H - 79), vt::Rgb(35, 179, 28));
        EXPECT_EQ(s.At(x, H - 65), vt::Rgb(35, 179, 28));
        const int shades[] = {Shadowed(40), Shadowed(20), Shadowed(5)};
        for (int line = 0; line < 3; ++line) EXPECT_NEAR(vt::Red(s.At(x, H - 64 + line)), shades[line], 1);
        EXPECT_EQ(s.At(x, H - 61), vt::Rgb(0xF0, 0xF0, 0xF0));
    }
    const RECT place = vt::PlaceInParent(list);
    EXPECT_EQ(place.left, 10);
    EXPECT_EQ(place.top, 40);
    EXPECT_EQ(place.right - place.left, W - 20);
    EXPECT_EQ(place.bottom - place.top, H - 123);
    EXPECT_TRUE(IsWindowVisible(list));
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
    std::vector<std::wstring> names{L"Deutsch", L"English", L"Français", L"Español"};
    int32_t active = 2;
    std::vector<int32_t> asked;                // every ChangeLanguage number
    std::deque<bool> outcomes;                 // answers in turn; true once they run out
    dialogs::LangServices Services() {
        dialogs::LangServices services;
        services.text = [](const std::wstring& key) { return key; };
        services.fillLanguages = [this](forms::ListBox& list) {
            list.Clear();
            bool filled = true;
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
            if (done) active = n;
            return done;
        };
        return services;
    }
};

class LangChooserTest : public ListDialogTest<FrmLang> {
protected:
    LanguageModule module;
    FrmLang chooser{module.Services()};
    void SetUp() override { Open(FormHost::Lang, chooser); }
    HWND List() { return chooser.List1().Window(); }
    void Apply() { vt::ClickWindow(chooser.Button(1)->Window()); }
};

TEST_F(LangChooserTest, PreselectsTheActiveLanguageOrTheFirstAndBackChangesNothing) {
    const struct {
        int32_t active;
        int expected;
    } cases[] = {{0, 0}, {-3, 0}, {1, 0}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        module.active = c.active;
        PendingDialog() = kDialogLang;
        ASSERT_TRUE(ShowWith({[&] {
            EXPECT_EQ(chooser.List1().ListCount(), 4);
            EXPECT_EQ(chooser.List1().List(2), L"Français");
            EXPECT_EQ(chooser.List1().SelectedIndex(), c.expected);
            EXPECT_EQ(chooser.Selection(), c.expected);
            vt::ClickWindow(chooser.Button(2)->Window());
            return true;
        }}));
        EXPECT_TRUE(module.asked.empty());
        EXPECT_EQ(PendingDialog(), 0);
        EXPECT_FALSE(chooser.Loaded());
    }
}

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
                              Apply();
                              return true;
                          },
                          [&] {
                              EXPECT_TRUE(chooser.Loaded());
                              // A double-click on another entry activates that one.
                              DoubleClickEntry(List(), 3);
                              return true;
                          }}));
    EXPECT_EQ(module.asked, (std::vector<int32_t>{3, 3, 4}));
    EXPECT_EQ(module.active, 4);
    EXPECT_FALSE(chooser.Loaded());
}

TEST_F(LangChooserTest, OnAnEmptyListADoubleClickDoesNothingAndApplyCloses) {
    module.names.clear();
    ASSERT_TRUE(ShowWith({[&] {
                              EXPECT_EQ(chooser.List1().ListCount(), 0);
                              SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 10));
                              return true;
                          },
                          [&] {
                              EXPECT_TRUE(chooser.Loaded());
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
        ExpectFrameAndList(chooser, List(), {chooser.Button(1)->Window(), chooser.Button(2)->Window()});
        CloseWithCaptionBox(chooser);
        return true;
    }}));
    EXPECT_TRUE(module.asked.empty());
}

// ------------------------------------------------------------ FrmPrioExec

struct EditorWorld {
    Settings settings;
    std::deque<HRESULT> browseResults;   // S_OK once they run out
    std::deque<std::wstring> folders;    // the browser's answers in turn; empty (cancel) once they run out
    int browsed = 0;
    std::deque<int32_t> answers;         // the message box's answers in turn
    bool throwInMessageBox = false;
    std::vector<MessageBoxParams> boxes;  // each message box's parameters
    std::vector<bool> enabledInBox;      // the form's input while each box was up
    HWND form = nullptr;

    dialogs::PrioExecServices Services() {
        dialogs::PrioExecServices services;
        services.text = [](const std::wstring& key) { return key; };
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
            if (SUCCEEDED(result) && !folders.empty()) {
                folder = folders.front();
                folders.pop_front();
            }
            return result;
        };
        services.showMessageBox = [this](HWND owner) -> int32_t {
            boxes.push_back(CurrentMessageBox());
            enabledInBox.push_back(IsWindowEnabled(owner) != FALSE);
            if (throwInMessageBox) throw std::bad_alloc();
            if (answers.empty()) return 4;
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services.settings = [this]() -> Settings& { return settings; };
        services.writeText = [](const wchar_t* name, const std::wstring& text) {
            return WriteSettingText(name, text);
        };
        return services;
    }
};

std::wstring StoredText(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"<none>";
    return buffer;
}

class LocationEditorTest : public ListDialogTest<FrmPrioExec> {
protected:
    EditorWorld world;
    FrmPrioExec editor{world.Services()};
    vt::SettingsKey key;
    void SetUp() override {
        Open(FormHost::PrioExec, editor);
        LocListMode() = true;
        // Both lists as the settings loader leaves them.
        world.settings.CfgScanPrioLoc = L" C:\\Data|D:\\Work|";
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
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        EXPECT_EQ(editor.HandlerResult(), S_OK);
        Press(3);
        return true;
    }}));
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
        EXPECT_FALSE(world.enabledInBox[i]);  // no second click while it asks
    }
    EXPECT_EQ(StoredText(L"ScanPrioLoc"), L" C:\\Data|D:\\Work|E:\\|F:\\New|");
}

TEST_F(LocationEditorTest, TheFormIsOnAgainAfterEveryFailureOfTheAddHandler) {
    // A browser failure on the second round after a yes, then a message box
    // that throws.
    world.folders = {L"C:\\Data"};
    world.answers = {1};
    world.browseResults = {S_OK, E_ACCESSDENIED};
    ASSERT_TRUE(ShowWith({[&] {
        Press(1);
        EXPECT_EQ(editor.HandlerResult(), E_ACCESSDENIED);
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        world.folders = {L"d:\\WORK"};
        world.throwInMessageBox = true;
        Press(1);
        EXPECT_EQ(editor.HandlerResult(), E_OUTOFMEMORY);
        EXPECT_TRUE(IsWindowEnabled(editor.Window()));
        EXPECT_EQ(List().ListCount(), 2);
        Press(3);
        return true;
    }}));
}

TEST_F(LocationEditorTest, RemoveAsksWithoutASelectionOrOnAnEmptyListAndRemovesTheSelectedEntry) {
    world.settings.CfgScanPrioLoc = L" A:\\One|";
    world.settings.PrioLocList = SplitList(world.settings.CfgScanPrioLoc);
    ASSERT_TRUE(ShowWith({[&] {
        Press(2);  // nothing selected
        ClickEntry(List().Window(), 0);
        EXPECT_EQ(List().SelectedIndex(), 0);
        Press(2);  // removed, no question
        EXPECT_EQ(List().ListCount(), 0);
        Press(2);  // empty
        CloseWithCaptionBox(editor);
        return true;
    }}));
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.boxes[0].title, L"TDESC_SELECT_ITEM_TO_REMOVE#0");
    EXPECT_EQ(world.boxes[0].text, L"TDESC_SELECT_ITEM_TO_REMOVE#1");
    EXPECT_EQ(world.boxes[1].title, L"TDESC_LIST_IS_EMPTY#0");
    for (const MessageBoxParams& box : world.boxes) {
        EXPECT_EQ(box.button1, L"BUTTON_OK");
        EXPECT_EQ(box.button2, L"");
        EXPECT_EQ(box.color, RGB(255, 255, 128));
    }
    EXPECT_EQ(StoredText(L"ScanPrioLoc"), L" ");
}

TEST_F(LocationEditorTest, EveryCloseSavesTheEditedListInBothPlacesAndLeavesTheOtherAlone) {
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
        world.settings.PrioLocList = {};
        world.settings.ExclLocList = {};
        world.settings.CfgScanPrioLoc = world.settings.CfgScanExclLoc = L" ";
        world.folders.assign(c.folders.begin(), c.folders.end());
        LocListMode() = c.prioritized;
        key.SetString(c.prioritized ? L"ScanExclLoc" : L"ScanPrioLoc", L" other|");
        PendingDialog() = kDialogPrioExec;
        ASSERT_TRUE(ShowWith({[&] {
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

TEST_F(LocationEditorTest, BandShadowTitleListAndButtonsStandWhereTheLayoutPutsThem) {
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
        EXPECT_GT(dark, 20);
        Press(3);
        return true;
    }}));
}

}  // namespace
