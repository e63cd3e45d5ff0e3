// The main program's window hosts: CreateFormHosts fills the eight
// secondary hosts with the window structures of the start-up table, both
// roads show their window through a real host with a test form and return
// when it has closed, a host without its form answers False, a dialog host
// that start-up did not fill gets its structure when it is shown, and the
// shut-down releases the eight hosts in order (form first, then backdrop).
#include "app/core/startup/form_hosts.h"

#include "libs/vfxform/frm_bg.h"

#include "tests/common/com_test_support.h"
#include "tests/vfxform/modal_script.h"
#include "tests/vfxform/test_content_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane;
namespace vt = veltrane::testing;
using namespace veltrane::app;
using vt::Script;
using vt::TestContentForm;

namespace {

class FormHostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(common.registration());
        ASSERT_HRESULT_SUCCEEDED(graph.registration());
        // No program icon in a test program: plain backdrops.
        hosts.SetBackdropFactory([]() -> std::unique_ptr<forms::Form> { return std::make_unique<vfx::FrmBG>(nullptr); });
    }

    // Closes the shown window once it has faded in.
    std::vector<Script::Step> CloseWhenShown(TestContentForm& form, RECT* shownAt) {
        return {[&form, shownAt, this] {
            contentWindow = form.Window();
            if (!form.Loaded() || !form.Enabled()) return false;
            GetWindowRect(form.Window(), shownAt);
            PostMessageW(form.Window(), TestContentForm::kCloseMessage, 0, 0);
            return true;
        }};
    }

    vt::ComApartment apartment;
    vt::RegisteredLibrary common{vt::StagedLibrary(L"Libraries\\Common.dll")};
    vt::RegisteredLibrary graph{vt::StagedLibrary(L"Libraries\\Graph.dll")};
    FormHosts hosts;
    HWND contentWindow = nullptr;
};

TEST_F(FormHostsTest, CreateFormHostsAppliesTheStartUpTable) {
    TestContentForm message;
    hosts.SetContentForm(FormHost::Msg, &message);
    ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane Protection", 900, 600));
    EXPECT_FALSE(hosts.Created(FormHost::Main));
    for (const WindowStruct& row : FormHostStructs(900, 600)) {
        if (row.host == FormHost::Main) continue;
        ASSERT_TRUE(hosts.Created(row.host));
        vfx::VFXForm& host = hosts.Host(row.host);
        const vfx::HostSettings s = host.Settings();
        const int which = static_cast<int>(row.host);
        EXPECT_EQ(s.kind, row.rClass) << which;
        EXPECT_EQ(s.width, row.rFrmW) << which;
        EXPECT_EQ(s.height, row.rFrmH) << which;
        EXPECT_EQ(s.minWidth, row.rFrmW) << which;
        EXPECT_EQ(s.minHeight, row.rFrmH) << which;
        EXPECT_EQ(s.caption, L"Veltrane Protection") << which;
        EXPECT_EQ(s.captionHeight, row.rCapH) << which;
        EXPECT_EQ(s.fixedSize, row.rFixedW != 0) << which;
        EXPECT_EQ(s.taskVisible, row.rTaskVisible != 0) << which;
        EXPECT_EQ(s.move, row.rMove) << which;
        EXPECT_EQ(s.shadow.red, 4);
        EXPECT_EQ(s.shadow.green, 32);
        EXPECT_EQ(s.shadow.blue, 68);
        EXPECT_NE(host.BGForm(), nullptr) << which;
        EXPECT_EQ(host.ActiveForm(), row.host == FormHost::Msg ? &message : nullptr) << which;
    }
    EXPECT_EQ(hosts.Host(FormHost::AdvScan).Settings().width, 860);
    EXPECT_EQ(hosts.Host(FormHost::About).Settings().height, 560);
}

TEST_F(FormHostsTest, MainRoadShowsTheMainWindowWithoutOwnerAndLetsGoAfter) {
    TestContentForm mainWindow;
    hosts.SetContentForm(FormHost::Main, &mainWindow);
    RECT shown{};
    Script script(CloseWhenShown(mainWindow, &shown), &contentWindow);
    EXPECT_TRUE(hosts.ShowMainWindow(L"Veltrane", 900, 600));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(shown.right - shown.left, 900);
    EXPECT_EQ(shown.bottom - shown.top, 600);
    EXPECT_EQ(hosts.Host(FormHost::Main).ActiveForm(), nullptr);
    EXPECT_EQ(hosts.Host(FormHost::Main).BGForm(), nullptr);
    EXPECT_FALSE(mainWindow.Loaded());
}

TEST_F(FormHostsTest, CommandLineRoadShowsTheScanWindowWithoutOwner) {
    TestContentForm scanWindow;
    hosts.SetContentForm(FormHost::Rtp, &scanWindow);
    ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
    RECT shown{};
    Script script(CloseWhenShown(scanWindow, &shown), &contentWindow);
    EXPECT_TRUE(hosts.ShowContextMenuScan());
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(shown.right - shown.left, 450);
    EXPECT_EQ(shown.bottom - shown.top, 280);
    EXPECT_FALSE(scanWindow.Loaded());
}

TEST_F(FormHostsTest, HostsWithoutTheirFormAnswerFalse) {
    ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
    EXPECT_FALSE(hosts.ShowMainWindow(L"Veltrane", 900, 600));
    EXPECT_FALSE(hosts.ShowContextMenuScan());
    TestContentForm owner;  // a dialog host with its form but no owner
    hosts.Host(FormHost::About).SetActiveForm(&owner);
    EXPECT_FALSE(hosts.Host(FormHost::About).ShowForm(nullptr));
    EXPECT_FALSE(owner.Loaded());
}

TEST_F(FormHostsTest, ADialogHostStartUpDidNotFillGetsItsStructureWhenShown) {
    TestContentForm language;
    hosts.SetContentForm(FormHost::Lang, &language);
    TestContentForm owner;
    owner.Load(L"", 640, 480, forms::FormOptions{WS_POPUP, 0, nullptr, POINT{0, 0}});
    // Start-up ran and shut down again: the hosts stay, without forms.
    ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane Protection", 900, 600));
    hosts.ReleaseFormHosts();
    RECT shown{};
    Script script(CloseWhenShown(language, &shown), &contentWindow);
    EXPECT_TRUE(hosts.ShowDialogHost(FormHost::Lang, owner.Window()));
    ASSERT_FALSE(script.TimedOut());
    EXPECT_EQ(shown.right - shown.left, 350);
    EXPECT_EQ(shown.bottom - shown.top, 300);
    EXPECT_EQ(hosts.Host(FormHost::Lang).Settings().caption, L"Veltrane Protection");
    EXPECT_NE(hosts.Host(FormHost::Lang).BGForm(), nullptr);
    // A form set after start-up filled its host goes into that host.
    TestContentForm later;
    hosts.SetContentForm(FormHost::Lang, &later);
    EXPECT_EQ(hosts.Host(FormHost::Lang).ActiveForm(), &later);
    owner.Unload();
}

// A backdrop that notes, as it goes, which host it belonged to and whether
// that host had already let go of its form.
class NotingBackdrop final : public forms::Form {
public:
    NotingBackdrop(FormHosts& hosts, FormHost host, std::vector<std::wstring>& log)
        : hosts_(hosts), host_(host), log_(log) {}
    ~NotingBackdrop() override {
        const bool formFirst = hosts_.Host(host_).ActiveForm() == nullptr;
        log_.push_back(std::to_wstring(static_cast<int>(host_)) + (formFirst ? L"" : L" (form still set)"));
    }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneNotingBackdrop"; }

private:
    FormHosts& hosts_;
    FormHost host_;
    std::vector<std::wstring>& log_;
};

TEST_F(FormHostsTest, ShutDownReleasesTheEightHostsInOrder) {
    std::vector<std::wstring> log;
    std::vector<TestContentForm> forms(9);
    for (const WindowStruct& row : FormHostStructs(900, 600))
        hosts.SetContentForm(row.host, &forms[static_cast<size_t>(row.host)]);
    // Backdrops are made in creation order; each knows its host.
    size_t next = 1;
    hosts.SetBackdropFactory([&]() -> std::unique_ptr<forms::Form> {
        return std::make_unique<NotingBackdrop>(hosts, static_cast<FormHost>(next++), log);
    });
    ASSERT_TRUE(hosts.CreateFormHosts(L"Veltrane", 900, 600));
    hosts.ReleaseFormHosts();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}));
    for (const WindowStruct& row : FormHostStructs(900, 600)) {
        if (row.host == FormHost::Main) continue;
        EXPECT_TRUE(hosts.Created(row.host));  // the hosts themselves stay
        EXPECT_EQ(hosts.Host(row.host).BGForm(), nullptr);
    }
    hosts.ReleaseFormHosts();  // a second release finds nothing to let go
    EXPECT_EQ(log.size(), 8u);
}

}  // namespace
