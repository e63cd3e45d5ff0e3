// FrmAbout, the about page (dialog 5): a header with the page icon, a title
// and a subtitle, the product logo, and three sections of text, drawn on a
// tall page (FrameX, a container page) in a viewport (FramePicBox) that the
// scroll bar ScrollBox and the mouse wheel scroll. The first paint builds
// the page; every later paint lays it out again, keeping the scroll
// position's share of the range. It answers nothing.
#pragma once

#include "app/dialogs/about_scroll.h"
#include "app/dialogs/dialog_form.h"
#include "libs/forms/picture_box.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::app::dialogs {

struct AboutServices {
    std::function<std::wstring(const std::wstring& key)> text;
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;
    // The program folder's "Media\Images\logo.png".
    std::function<std::wstring()> logoPath;
};

AboutServices ProgramAboutServices();

class FrmAbout final : public DialogForm {
public:
    explicit FrmAbout(AboutServices services = ProgramAboutServices());
    ~FrmAbout() override;

    forms::HostedControl* Page() const { return Control(L"FrameX"); }
    forms::HostedControl* ScrollBar() const { return Control(L"ScrollBox"); }
    forms::HostedControl* BackButton() const { return Control(L"CmdMain", 0); }
    forms::PictureBox* Viewport() const { return framePicBox_.get(); }
    // The page's scroll range and position (the bar shows them).
    ScrollRange Range() const;
    // The page's height in pixels (2000 until the sections are drawn).
    int PageHeight() const;
    bool PageBuilt() const { return built_; }
    // The last failure of the page's drawing calls (S_OK when all went).
    HRESULT PageResult() const { return pageResult_; }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmAbout"; }
    void DialogLoad() override;
    void DialogUnload() override;
    void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override;

private:
    void BuildAboutPage(LONG xOffset);
    void BuildFirst(LONG xOffset);
    void LayOutAgain(LONG xOffset);
    void PlaceViewport(LONG xOffset);
    void SetRange(const ScrollRange& range);
    void PageEvent(forms::ControlEventArgs& e);
    void ScrollBoxEvent(forms::ControlEventArgs& e);
    // The text routine: on the page while the sections are drawn or for a
    // left-anchored text with xOffset 5, else on the form.
    LONG PaintAboutText(const std::wstring& text, const std::wstring& font, LONG size, LONG xOffset, LONG top,
                        LONG addition, LONG flags);
    void KeepPageResult(HRESULT result);

    AboutServices services_;
    std::unique_ptr<forms::PictureBox> framePicBox_;
    bool built_ = false;
    bool drawOnPage_ = false;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    ScrollRange range_;
    HRESULT pageResult_ = S_OK;
};

}  // namespace veltrane::app::dialogs
