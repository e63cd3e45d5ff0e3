// The engine's detection windows opened in the test's process, the engine's
// services played by the test: the flash's alpha at each step, the toast's
// corner for each taskbar edge, what each button files and reports (with
// the toast's own copy of its detection and the action actually achieved),
// the archive member's display and target, the toast's action line in the
// shipped language tables, and its shadow lines and pictures read back from
// its surface.
#include "engine/language/engine_language.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"
#include "libs/comkit/bstr.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace veltrane::engine::windows;
using namespace veltrane::testing;

// Fixture shared by the tests below. The COM apartment and the registered control libraries are
// set up once for the whole suite, since the toast's buttons are hosted controls from those
// libraries. The tests then open real windows and step them by pumping the thread's messages,
// while a Calls object collects what the toast asks of its host. A Calls object has to be declared
// before the toast that uses it, because the host keeps a reference to it.
class DetectionWindows : public ::testing::Test {
protected:
    // The apartment comes first: COM has to be initialised on this thread before the libraries are
    // registered and their controls created.
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        libraries_ = std::make_unique<RegisteredLibraries>(std::initializer_list<const wchar_t*>{
            L"Libraries\\Graph.dll", L"Libraries\\Mirrask.dll", L"Libraries\\Pallisk.dll", L"Libraries\\Orbrin.dll"});
    }
    // Reverse order of the setup, so the registration is undone while the apartment still exists.
    // Left to the static pointers, both would live on until the process ends.
    static void TearDownTestSuite() {
        libraries_.reset();
        apartment_.reset();
    }
    // The suite setup only stores the registration's result; it is checked here so that a failed
    // registration fails every test before its body opens a window.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(libraries_->registration()); }

    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<RegisteredLibraries> libraries_;
};

// Reads the alpha from the window itself, not from the form's own bookkeeping. The result is 0 to
// 255, or -1 when the window has no layered alpha, so a missing attribute can't be mistaken for a
// fully transparent window.
int ReadAlpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

// ShowFlash returns only when the fade is over: the form is already unloaded right after the call,
// with no pumping here. Whatever needs the live window therefore has to be read inside the step
// callback.
TEST_F(DetectionWindows, TheFlashCoversTheScreenRisesInTenStepsTo200AndFallsBackTo5) {
    FrmVDX flash;
    std::vector<int> alphas;
    std::vector<int> fadingOut;
    RECT outer{};
    COLORREF colour = 0;
    ASSERT_TRUE(flash.ShowFlash([&](FrmVDX& form, int32_t) {
        alphas.push_back(ReadAlpha(form.Window()));
        fadingOut.push_back(form.FadingOut());
        EXPECT_TRUE(FlashOpen());
        // Once is enough for position and colour. They are taken at the first step because neither
        // the window nor its device context is there after ShowFlash returns.
        if (alphas.size() == 1) {
            GetWindowRect(form.Window(), &outer);
            colour = GetPixel(form.Dc(), 5, 5);
        }
    }));
    // Ten steps of 20 up to 200, then ten down. The last one is 5 where a further step of 20 would
    // give 0, which makes 20 callbacks in all.
    EXPECT_EQ(alphas, (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200,  //
                                        180, 160, 140, 120, 100, 80, 60, 40, 20, 5}));
    EXPECT_EQ(fadingOut.front(), 0);
    // Index 9 is the peak of 200, so index 10 (alpha 180) is the first step on the way down.
    EXPECT_EQ(fadingOut[10], 1);
    EXPECT_FALSE(flash.Loaded());
    EXPECT_FALSE(FlashOpen());
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(outer.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(colour, RGB(255, 0, 0));
}

TEST_F(DetectionWindows, AFlashShownWithoutWaitingFadesInTheThreadsLoop) {
    FrmVDX flash;
    std::vector<int> alphas;
    ASSERT_TRUE(flash.Show([&](FrmVDX&, int32_t alpha) { alphas.push_back(alpha); }));
    EXPECT_TRUE(alphas.empty());  // nothing happens before the loop runs
    // 0 and not -1: the window is already layered before the first step, so it can't appear opaque
    // for a moment.
    EXPECT_EQ(ReadAlpha(flash.Window()), 0);
    EXPECT_TRUE(FlashOpen());
    EXPECT_FALSE(flash.Show());  // one flash at a time
    EXPECT_TRUE(PumpUntil([&] { return !flash.Loaded(); }, 5000));
    // The refused second Show neither restarts nor shortens the running fade, so the count stays
    // at the full 20.
    EXPECT_EQ(alphas.size(), 20u);
    EXPECT_FALSE(FlashOpen());
}

// What the toast asked of the engine.
struct Calls {
    // File and action as requested, noted even when the action then fails. Action 1 removes, 2
    // quarantines.
    std::vector<std::pair<std::wstring, int32_t>> acts;
    struct Record {
        std::wstring name;
        int32_t archive;
        std::wstring path;
        int32_t action;
    };
    // Rows filed for the detection. The path is the stored one, with the "^^^" mark of an archive
    // member still in it, and the action is the one achieved: 0 after a failure.
    std::vector<Record> records;
    struct Report {
        std::wstring name, display, text;
    };
    std::vector<Report> reports;
    std::vector<std::wstring> opened;
    // Counts the host's closed calls. It also rises for a toast whose Open is refused.
    int closed = 0;
};

// Stands in for the language table. The toast puts the threat's name or the object's path in place
// of /RPL1/. The action texts all differ, so a wrong one shows up in a comparison.
const std::map<std::wstring, std::wstring>& Texts() {
    static const std::map<std::wstring, std::wstring> texts{
        {L"REALTIME_THREAT_DETECTED", L"Threat detected!"},
        {L"REALTIME_INFECTION", L"Threat: /RPL1/"},
        {L"REALTIME_INFECTED_OBJ", L"Object: /RPL1/"},
        {L"REALTIME_ACTION_TAKEN_QUA", L"Action: moved to quarantine"},
        {L"REALTIME_ACTION_TAKEN_REMOVED", L"Action: removed"},
        {L"REALTIME_ACTION_TO_BE_TAKEN", L"Action: none yet"},
        {L"REALTIME_ACTION_NOT_IN_QUEUE", L"Action: none (not in the action queue)"},
        {L"REALTIME_CLOSE", L"Close"},
        {L"REALTIME_TAKE_ACTION_LATER", L"Later"},
        {L"REALTIME_QUARANTINE", L"Quarantine"},
        {L"REALTIME_REMOVE", L"Remove"},
        {L"REALTIME_OPEN_LOCATION", L"Open file location"},
    };
    return texts;
}

// A host whose action achieves `achieves` (0 plays a failure).
ToastHost FakeHost(Calls& calls, int32_t achieves, forms::TaskbarQuery taskbar = {}) {
    // The callbacks below hold `calls` by reference, so it must outlive the toast that takes this
    // host.
    ToastHost host;
    // at() throws for a key that isn't in the table, so a text key newly used by the toast has to
    // be added to Texts() too.
    host.text = [](const std::wstring& key) { return Texts().at(key); };
    host.displayPath = [](const std::wstring& stored, bool inArchive) -> std::optional<std::wstring> {
        // A path without a drive has no display form, and the toast then refuses to open:
        // "relative\test.com" has 'e' where the colon should be. The length is tested first so
        // that stored[1] exists.
        if (stored.size() < 3 || stored[1] != L':') return std::nullopt;
        std::wstring shown = stored;
        if (const size_t mark = shown.find(L"^^^"); inArchive && mark != std::wstring::npos)
            shown.replace(mark, 3, L" - ");
        return shown;
    };
    // Gives back the action achieved, which the toast files and reports: a quarantine returns 2 on
    // success and 0 on failure. Only whether `achieves` is zero matters.
    host.act = [&calls, achieves](const std::wstring& file, int32_t action) {
        calls.acts.emplace_back(file, action);
        return achieves ? action : 0;
    };
    host.record = [&calls](const std::wstring& name, int32_t archive, const std::wstring& path, int32_t action) {
        calls.records.push_back({name, archive, path, action});
    };
    host.report = [&calls](const std::wstring& name, const std::wstring& display, const std::wstring& text) {
        calls.reports.push_back({name, display, text});
    };
    host.openLocation = [&calls](const std::wstring& file) { calls.opened.push_back(file); };
    // Without a query from the test, a bottom taskbar 30 pixels high is played, so the toast's
    // place doesn't depend on the desktop the test runs on.
    host.taskbar = taskbar ? std::move(taskbar) : [] { return forms::TaskbarPosition{ABE_BOTTOM, {0, 0, 0, 30}}; };
    host.closed = [&calls] { ++calls.closed; };
    return host;
}

// Pumps until the toast has faded in (or out and unloaded).
bool FadedIn(FrmVDT& toast) {
    // 255 is fully opaque, the end of the fade-in. The fade advances only while messages are
    // pumped, and false means it didn't get there in five seconds.
    return PumpUntil([&] { return toast.Alpha() == 255; }, 5000);
}
bool Unloaded(FrmVDT& toast) {
    return PumpUntil([&] { return !toast.Loaded(); }, 5000);
}

// CmdMain is an array and needs an index: 0 is "Later" or "Close", 1 quarantines, 2 removes.
// BtnOptional, the link to the file's location, stands alone and is found without one.
forms::HostedControl* Button(FrmVDT& toast, const wchar_t* name, int index = forms::Form::kNoIndex) {
    return toast.Control(name, index);
}

// The messages are sent, not posted, so the click has been handled when this returns and callers
// can check its effect without pumping. A missing button fails the test but ends only this helper,
// not the calling test.
void Press(forms::HostedControl* button) {
    ASSERT_TRUE(button);
    SendMessageW(button->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(button->Window(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// VARIANT_TRUE is -1, so the value is compared with VARIANT_FALSE and not with 1. A property that
// can't be read counts as not enabled.
bool Enabled(forms::HostedControl* button) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(button->Get(L"Enabled", &value))) return false;
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

// A null BSTR stands for an empty string. The text is copied before VariantClear frees the BSTR.
std::wstring Caption(forms::HostedControl* button) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(button->Get(L"Caption", &value)) || value.vt != VT_BSTR) return {};
    std::wstring text = value.bstrVal ? value.bstrVal : L"";
    VariantClear(&value);
    return text;
}

TEST_F(DetectionWindows, TheToastSitsInTheCornerClearOfTheTaskbarForEachEdge) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // 15 twips make a pixel at 96 dpi: 6600 / 15 = 440 and 3675 / 15 = 245. The toast keeps 2
    // pixels from the bottom right corner, so on a 1920 x 1080 screen it sits at 1478, 833. A
    // taskbar on the left or top doesn't touch that corner and moves nothing; a right one of 50
    // gives x 1428, a bottom one of 30 gives y 803.
    const int width = 440, height = 245;  // 6600 x 3675 twips
    const struct {
        const char* name;
        forms::TaskbarPosition taskbar;
        POINT expected;
    } cases[] = {
        {"left", {ABE_LEFT, {0, 0, 50, screenHeight}}, {screenWidth - width - 2, screenHeight - height - 2}},
        {"top", {ABE_TOP, {0, 0, screenWidth, 30}}, {screenWidth - width - 2, screenHeight - height - 2}},
        {"right", {ABE_RIGHT, {screenWidth - 50, 0, screenWidth, screenHeight}},
         {screenWidth - width - 2 - 50, screenHeight - height - 2}},
        {"bottom", {ABE_BOTTOM, {0, screenHeight - 30, screenWidth, screenHeight}},
         {screenWidth - width - 2, screenHeight - height - 2 - 30}},
    };
    for (const auto& c : cases) {
        Calls calls;
        FrmVDT toast(FakeHost(calls, 1, [&] { return c.taskbar; }));
        ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\dropped\\test.com", 0})) << c.name;
        RECT outer{};
        GetWindowRect(toast.Window(), &outer);
        EXPECT_EQ(outer.left, c.expected.x) << c.name;
        EXPECT_EQ(outer.top, c.expected.y) << c.name;
        EXPECT_EQ(outer.right - outer.left, width) << c.name;
        EXPECT_EQ(outer.bottom - outer.top, height) << c.name;
        // True as soon as Open returns, before any step of the fade-in has been pumped.
        EXPECT_TRUE(ToastOpen());
    }
    // The last toast was never closed, only destroyed at the end of its round; that alone has to
    // clear the open state.
    EXPECT_FALSE(ToastOpen());
}

// Each button of a toast awaiting an action, with an action that succeeds
// and one that fails: what is acted on, filed and reported.
TEST_F(DetectionWindows, EachButtonFilesAndReportsWhatWasAchieved) {
    const std::wstring plain = L"C:\\dropped\\test.com";
    // One member takes three forms: the action gets the archive alone, because the member isn't a
    // file of its own on disk; the row keeps the whole stored path with its mark; the report gets
    // the display form with " - ".
    const std::wstring member = L"C:\\dropped\\pack.zip^^^inner\\tool.exe";
    const struct {
        const char* name;
        std::wstring path;
        // Index into CmdMain, which is not the action number: button 1 (quarantine) asks for
        // action 2, and button 2 (remove) asks for action 1.
        int button;
        int32_t achieves;
        std::vector<std::pair<std::wstring, int32_t>> acts;
        int32_t recorded;  // -1: no row
        std::wstring reported;
    } cases[] = {
        {"quarantine", plain, 1, 1, {{plain, 2}}, 2, L"Action: moved to quarantine"},
        {"remove", plain, 2, 1, {{plain, 1}}, 1, L"Action: removed"},
        {"failed quarantine", plain, 1, 0, {{plain, 2}}, 0, L"Action: none yet"},
        {"failed remove", plain, 2, 0, {{plain, 1}}, 0, L"Action: none yet"},
        {"later", plain, 0, 1, {}, -1, L"Action: none yet"},
        {"member quarantined", member, 1, 1, {{L"C:\\dropped\\pack.zip", 2}}, 2, L"Action: moved to quarantine"},
    };
    for (const auto& c : cases) {
        Calls calls;
        FrmVDT toast(FakeHost(calls, c.achieves));
        ASSERT_TRUE(toast.Open({L"EICAR.Test.File", c.path, 0})) << c.name;
        ASSERT_TRUE(FadedIn(toast)) << c.name;
        EXPECT_TRUE(Button(toast, L"BtnOptional")->Visible()) << c.name;
        EXPECT_EQ(Caption(Button(toast, L"CmdMain", 0)), L"Later") << c.name;
        Press(Button(toast, L"CmdMain", c.button));
        Press(Button(toast, L"CmdMain", c.button));  // a second press while it fades out does nothing
        EXPECT_TRUE(Unloaded(toast)) << c.name;
        // Two presses, but one closing, and below one action, one row and one report at most.
        EXPECT_EQ(calls.closed, 1) << c.name;
        EXPECT_EQ(calls.acts, c.acts) << c.name;
        const bool inArchive = c.path == member;
        const std::wstring display = inArchive ? L"C:\\dropped\\pack.zip - inner\\tool.exe" : plain;
        // "Later" files no row at all, whereas a failed action does file one, with action 0.
        if (c.recorded < 0) {
            EXPECT_TRUE(calls.records.empty()) << c.name;
        } else {
            ASSERT_EQ(calls.records.size(), 1u) << c.name;
            EXPECT_EQ(calls.records[0].name, L"EICAR.Test.File") << c.name;
            EXPECT_EQ(calls.records[0].archive, inArchive ? 1 : 0) << c.name;
            EXPECT_EQ(calls.records[0].path, c.path) << c.name;
            EXPECT_EQ(calls.records[0].action, c.recorded) << c.name;
        }
        // Every button ends in exactly one report, "Later" included. The count is asserted before
        // the entry is read.
        ASSERT_EQ(calls.reports.size(), 1u) << c.name;
        EXPECT_EQ(calls.reports[0].name, L"EICAR.Test.File") << c.name;
        EXPECT_EQ(calls.reports[0].display, display) << c.name;
        EXPECT_EQ(calls.reports[0].text, c.reported) << c.name;
    }
}

// While the threat queue holds no row of the detection (the database
// refused it), neither the toast nor a report says it waits there: the
// report's line naming it as not in the list takes that place, after
// whatever was achieved.
TEST_F(DetectionWindows, ADetectionWithoutARowIsNeverReportedAsWaitingInTheQueue) {
    const std::wstring path = L"C:\\held\\test.com";
    const std::wstring line = L"Not in the list: C:\\held\\test.com (EICAR.Test.File)";
    const struct {
        const char* name;
        // What the scan did before the toast opened: 0 nothing, 1 removed, 2 quarantined.
        int32_t achievedByScan;
        int button;
        int32_t achieves;
        // What was achieved comes first, then a line break and the unfiled line. With nothing
        // achieved the line stands alone, because "none yet" would suggest that the detection
        // still waits in the queue.
        std::wstring reported;
        std::wstring shown;  // the toast's own action line
    } cases[] = {
        {"later", 0, 0, 1, line, L"Action: none (not in the action queue)"},
        {"quarantine", 0, 1, 1, L"Action: moved to quarantine\r\n" + line, L"Action: none (not in the action queue)"},
        {"failed remove", 0, 2, 0, line, L"Action: none (not in the action queue)"},
        {"close after the scan removed it", 1, 0, 1, L"Action: removed\r\n" + line, L"Action: removed"},
    };
    for (const auto& c : cases) {
        Calls calls;
        ToastHost host = FakeHost(calls, c.achieves);
        std::vector<std::wstring> asked;
        // Returning a line tells the toast that the queue has no row for this detection. The
        // arguments are noted so that the test can check which detection was asked about.
        host.unfiledLine = [&asked](const std::wstring& name, int32_t archive, const std::wstring& stored,
                                    const std::wstring& display) -> std::optional<std::wstring> {
            asked.push_back(name + L"|" + std::to_wstring(archive) + L"|" + stored);
            return L"Not in the list: " + display + L" (" + name + L")";
        };
        FrmVDT toast(std::move(host));
        ASSERT_TRUE(toast.Open({L"EICAR.Test.File", path, c.achievedByScan})) << c.name;
        ASSERT_TRUE(FadedIn(toast)) << c.name;
        EXPECT_EQ(toast.Labels().Find(L"Label4")->Caption(), c.shown) << c.name;
        // Drops anything asked while the toast opened, so that the check below sees only the
        // question that belongs to the answer.
        asked.clear();
        Press(Button(toast, L"CmdMain", c.button));
        EXPECT_TRUE(Unloaded(toast)) << c.name;
        // Asked once per answer, with the stored path and not the display path.
        EXPECT_EQ(asked, std::vector<std::wstring>{L"EICAR.Test.File|0|" + path}) << c.name;
        ASSERT_EQ(calls.reports.size(), 1u) << c.name;
        EXPECT_EQ(calls.reports[0].text, c.reported) << c.name;
    }
}

// The toast's action line in the shipped language tables, loaded as the
// engine loads them: each state the toast can show, in English and German.
TEST_F(DetectionWindows, TheActionLineComesFromTheShippedLanguageTables) {
    const ProgramFolder folder{L"Locales"};
    const struct {
        int32_t language;  // the Language setting
        int32_t achievedByScan;
        // Changes the line only while nothing has been achieved. After a removal or quarantine the
        // toast names that action, whether or not the row was refused.
        bool rowRefused;  // the threat database refused the detection's row
        std::wstring shown;
    } cases[] = {
        {1, 0, true, L"Action: none (not in the action queue)"},
        {1, 0, false, L"Action: none yet (waiting in the action queue)"},
        {1, 1, true, L"Action: removed"},
        {1, 2, false, L"Action: moved to quarantine"},
        {2, 0, true, L"Maßnahme: keine (nicht in der Warteschlange)"},
        {2, 0, false, L"Maßnahme: noch keine (wartet in der Warteschlange)"},
        {2, 1, true, L"Maßnahme: entfernt"},
        {2, 2, false, L"Maßnahme: in Quarantäne verschoben"},
    };
    for (const auto& c : cases) {
        // The cases have no name of their own, so one is put together to tell which failed.
        const std::string name = "language " + std::to_string(c.language) + ", achieved " +
                                 std::to_string(c.achievedByScan) + (c.rowRefused ? ", row refused" : "");
        // Declared before the host and the toast, because the text callback refers to it for as
        // long as the toast lives.
        veltrane::engine::EngineLanguage language;
        ASSERT_TRUE(language.LoadEngineLanguage(folder.path().wstring(), c.language)) << name;
        Calls calls;
        ToastHost host = FakeHost(calls, 1);
        // Only the texts are replaced by the shipped ones; the other services stay those of the
        // fake host.
        host.text = [&language](const std::wstring& key) { return language.GetText(key); };
        if (c.rowRefused)
            host.unfiledLine = [](const std::wstring&, int32_t, const std::wstring&,
                                  const std::wstring&) -> std::optional<std::wstring> { return L"not in the list"; };
        FrmVDT toast(std::move(host));
        ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\held\\test.com", c.achievedByScan})) << name;
        EXPECT_EQ(toast.Labels().Find(L"Label4")->Caption(), c.shown) << name;
    }
}

// The scan says what it found: a plain file whose name holds "^^^" is shown
// and acted on as the path it is.
TEST_F(DetectionWindows, TheFileTheScanFoundIsShownAsItIs) {
    // Here the detection also carries the scan's file and archive flag. The path alone would be
    // ambiguous: cutting "C:\a^^^b.zip^^^m.exe" at its first mark gives "C:\a", while the archive
    // is really "C:\a^^^b.zip". With the flag at 0 the mark is part of the name and stays in the
    // display.
    const struct {
        std::wstring path, file;
        int32_t inArchive;
        std::wstring display;
    } cases[] = {
        {L"C:\\v^^^y\\t.com", L"C:\\v^^^y\\t.com", 0, L"C:\\v^^^y\\t.com"},
        {L"C:\\x^^^", L"C:\\x^^^", 0, L"C:\\x^^^"},
        {L"C:\\a^^^b.zip^^^m.exe", L"C:\\a^^^b.zip", 1, L"C:\\a - b.zip - m.exe"},
    };
    for (const auto& c : cases) {
        Calls calls;
        FrmVDT toast(FakeHost(calls, 1));
        ASSERT_TRUE(toast.Open({L"Win32.Test", c.path, 0, c.file, c.inArchive})) << c.path;
        EXPECT_EQ(toast.InArchive(), c.inArchive) << c.path;
        EXPECT_EQ(toast.FilePath(), c.file) << c.path;
        EXPECT_EQ(toast.DisplayPath(), c.display) << c.path;
        EXPECT_EQ(toast.Labels().Find(L"Label3")->Caption(), L"Object: " + c.display) << c.path;
        // Pressed during the fade-in, without waiting for full opacity: the action is called
        // within the press, so it can be checked straight away.
        Press(Button(toast, L"CmdMain", 1));
        EXPECT_EQ(calls.acts, (std::vector<std::pair<std::wstring, int32_t>>{{c.file, 2}})) << c.path;
    }
}

TEST_F(DetectionWindows, AnArchiveMemberShowsArchiveDashMemberAndOpensTheArchivesLocation) {
    Calls calls;
    FrmVDT toast(FakeHost(calls, 1));
    // No file or archive flag is given, so the toast works both out from the mark in the path.
    ASSERT_TRUE(toast.Open({L"Win32.Test", L"C:\\a.zip^^^x\\y.exe", 0}));
    EXPECT_EQ(toast.InArchive(), 1);
    EXPECT_EQ(toast.FilePath(), L"C:\\a.zip");
    EXPECT_EQ(toast.DisplayPath(), L"C:\\a.zip - x\\y.exe");
    EXPECT_EQ(toast.Labels().Find(L"Label3")->Caption(), L"Object: C:\\a.zip - x\\y.exe");
    EXPECT_EQ(toast.Labels().Find(L"Label2")->Caption(), L"Threat: Win32.Test");
    // The link opens the folder of the archive, since the member has no location of its own.
    Press(Button(toast, L"BtnOptional"));
    EXPECT_EQ(calls.opened, std::vector<std::wstring>{L"C:\\a.zip"});
}

TEST_F(DetectionWindows, AfterAnAutomaticActionOnlyCloseIsOfferedAndTheLinkIsHidden) {
    // 1 is a removal by the scan, 2 a quarantine.
    for (const int32_t achieved : {1, 2}) {
        Calls calls;
        FrmVDT toast(FakeHost(calls, 1));
        ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\q\\test.com", achieved}));
        ASSERT_TRUE(FadedIn(toast));
        EXPECT_EQ(Caption(Button(toast, L"CmdMain", 0)), L"Close");
        EXPECT_TRUE(Enabled(Button(toast, L"CmdMain", 0)));
        for (int index : {1, 2}) EXPECT_FALSE(Enabled(Button(toast, L"CmdMain", index))) << index;
        EXPECT_FALSE(Button(toast, L"BtnOptional")->Visible());
        EXPECT_EQ(toast.Labels().Find(L"Label4")->Caption(),
                  achieved == 2 ? L"Action: moved to quarantine" : L"Action: removed");
        Press(Button(toast, L"CmdMain", 0));
        EXPECT_TRUE(Unloaded(toast));
        // The scan has already dealt with the file, so "Close" must neither act a second time nor
        // file a row.
        EXPECT_TRUE(calls.acts.empty());
        EXPECT_TRUE(calls.records.empty());
        // The report tells what the scan did, not that nothing was done.
        ASSERT_EQ(calls.reports.size(), 1u);
        EXPECT_EQ(calls.reports[0].text, achieved == 2 ? L"Action: moved to quarantine" : L"Action: removed");
    }
}

TEST_F(DetectionWindows, TheCloseBoxClosesWithoutActingAndARejectedPathNeverOpens) {
    Calls calls;
    FrmVDT toast(FakeHost(calls, 1));
    ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\x\\test.com", 0}));
    toast.Close();  // during the fade-in: the fade turns back
    EXPECT_TRUE(Unloaded(toast));
    // Closing by the box isn't the same as "Later": "Later" reports that nothing was done, the box
    // reports nothing.
    EXPECT_TRUE(calls.reports.empty());
    EXPECT_EQ(calls.closed, 1);

    Calls rejected;
    FrmVDT never(FakeHost(rejected, 1));
    EXPECT_FALSE(never.Open({L"EICAR.Test.File", L"relative\\test.com", 0}));
    EXPECT_FALSE(never.Loaded());
    // The closed call comes even though no window opened, so a host that waits for it isn't left
    // waiting.
    EXPECT_EQ(rejected.closed, 1);
}

TEST_F(DetectionWindows, LongPathsAreShortenedTo15DotsAnd15) {
    // The limit is 33 characters, the length of a shortened path: 15 + 3 + 15. A path of exactly
    // that length stays whole.
    EXPECT_EQ(FrmVDT::ShortenedPath(std::wstring(33, L'a')), std::wstring(33, L'a'));
    const std::wstring path = L"C:\\0123456789abcdefghijk0123456789";  // 34 characters
    ASSERT_EQ(path.size(), 34u);
    // Of the 34 characters the first 15 and last 15 remain, and the four between them, "cdef",
    // give way to three dots.
    EXPECT_EQ(FrmVDT::ShortenedPath(path), L"C:\\0123456789ab...ghijk0123456789");
}

TEST_F(DetectionWindows, TheShadowLinesAndPicturesAreOnTheSurface) {
    Calls calls;
    FrmVDT toast(FakeHost(calls, 1));
    ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\x\\test.com", 0}));
    // Both results are asserted before the pixels are read, so a failure to load or draw is
    // reported as such and not as a wrong colour.
    ASSERT_HRESULT_SUCCEEDED(toast.SetupResult());
    ASSERT_HRESULT_SUCCEEDED(toast.PaintResult());
    const HDC dc = toast.Dc();
    const int H = toast.ScaleHeight();
    // Black at alpha 40, 20 and 5 over the 240 grey of the back colour.
    const struct {
        // Black at alpha a leaves 240 * (255 - a) / 255: 202 for 40, 221 for 20 and 235 for 5. The
        // rows just above and below must keep the plain 240, which pins the shadow to three lines.
        int y;
        int grey;
    } lines[] = {{H - 50, 240}, {H - 49, 202}, {H - 48, 221}, {H - 47, 235}, {H - 46, 240}};
    for (const auto& line : lines) {
        // Both edges and a point between, because the lines run across the full width.
        for (int x : {0, 200, toast.ScaleWidth() - 1}) {
            const COLORREF pixel = GetPixel(dc, x, line.y);
            // One level of tolerance for the rounding of the blend.
            EXPECT_NEAR(GetRValue(pixel), line.grey, 1) << line.y << " " << x;
            EXPECT_EQ(GetRValue(pixel), GetBValue(pixel)) << line.y << " " << x;
        }
    }
    // Each picture is drawn in its place (the logo leaves some of its box
    // clear, the threat picture less): pixels there differ from the back
    // colour and none are drawn around them.
    const auto differing = [&](RECT area) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += GetPixel(dc, x, y) != FrmVDT::kBackColour;
        return count;
    };
    // With a height of 245 this is 115 / 2 = 57 in whole numbers, plus 10: the picture starts at
    // 67.
    const int threatTop = (H - 130) / 2 + 10;
    // The bounds are low on purpose, as the pictures have clear parts: 325 of the logo's 2600
    // pixels and 1600 of the threat picture's 6400 are enough to show that something was drawn
    // there.
    EXPECT_GT(differing({4, 4, 104, 30}), 100 * 26 / 8);
    EXPECT_GT(differing({10, threatTop, 90, threatTop + 80}), 80 * 80 / 4);
    // The strips to the left of the pictures, 4 and 10 pixels wide, keep the back colour, so a
    // picture drawn too far left is caught.
    EXPECT_EQ(differing({0, 0, 4, 40}), 0);
    EXPECT_EQ(differing({0, threatTop, 10, threatTop + 80}), 0);
}

// A toast answered while a flash fades: both go on in the one loop.
TEST_F(DetectionWindows, AFlashFadesOnWhileAToastIsAnswered) {
    FrmVDX flash;
    std::vector<int> alphas;
    ASSERT_TRUE(flash.Show([&](FrmVDX&, int32_t alpha) { alphas.push_back(alpha); }));
    Calls calls;
    FrmVDT toast(FakeHost(calls, 1));
    ASSERT_TRUE(toast.Open({L"EICAR.Test.File", L"C:\\x\\test.com", 0}));
    // Waits for three steps so that the press falls in the middle of the flash's fade.
    ASSERT_TRUE(PumpUntil([&] { return alphas.size() >= 3; }, 2000));
    Press(Button(toast, L"CmdMain", 0));
    EXPECT_TRUE(PumpUntil([&] { return !flash.Loaded(); }, 3000)) << alphas.size();
    // All 20 steps still arrive: answering the toast neither swallows nor repeats one of the
    // flash's.
    EXPECT_EQ(alphas.size(), 20u);
    EXPECT_TRUE(Unloaded(toast));
}

}  // namespace
