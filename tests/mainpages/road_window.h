// The real main window as the road tests walk it: the form with the real
// page painters and the navigation, its controls' libraries registered,
// texts shown as their keys, dialogs answered by the test, the configuration
// rows the pages and the navigation read given by the test. Every wait is
// bounded and pumps messages.
#pragma once

#include "app/core/interproc/mod_interproc.h"
#include "app/core/reports/mod_reports.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/child_runners.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/main_navigation.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/mainwindow/window_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace veltrane::testing {

class RoadWindow {
public:
    struct Options {
        app::PageState start{app::screen::kMain, app::subscreen::kHome, 10, 1};
        // The language's texts: each key by default.
        std::function<std::wstring(const std::wstring& key)> text = [](const std::wstring& key) { return key; };
        // A piece of a description: "KEY#piece" by default.
        std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart =
            [](const std::wstring& key, int32_t piece) { return key + L"#" + std::to_wstring(piece); };
        std::function<std::wstring(const std::wstring& key)> configRow = [](const std::wstring&) {
            return std::wstring();
        };
        // The answer of a dialog (4: closed without an answer).
        std::function<int32_t(int32_t dialogId)> showDialog = [](int32_t) { return 4; };
        std::function<std::wstring(const std::wstring& caption)> browseFolder;
        std::function<bool()> startEngine;
        // The window's list part (the program's, for a road through the list
        // screens); none by default.
        std::function<std::unique_ptr<app::MainListPart>(app::FrmMain&)> listPart;
        // The settings the pages show: real-time protection on, a full scan run.
        // Empty: the program's own, as stored.
        std::function<app::pages::PageSettings()> settings = [] { return app::pages::PageSettings{1, 1, 0, 0, 0}; };
    };

    RoadWindow() = default;
    RoadWindow(const RoadWindow&) = delete;
    RoadWindow& operator=(const RoadWindow&) = delete;
    ~RoadWindow() { Close(); }

    // Loads and shows the window at 806 x 600 and waits for its first slide.
    // Call inside ASSERT_NO_FATAL_FAILURE.
    void Open(Options options) {
        options_ = std::move(options);
        app::FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(app::GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        services.startPages = [start = options_.start] { return start; };
        services.hookWindow = [this](HWND button) { return app::HookWindow(button, false, form_.get()); };
        services.unhookWindow = [] { app::UnhookWindow(); };
        form_ = std::make_unique<app::FrmMain>(services);
        if (options_.listPart) form_->SetListPart(options_.listPart(*form_));
        app::MainNavigation::Seams seams;
        seams.playSound = [](const std::wstring&) {};
        seams.text = [this](const std::wstring& key) { return options_.text(key); };
        seams.showDialog = [this](int32_t dialogId) { return options_.showDialog(dialogId); };
        seams.browseFolder = options_.browseFolder;
        seams.startEngine = options_.startEngine;
        seams.configRow = [this](const std::wstring& key) { return options_.configRow(key); };
        navigation_ = std::make_unique<app::MainNavigation>(*form_, seams);
        navigation_->Attach();
        app::pages::PageSources sources = app::pages::ProgramPageSources();
        sources.text = [this](const std::wstring& key) { return options_.text(key); };
        sources.textPart = [this](const std::wstring& key, int32_t piece) { return options_.textPart(key, piece); };
        sources.configRow = [this](const std::wstring& key) { return options_.configRow(key); };
        sources.pendingThreats = [] { return std::optional<int32_t>(0); };
        if (options_.settings) sources.settings = [this] { return options_.settings(); };
        sources.showScanStatus = [this] { navigation_->Monitor().ShowScanStatus(); };
        sources.scanReport = [this] { return app::BuildProgramScanReport(navigation_->ThreatListText()).text; };
        pages_ = std::make_unique<app::pages::MainWindowPages>(*form_, sources);
        pages_->Install();
        forms::FormOptions window;
        window.style = WS_POPUP | WS_CLIPCHILDREN;
        window.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries_.registration());
        ASSERT_TRUE(form_->Load(L"Veltrane", 806, 600, window));
        form_->Show();
        ASSERT_TRUE(Settled());
    }
    // Unloads the window (a test's monitors first, as they hold it).
    void Close() {
        if (form_ && form_->Loaded()) form_->Unload();
        pages_.reset();
        navigation_.reset();
        form_.reset();
    }

    app::FrmMain& Form() { return *form_; }
    app::MainNavigation& Navigation() { return *navigation_; }
    app::pages::MainWindowPages& Pages() { return *pages_; }

    bool Settled(DWORD timeout = 5000) {
        return win32::WaitUntil([this] { return !form_->Sliding() && form_->Enabled(); }, timeout);
    }
    // On the screen (and, on the main screen, the page) with no slide running.
    bool On(int32_t frame, int32_t subFrame, DWORD timeout = 5000) {
        return win32::WaitUntil(
            [&] {
                return form_->pages.activeFrame == frame &&
                       (frame != app::screen::kMain || form_->pages.activeSubFrame == subFrame) && !form_->Sliding();
            },
            timeout);
    }
    // A click on a control its page shows. Call inside ASSERT_NO_FATAL_FAILURE.
    void Click(const wchar_t* name, int index) {
        forms::HostedControl* control = form_->Ctl(name, index);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->Visible()) << "not shown by its page";
        ClickWindowCentre(control->Window());
    }

private:
    ComApartment apartment_;
    WindowLibraries libraries_;
    Options options_;
    std::unique_ptr<app::FrmMain> form_;
    std::unique_ptr<app::MainNavigation> navigation_;
    std::unique_ptr<app::pages::MainWindowPages> pages_;
};

}  // namespace veltrane::testing
