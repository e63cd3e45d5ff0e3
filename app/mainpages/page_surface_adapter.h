// The painters' seam bound to the real main window: controls, labels and
// picture boxes of FrmMain by name, its text routine and fonts, its canvas,
// and the program's texts, configuration, queue, settings and scan (or the
// sources a test gives).
#pragma once

#include "app/mainpages/list_screens.h"
#include "app/mainpages/page_surface.h"
#include "app/mainpages/tab_area_pages.h"
#include "app/mainpages/wizard_pages.h"
#include "app/mainwindow/frm_main.h"

#include <functional>
#include <optional>
#include <string>

namespace veltrane::app::pages {

// What the pages read besides the window.
struct PageSources {
    std::function<std::wstring(const std::wstring& key)> text;       // ModLang.GetText
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;  // the cached page texts
    std::function<std::wstring(int32_t month)> monthAbbreviation;
    std::function<void()> showScanStatus;  // FrmMain.ShowScanStatus (the scan monitor's)
    std::function<std::wstring(const std::wstring& key)> configRow;  // ModConfig.GetConfig
    std::function<std::optional<int32_t>()> pendingThreats;
    std::function<PageSettings()> settings;
    std::function<void()> refreshSettings;  // ModConfig.RefreshSettings
    std::function<std::wstring(int32_t n)> languageName;
    std::function<int32_t()> languageCount;
    std::function<const ScanParams&()> scan;
    std::function<double()> now;
    std::function<comkit::ComPtr<IUnknown>(LONG id)> picture;  // ResourceBag.GetResource
    std::function<std::wstring()> scanReport;  // ModReports.BuildScanReport of the current scan
};
// Bound to the program's language, configuration, settings and scan.
PageSources ProgramPageSources();

class FrmMainSurface final : public PageSurface {
public:
    FrmMainSurface(FrmMain& form, PageSources sources) : form_(form), sources_(std::move(sources)) {}

    bool Visible(ControlRef control) override;
    void SetVisible(ControlRef control, bool visible) override;
    Box Place(ControlRef control) override;
    void Move(ControlRef control, double left, double top) override;
    void MoveSize(ControlRef control, const Box& place) override;
    void SetText(ControlRef control, const wchar_t* property, const std::wstring& value) override;
    void SetNumber(ControlRef control, const wchar_t* property, int32_t value) override;
    void SetFlag(ControlRef control, const wchar_t* property, bool value) override;
    std::wstring GetText(ControlRef control, const wchar_t* property) override;
    int32_t GetNumber(ControlRef control, const wchar_t* property) override;
    void Invoke(ControlRef control, const wchar_t* method, std::optional<int32_t> argument) override;
    void DrawBoxPicture(ControlRef box, int32_t pictureId, int32_t alpha, int32_t angle) override;
    void ClearBox(ControlRef box) override;
    void StartRotation() override;
    void StartBounce() override;
    void StartTaskbarProgress() override;
    void StartProgressTimer() override;
    void ShowScanStatus() override;

    Box PicHeadScale() override;
    Box PicHeadOuter() override;
    Box FormScale() override;
    int32_t PaintFormText(const PageText& text) override;
    double TextWidth(bool onPicHead, const std::wstring& text) override;
    void SetBold(bool onPicHead, bool bold) override;

    std::wstring Text(const std::wstring& key) override;
    std::wstring TextPart(const std::wstring& key, int32_t piece) override;
    std::wstring MonthAbbreviation(int32_t month) override;
    std::wstring ConfigRow(const std::wstring& key) override;
    std::optional<int32_t> PendingThreats() override;
    PageSettings Settings() override;
    void RefreshSettings() override;
    std::wstring LanguageName(int32_t n) override;
    int32_t LanguageCount() override;
    const ScanParams& Scan() override;
    double Now() override;
    int32_t PrevFrame() override { return form_.pages.prevFrame; }
    int32_t PrevSubFrame() override { return form_.pages.prevSubFrame; }
    void LoadListIcons(int32_t mode) override { form_.ListPart().LoadListIcons(mode); }
    void SetListColumns(int32_t mode) override { form_.ListPart().SetListColumns(mode); }
    void SetColumnWidths(int32_t mode) override { form_.ListPart().SetColumnWidths(mode); }
    void RefreshProcList() override { form_.ListPart().RefreshProcList(); }
    std::wstring BuildScanReport() override;
    uint32_t FormBackColour() override { return form_.BackColor(); }

private:
    // One of the three kinds of page control the window has.
    struct Target {
        forms::HostedControl* control = nullptr;
        forms::Label* label = nullptr;
        forms::PictureBox* box = nullptr;
        forms::ListViewHost* list = nullptr;
        forms::TextBox* textBox = nullptr;
    };
    // The window of the list or the text box; nullptr for the others.
    static HWND WindowOf(const Target& t);
    Target Find(ControlRef control);
    void Put(ControlRef control, const wchar_t* property, VARIANT value);

    FrmMain& form_;
    PageSources sources_;
    ScanParams noScan_;
};

// The window's page painters with their surface: Install makes FrmMain's
// DrawSubScreen run them (while its canvas is attached to PicHead).
class MainWindowPages {
public:
    MainWindowPages(FrmMain& form, PageSources sources) : form_(form), surface_(form, std::move(sources)) {}
    MainWindowPages(const MainWindowPages&) = delete;
    MainWindowPages& operator=(const MainWindowPages&) = delete;

    // The tab area, the scan screens, the wizard's and the update's screens,
    // and the list screens.
    void Install() {
        form_.SetSubScreenPainter([this](bool fullDraw) { tabArea_.Paint(form_.pages.activeSubFrame, fullDraw); });
        for (int32_t frame : {screen::kScanning, screen::kScanFailed, screen::kScanDone})
            form_.SetScreenPainter(frame, [this, frame](LONG& offset) { screens_.Paint(frame, offset); });
        for (int32_t frame : {screen::kWelcome, screen::kSetup, screen::kUpdateOffer, screen::kUpdating,
                              screen::kRtpStep, screen::kPushMsgsStep, screen::kImproveStep, screen::kReady,
                              screen::kUpdateFailed})
            form_.SetScreenPainter(frame, [this, frame](LONG& offset) { wizard_.Paint(frame, offset); });
        for (int32_t frame : {screen::kActionQueue, screen::kProcesses, screen::kRawData, screen::kReports})
            form_.SetScreenPainter(frame, [this, frame](LONG& offset) { lists_.Paint(frame, offset); });
    }
    TabAreaPages& TabArea() { return tabArea_; }
    ScanScreens& Screens() { return screens_; }
    WizardScreens& Wizard() { return wizard_; }
    ListScreens& Lists() { return lists_; }
    FrmMainSurface& Surface() { return surface_; }

private:
    FrmMain& form_;
    FrmMainSurface surface_;
    TabAreaPages tabArea_{surface_};
    ScanScreens screens_{surface_};
    WizardScreens wizard_{surface_};
    ListScreens lists_{surface_};
};

}  // namespace veltrane::app::pages
