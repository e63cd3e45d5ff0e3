// FrmMain: the main window. One borderless form, shown through the host
// VfxMain, on which every screen is painted: the fixed header, the bands of
// the current screen and the screen's painter (DrawScreen), with the page
// controls created hidden at load and shown by the painters that need them.
// It hears the engine through its hidden button CmdInterProc (ScanDisplay).
//
// The list of processes, detections and reports and the settings switches
// are the list part's (main_list_part.h); the navigation handlers and the
// painters of the single screens come later and plug in here.
#pragma once

#include "app/core/interproc/scan_display.h"
#include "app/core/listview/list_view_control.h"
#include "app/mainwindow/main_list_part.h"
#include "app/mainwindow/page_state.h"
#include "libs/comkit/com_ptr.h"
#include "libs/comkit/event_sink.h"
#include "libs/forms/control_events.h"
#include "libs/forms/form_text.h"
#include "libs/forms/form_timer.h"
#include "libs/forms/hidden_button.h"
#include "libs/forms/label.h"
#include "libs/forms/list_view_host.h"
#include "libs/forms/picture_box.h"
#include "libs/forms/text_box.h"
#include "libs/vfxform/hosted_form.h"

#include <windows.h>
#include <oaidl.h>

#include "CommonFuncs.h"
#include "Graph.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::app {

class FrmMain final : public vfx::HostedForm, public ScanDisplay {
public:
    // What the window does outside itself, bound to the program by default;
    // tests give their own.
    struct Services {
        std::function<void()> terminateUpdater;    // UpdateProc.Terminate
        std::function<void()> terminateHelp;       // HelpProc.Terminate
        std::function<void()> stopEngineScan;      // stop word, bounded wait, then terminate
        std::function<int32_t()> threatsDetected;  // ThreatsDetected of the scan
        std::function<void(ListViewControl&)> fillScanResults;  // FillThreatList(..., 1)
        // TakeActionOnThreats(list, leaveForLater True, all True, remove False, queue).
        std::function<void(ListViewControl&, bool queue)> actOnThreats;
        std::function<void(const std::wstring&)> playSound;
        std::function<std::wstring(const std::wstring&)> text;  // ModLang.GetText
        std::function<bool(HWND)> hookWindow;                    // ModInterProc.HookWindow(button, False, this)
        std::function<void()> unhookWindow;
        std::function<comkit::ComPtr<IUnknown>(LONG id)> picture;  // ResourceBag.GetResource
        std::function<PageState()> startPages;                    // from ModConfig at load
    };
    static Services ProgramServices(FrmMain& form);

    FrmMain();
    explicit FrmMain(Services services);
    ~FrmMain() override;

    // The per-form interface (window state 0, 2 or 3; minimize flag).
    LONG ImMaximized() const override { return windowState_; }
    LONG Minimized() const override { return minimized_; }
    void ResetMinimized() override { minimized_ = 0; }
    // Repaints the whole window with the slide offset.
    void ObjectPaintEx(LONG offset) override;

    // ScanDisplay: what the engine's messages show.
    void SetScanningObject(const std::wstring& text) override;
    void SetScanDone() override;
    void SetThreatDetected() override;
    void SetScanCountCaptions(const std::wstring& scanned, const std::wstring& detected) override;
    int32_t ActiveFrame() const override { return pages.activeFrame; }
    void ShowProgressBar(int32_t, int32_t, int32_t) override {}
    void SetProgressValue(int32_t) override {}

    // The page model (start values from the configuration at load).
    PageState pages;
    int32_t selectedCount = 0;      // SelectedCount
    bool taskbarProgressOn = false; // TaskbarProgressOn
    int16_t currentTab = 0;         // FrmMain.CurrentTab

    // The page machinery every painter shares.
    void DrawScreen(LONG& offset);
    void DrawMainScreen(LONG& offset);
    void HidePageControls();
    // FrmMain.PaintFormText: 0x80 in flags draws on PicHead (and is cleared).
    LONG PaintFormText(const std::wstring& text, const std::wstring& fontName, LONG fontSize, COLORREF colour,
                       LONG anchor, LONG top, LONG x, LONG& flags);
    // A painter of a screen or of the content of a tab page; screens and
    // pages without one draw nothing.
    using ScreenPainter = std::function<void(LONG& offset)>;
    using SubScreenPainter = std::function<void(bool fullDraw)>;
    void SetScreenPainter(int32_t frame, ScreenPainter painter) { screenPainters_[frame] = std::move(painter); }
    void SetSubScreenPainter(SubScreenPainter painter) { subScreenPainter_ = std::move(painter); }
    // FrmMain.DrawSubScreen: clears PicHead and runs the page's painter.
    void DrawSubScreen(bool fullDraw);

    // The caption box's requests (CBox_WindowResize, CBox_WindowUnload) and
    // the title band's double-click; public for the window's tests. WM_CLOSE
    // closes as the close box does; only the first close runs.
    void CBoxWindowResize(LONG& event, LONG& restoreLeft, LONG& restoreTop, LONG& restoreWidth, LONG& restoreHeight);
    void CBoxWindowUnload();

    // Controls. Drawn controls by name and index (kNoIndex for one).
    forms::HostedControl* Ctl(const std::wstring& name, int index = kNoIndex) const { return Control(name, index); }
    forms::PictureBox& PicHead() { return picHead_; }
    forms::PictureBox& PicHeader() { return picHeader_; }
    forms::PictureBox& PicInDraw() { return picInDraw_; }
    forms::PictureBox& PicBox(int n) { return picBoxes_.at(static_cast<size_t>(n)); }  // PicBox, PicBox2, PicBox3
    forms::Label* Lab(const std::wstring& name) const;  // on the form or on PicHead (LabBox)
    forms::ListViewHost& LVProcesses() { return lvProcesses_; }
    ListViewControl& ListModel() { return *listModel_; }
    forms::TextBox& TxtProcesses() { return txtProcesses_; }
    forms::TextBox& TxtActInfo(int index) { return txtActInfo_.at(static_cast<size_t>(index)); }
    forms::HiddenButton& CmdInterProc() { return cmdInterProc_; }
    forms::FormTimer& TimScanUpdate() { return *timScanUpdate_; }
    forms::FormTimer& TimSwitch() { return *timSwitch_; }
    forms::FormTimer& TimSwitch2() { return *timSwitch2_; }
    forms::FormTimer& TimerClean() { return *timerClean_; }
    forms::FormTimer& TimerRefresh() { return *timerRefresh_; }
    // The two animation objects (ElemMoveEffect of Common.dll) and their events.
    _ElemMoveEffect* EffectObj() const { return effects_[0].object.Get(); }
    _ElemMoveEffect* EffectObj2() const { return effects_[1].object.Get(); }
    using EffectHandler = std::function<void(DISPID event, DISPPARAMS& arguments)>;
    void SetEffectHandler(int which, EffectHandler handler) { effectHandlers_.at(static_cast<size_t>(which)) = std::move(handler); }
    // The picture of slot 1 to 26 (nothing when the store had none).
    IUnknown* Picture(int slot) const;
    // The event routes: later parts route the arrays whose handlers they own.
    forms::ControlEventRoutes& Routes() { return routes_; }
    // The ticks of the scan and update timers (their handlers come with the
    // scan and update monitors).
    std::function<void()> onTimScanUpdate, onTimSwitch, onTimSwitch2;
    // Every event of the two animation objects after the window's own
    // handling (the navigation's pending actions and animation frames).
    std::function<void(int which, DISPID event, DISPPARAMS& arguments)> onEffectEvent;
    MainListPart& ListPart() { return *listPart_; }
    _PaintCanvas* Canvas();
    // The tab area's own canvas (DrawSubScreen attaches it to PicHead), created on first use.
    _PaintCanvas* TabAreaCanvas();
    _TaskBarObject* TaskbarObj();  // created on first use
    void SetListPart(std::unique_ptr<MainListPart> part);
    // Captions of the labels the engine's messages fill.
    std::wstring LabelCaption(const std::wstring& name) const;
    bool HeaderLogoDrawn() const { return headerDrawn_; }
    // From the start of a page slide to its end.
    bool Sliding() const { return sliding_; }
    float MouseDownY() const { return mouseDownY_; }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmMain"; }
    void OnLoad() override;
    void OnUnload() override;
    void OnResize() override;
    void OnMouseDown(const forms::MouseArgs& args) override;
    void OnDblClick() override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override {
        routes_.Dispatch(control, event, arguments);
    }

private:
    struct Effect {
        comkit::ComPtr<_ElemMoveEffect> object;
        comkit::ComPtr<comkit::EventSink> sink;
    };
    void CreateControls();
    void DesignControls();
    void CreateEffects();
    void FreeEffects();
    void LoadFormImages();
    void FreeFormImages();
    void PlaceMenuTiles();
    void EffectEvent(int which, DISPID event, DISPPARAMS* arguments);
    void SlideEvent(DISPID event, DISPPARAMS& arguments);
    void StopPageTimers();
    void RouteCaptionBox();
    void SetCaption(const std::wstring& label, const std::wstring& caption);

    Services services_;
    LONG windowState_ = 0;
    LONG minimized_ = 0;
    float mouseDownY_ = 0;
    bool headerDrawn_ = false;
    bool sliding_ = false;
    bool closing_ = false;  // from the close's start until the window goes

    forms::ControlEventRoutes routes_;
    forms::PictureBox picHeader_, picHead_, picInDraw_;
    std::array<forms::PictureBox, 3> picBoxes_;
    forms::ListViewHost lvProcesses_;
    std::unique_ptr<ListViewControl> listModel_;
    forms::TextBox txtProcesses_;
    std::array<forms::TextBox, 2> txtActInfo_;
    forms::HiddenButton cmdInterProc_;
    std::unique_ptr<forms::FormTimer> timScanUpdate_, timSwitch_, timSwitch2_, timerClean_, timerRefresh_;
    std::array<Effect, 2> effects_;
    std::array<EffectHandler, 2> effectHandlers_;
    std::array<comkit::ComPtr<IUnknown>, 26> pictures_;
    comkit::ComPtr<_TaskBarObject> taskbarObj_;
    comkit::ComPtr<_PaintCanvas> canvas_;  // the form's PaintCanvas, created on first use
    comkit::ComPtr<_PaintCanvas> tabCanvas_;  // the tab area's, created on first use
    std::map<int32_t, ScreenPainter> screenPainters_;
    SubScreenPainter subScreenPainter_;
    std::unique_ptr<MainListPart> listPart_;
};

// The program's one main window.
FrmMain& MainWindow();

}  // namespace veltrane::app
