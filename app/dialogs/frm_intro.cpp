/*
 * Builds a window filled by a video player and holds its close button back until a few ticks after
 * playback starts. Loading creates the picture box, the player and a hidden button, sets the
 * player up without starting it, and makes the timer last, once what its ticks use is in place.
 * The ticks then start playback and later reveal the button, whose click pauses the player and
 * closes the dialog.
 */
#include "app/dialogs/frm_intro.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

namespace veltrane::app::dialogs {
namespace {

// Counted in ticks of kTickMs (250 ms): playback starts on the first, about 250 ms after loading,
// and the button appears on the fifth, at about 5 * 250 = 1250 ms.
constexpr int32_t kPlayTick = 1;
constexpr int32_t kCloseButtonTick = 5;
constexpr int kCornerMargin = 4;
constexpr OLE_COLOR kButtonBack = 0xE0E0E0;
constexpr OLE_COLOR kButtonFore = 0x404040;
constexpr DISPID kButtonClickId = 1;

DialogFrameLook IntroFrame() {
    DialogFrameLook frame;
    frame.pictureIds = {};
    frame.keepsPressPosition = false;
    frame.captionBox = false;
    frame.bandPainter = false;
    return frame;
}

}  // namespace

// Both functions look up the language module and the configuration when called, not when the
// services are built.
IntroServices ProgramIntroServices() {
    IntroServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.videoPath = [] { return Config().programFolder() + L"\\Media\\Videos\\intro.mp4"; };
    return services;
}

FrmIntro::FrmIntro(IntroServices services) : DialogForm(IntroFrame()), services_(std::move(services)) {}

FrmIntro::~FrmIntro() = default;

void FrmIntro::DialogLoad() {
    const RECT all{0, 0, ScaleWidth(), ScaleHeight()};
    picIntro_ = std::make_unique<forms::PictureBox>();
    if (!picIntro_->Create(Window(), L"PicIntro", all)) KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));
    wPlay_ = std::make_unique<media::MediaPlayer>();
    if (!wPlay_->Create(Window(), all)) KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));

    // The size is in twips, 100 by 32 pixels at 96 dpi; the place at 0,0 is provisional, since
    // DialogResize moves the button into the corner.
    forms::HostedControl* button =
        AddRoutedControl(L"MultiBtnCtrl.BtnCob", L"CBox", kNoIndex, {0, 0, 1500, 480}, [this](forms::ControlEventArgs& e) {
            if (e.Id() == kButtonClickId) CloseClick();
        });
    if (button) {
        button->SetVisible(false);
        KeepFrameResult(button->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kButtonBack))));
        KeepFrameResult(button->PutRef(L"Font", forms::MakeFont(L"Segoe UI Semibold", 9, false).Get()));
        comkit::Bstr caption(services_.text(L"BUTTON_CLOSE_INTRO"));
        KeepFrameResult(button->Put(L"Caption", comkit::TextValue(caption.Get())));
        KeepFrameResult(button->Put(L"AutoSize", comkit::BoolValue(true)));
    } else {
        // The failure is kept and loading goes on; the later steps test the button for null.
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    }

    // The player's settings in their order, then the file; a file it cannot
    // play leaves it black and says nothing (error dialogs off).
    media::MediaPlayer& player = *wPlay_;
    player.settings.autoStart = false;
    player.settings.volume = 80;
    player.settings.enableErrorDialogs = false;
    player.settings.playCount = 20;
    player.windowlessVideo = true;
    player.uiMode = L"none";
    player.SetEnabled(false);
    player.SetURL(services_.videoPath());
    player.SetVisible(true);
    EnableWindow(picIntro_->Window(), FALSE);
    picIntro_->SetVisible(true);
    if (button) KeepFrameResult(button->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(kButtonFore))));
    // The player lies over the picture box; the button over both.
    SetWindowPos(wPlay_->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (button) SetWindowPos(button->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    introTicks_ = 0;
    timer1_ = std::make_unique<forms::FormTimer>([this] { Timer1Tick(); }, kTickMs);
}

void FrmIntro::DialogResize() {
    const int W = ScaleWidth(), H = ScaleHeight();
    if (forms::HostedControl* button = CloseButton()) {
        // The placement's right and bottom carry width and height in twips, while the window is
        // measured in pixels. In a window 800 pixels wide at 96 dpi, a button of 1500 twips is 100
        // pixels wide and its left edge lands at 800 - 100 - 4 = 696.
        const RECT place = button->Placement();
        button->Move(forms::PixelsToTwipsX(W - forms::TwipsToPixelsX(place.right) - kCornerMargin),
                     forms::PixelsToTwipsY(H - forms::TwipsToPixelsY(place.bottom) - kCornerMargin), place.right,
                     place.bottom);
    }
    const forms::Placement all{0, 0, static_cast<double>(W), static_cast<double>(H)};
    if (picIntro_) picIntro_->Move(all);
    if (wPlay_) wPlay_->Move(all);
}

void FrmIntro::Timer1Tick() {
    ++introTicks_;
    if (introTicks_ == kPlayTick) {
        if (wPlay_) wPlay_->Play();
    } else if (introTicks_ >= kCloseButtonTick) {
        if (timer1_) timer1_->SetEnabled(false);
        if (forms::HostedControl* button = CloseButton()) button->SetVisible(true);
    }
}

void FrmIntro::CloseClick() {
    if (wPlay_) wPlay_->Pause();
    CloseDialog();
}

void FrmIntro::DialogUnload() {
    // The timer goes first, so that no tick finds the player half taken down.
    timer1_.reset();
    if (wPlay_) wPlay_->Pause();
    wPlay_.reset();
    picIntro_.reset();
}

}  // namespace veltrane::app::dialogs
