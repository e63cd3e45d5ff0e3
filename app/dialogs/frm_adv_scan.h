// FrmAdvScan: the custom scan options dialog (dialog 2, host VfxAdvScan).
// The user picks one scan location through the folder browser and sets the
// scan options on a tall page (FrameX) that scrolls inside a viewport
// (FramePicBox) by the scroll bar ScrollBox and the mouse wheel.
//
// The option state and its rules live in AdvScanOptions (window-free); the
// controls only show that state. Its defaults are set when the page is first
// built, so a repaint, a resize or a chosen location keeps the user's
// choices. The go-ahead (answer 1) writes the location through the one
// ScanLocation writer and keeps the choices in a plain record that outlives
// the window.
#pragma once

#include "app/dialogs/adv_scan_options.h"
#include "app/dialogs/dialog_form.h"
#include "libs/forms/picture_box.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrane::app::dialogs {

struct AdvScanServices {
    std::function<std::wstring(const std::wstring& key)> text;
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;
    // Common.FolderBrowse: the chosen folder, "" when cancelled.
    std::function<std::wstring(HWND owner, const std::wstring& caption)> folderBrowse;
    // The message box over the dialog, after SetMsgBoxParams; its answer.
    std::function<int32_t(HWND owner)> showMessage;
};

AdvScanServices ProgramAdvScanServices();

class FrmAdvScan final : public DialogForm {
public:
    static constexpr int kViewportLeft = 30;
    static constexpr int kViewportTop = 54;
    static constexpr int kViewportHeightLess = 134;
    static constexpr int kPageWiderThanViewport = 30;

    explicit FrmAdvScan(AdvScanServices services = ProgramAdvScanServices());
    ~FrmAdvScan() override;

    // What the controls show (and the click rules change).
    const AdvScanOptions& Options() const { return options_; }
    // The record of the last go-ahead; it outlives the window.
    const AdvancedScanChoices& Choices() const { return choices_; }
    int32_t Answer() const { return answer_; }
    // The location chosen while the dialog is open (ScanLocation).
    const std::wstring& Location() const { return location_; }

    forms::HostedControl* Page() const { return Control(L"FrameX"); }
    forms::HostedControl* ScrollBar() const { return Control(L"ScrollBox"); }
    forms::HostedControl* Button(int index) const { return Control(L"CmdMain", index); }
    forms::HostedControl* LocationButton() const { return Control(L"CmdScanLoc"); }
    forms::HostedControl* SizeField(int index) const { return Control(L"TxtSizeLimit", index); }
    forms::PictureBox* Viewport() const { return framePicBox_.get(); }
    bool PageBuilt() const { return built_; }
    int PageHeight() const { return pageHeight_; }
    int PageWidth() const { return pageWidth_; }
    int32_t ScrollValue() const { return scroll_.value; }
    int32_t ScrollMaximum() const { return scroll_.max; }
    // Where the first build drew each size row's text (page pixels).
    LONG SizeRowTop(int index) const { return sizeRowTops_[index]; }
    HRESULT PageResult() const { return pageResult_; }

    // The events as the controls raise them.
    void PressButton(int index);              // CmdMain_Click
    void BrowseLocation();                    // CmdScanLoc_Click
    void SwitchClicked(const std::wstring& name, bool on);  // the Rad* switches
    void NoAllExtClicked(int index);
    void DetectArchClicked(int index);
    void FileExtensionsTyped();               // TxtFileExts_Change
    void SizeLimitTyped(int index);           // TxtSizeLimit_Change
    void Wheel(int32_t scrollKey);            // FrameX_ScrollEvent
    void ScrollTo(int32_t value);             // ScrollBox_ValueChanged

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmAdvScan"; }
    void DialogLoad() override;
    void OnActivate() override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DialogUnload() override;
    void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override;
    void CaptionBoxClose() override;

private:
    void ClickPage();
    void BuildOptionsPage(LONG xOffset);
    void BuildFirst(LONG xOffset);
    void LayOutAgain(LONG xOffset);
    void PlaceButtons(LONG xOffset);
    void PlaceViewport(LONG xOffset);
    void PlaceRightAligned();
    void SetScroll(int32_t maximum, int32_t value);
    void ShowOptions();
    LONG PageText(const std::wstring& text, LONG size, LONG x, LONG top);
    int32_t Message(const std::wstring& key, const std::wstring& button0, const std::wstring& button1);
    std::wstring Text(const std::wstring& key) const;
    void Keep(HRESULT result);

    AdvScanServices services_;
    AdvScanOptions options_;
    AdvancedScanChoices choices_;
    std::wstring location_;
    int32_t answer_ = 0;
    std::unique_ptr<forms::PictureBox> framePicBox_;
    bool built_ = false;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    struct {
        int32_t max = 0;
        int32_t value = 0;
    } scroll_;
    std::array<LONG, 4> sizeRowTops_{};
    std::array<LONG, 6> switchTops_{};
    LONG locationTop_ = 0;
    HRESULT pageResult_ = S_OK;
    bool clickPageWhenEnabled_ = false;
};

// The program's one custom scan dialog, the content of VfxAdvScan.
FrmAdvScan& AdvScanForm();

}  // namespace veltrane::app::dialogs
