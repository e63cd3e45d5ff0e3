// FrmPop, the quick-settings panel the notification icon opens: a rounded,
// borderless panel that slides up and fades in just clear of the taskbar,
// with three switches (real-time protection, parental control, ad blocker)
// that write their settings at once; the two site switches also rewrite the
// hosts-file block at once. The switches show the stored settings: read when
// the panel opens, is brought forward and at each tick of the settings
// watch, and again before a click is written and applied. Its close button
// fades it out and unloads it. It takes no input until it is fully shown.
// Its texts are fixed.
#pragma once

#include "background/core/background_settings.h"
#include "background/program/background_form.h"
#include "libs/forms/form.h"
#include "libs/forms/label.h"
#include "libs/forms/taskbar_placement.h"

#include <functional>

namespace veltrane::background {

// What the panel uses of the background process.
struct PanelHost {
    // The stored settings, read again at each call (the main window and
    // other programs switch them while the panel is open).
    std::function<const BackgroundSettings&()> settings;
    SettingWriter writeSetting;
    std::function<void(bool adBlocker, bool parentalControl)> applySiteBlock;
    forms::TaskbarQuery taskbar;  // the shell's by default
};

class FrmPop final : public forms::Form {
public:
    explicit FrmPop(PanelHost host);
    ~FrmPop() override;

    // Form_Load: creates the window, places it below its corner and starts
    // the fade-in. False when the window cannot be made.
    [[nodiscard]] bool Open();
    // Showing the open panel again brings it forward with the stored settings.
    void BringForward();
    // Sets the three switches from the stored settings (no click is raised).
    void UpdateConfigs();
    // The close button: fades out and unloads.
    void CloseButtonClick();

    int32_t opacity() const { return opacity_; }
    bool closing() const { return closing_; }
    bool fading() const { return fading_; }

    static constexpr UINT kFadeTimer = 1;  // the window's timer that steps the fade
    static constexpr UINT kFadeIntervalMs = 16;
    static constexpr int kWidthTwips = 4305;
    static constexpr int kHeightTwips = 3000;
    static constexpr LONG kSlideTwips = 15;       // per fade tick
    static constexpr LONG kSlideStartTwips = 100;  // below the computed corner
    static constexpr COLORREF kBandColour = RGB(35, 163, 28);

protected:
    const wchar_t* ClassName() const override { return L"Veltrane.Drovask.FrmPop"; }
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;
    void OnUnload() override;

private:
    void AddControls();
    void PaintPanel();
    void FadeTick();
    void StartFade();
    void MoveToTop();
    void SwitchClicked(const std::wstring& name, bool on);
    // UpdateConfigs for every switch but `kept` (nullptr: none).
    void ShowStoredSettings(const wchar_t* kept);
    bool SwitchValue(const wchar_t* name);
    void SetSwitch(const wchar_t* name, bool on);

    PanelHost host_;
    forms::LabelLayer labels_;
    int32_t opacity_ = 0;   // outlives an unload, as the form's variables do
    bool closing_ = false;
    bool fading_ = false;
    double topTwips_ = 0;  // the slide's place of the top edge
};

}  // namespace veltrane::background
