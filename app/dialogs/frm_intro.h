// FrmIntro, the intro video window (dialog 15): the program folder's
// "Media\Videos\intro.mp4" in the player stand-in filling the window, over a
// disabled picture box. Timer1 (250 ms) counts IntroTicks: the first tick
// starts playback, the fifth stops the timer and shows the close button CBox
// in the bottom-right corner; pressing it pauses the player and closes the
// window. It answers nothing. The reduced dialog frame: no pictures, no
// caption box, no band, no press position.
#pragma once

#include "app/dialogs/dialog_form.h"
#include "libs/forms/form_timer.h"
#include "libs/forms/picture_box.h"
#include "outside/mediaplayer/media_player.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::app::dialogs {

struct IntroServices {
    std::function<std::wstring(const std::wstring& key)> text;
    // The program folder's "Media\Videos\intro.mp4".
    std::function<std::wstring()> videoPath;
};

IntroServices ProgramIntroServices();

class FrmIntro final : public DialogForm {
public:
    explicit FrmIntro(IntroServices services = ProgramIntroServices());
    ~FrmIntro() override;

    static constexpr UINT kTickMs = 250;

    int32_t IntroTicks() const { return introTicks_; }
    bool TimerRunning() const { return timer1_ && timer1_->Ticking(); }
    media::MediaPlayer* Player() const { return wPlay_.get(); }
    forms::PictureBox* Picture() const { return picIntro_.get(); }
    forms::HostedControl* CloseButton() const { return Control(L"CBox"); }
    // One tick of Timer1 (tests drive it without waiting).
    void Timer1Tick();

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmIntro"; }
    void DialogLoad() override;
    void DialogResize() override;
    void DialogUnload() override;

private:
    void CloseClick();

    IntroServices services_;
    std::unique_ptr<media::MediaPlayer> wPlay_;
    std::unique_ptr<forms::PictureBox> picIntro_;
    std::unique_ptr<forms::FormTimer> timer1_;
    int32_t introTicks_ = 0;
};

}  // namespace veltrane::app::dialogs
