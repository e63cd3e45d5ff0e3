// FrmVDT, the background process's update notice: a borderless window above
// the taskbar that says a newer signature database is offered and asks
// whether to update now. Update-now starts the updater's database update;
// ask-later and the close box only close it. It fades in and out (20 ms
// ticks) and stays on top. Texts come from the language store; its pictures
// from a picture store of its own, drawn through a canvas of its own.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/form.h"
#include "libs/forms/label.h"
#include "libs/forms/taskbar_placement.h"

#include "Graph.h"
#include "ResMgr.h"

#include <functional>
#include <string>

namespace veltrane::background {

// What the notice uses of the background process.
struct NoticeHost {
    std::function<std::wstring(const std::wstring& key)> text;  // ModLng.GetText
    std::function<void()> updateNow;                             // " --execupdb" through UpdateProc
    forms::TaskbarQuery taskbar;                                 // the shell's by default
};

class FrmVDT final : public forms::Form {
public:
    explicit FrmVDT(NoticeHost host);
    ~FrmVDT() override;

    // Form_Load; false when the window cannot be made.
    [[nodiscard]] bool Open();
    // The close box (and either button after its own work): fades out from
    // the level reached, then unloads.
    void CloseBoxClick();
    // CmdMain(index): 1 update now, 0 ask later. The first press disables
    // both buttons; later ones do nothing.
    void CommandClick(int index);

    int32_t opacity() const { return opacity_; }
    bool closing() const { return closing_; }
    // The painter's result: S_OK, or the first canvas or picture failure.
    HRESULT paintResult() const { return paintResult_; }

    static constexpr UINT kFadeTimer = 1;  // the window's timer that steps the fade
    static constexpr UINT kFadeIntervalMs = 20;
    static constexpr int kWidthTwips = 6915;
    static constexpr int kHeightTwips = 3525;
    static constexpr COLORREF kBackColour = RGB(240, 240, 240);

protected:
    const wchar_t* ClassName() const override { return L"Veltrane.Drovask.FrmVDT"; }
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;
    void OnActivate() override;
    void OnResize() override;
    void OnUnload() override;

private:
    void AddControls();
    void ObjectPaintEx();
    void FadeTick();

    NoticeHost host_;
    forms::LabelLayer labels_;
    comkit::ComPtr<_PaintCanvas> canvas_;
    comkit::ComPtr<_ResourceBag> pictures_;
    int32_t opacity_ = 0;
    bool closing_ = false;
    bool buttonPressed_ = false;
    HRESULT created_ = S_OK;      // making the canvas and the picture store
    HRESULT paintResult_ = S_OK;
};

}  // namespace veltrane::background
