// FrmRTP, the context-menu scan window: the only window of the program when
// Explorer's entry starts it with a path. It sits in the bottom-right corner
// of the work area above other windows, starts one engine scan of the path a
// second after its load, animates while the engine works and then tells the
// outcome: nothing found, threats found with the action taken, threats found
// one of which could not be added to the action queue (named), nothing found
// but objects not fully scanned (named in the report), or failure.
// Its hidden button CmdInterProc is hooked as the scan window's receiver, so
// the engine's messages reach it as a ScanDisplay.
//
// Closing is safe in every state: before Timer1 no engine starts; while the
// engine hand-shakes it is terminated and the waiting Timer1 handler touches
// nothing afterwards; while it scans the window hides at once and the engine
// gets the stop word and a bounded wait before it is terminated, so a file
// action is never cut off from the queue row that records it.
#pragma once

#include "app/core/interproc/scan_display.h"
#include "app/dialogs/dialog_form.h"
#include "app/dialogs/rtp/rtp_rules.h"
#include "libs/comkit/event_sink.h"
#include "libs/forms/form_timer.h"
#include "libs/forms/hidden_button.h"
#include "libs/forms/label.h"
#include "libs/forms/picture_box.h"
#include "suite/exec/class_exec.h"

#include "CommonFuncs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::app::rtp {

// What the window works with; the program binds it to its configuration,
// language, scan module and runner (rtp_program.h), a test to its own.
struct RtpServices {
    std::function<std::wstring(const std::wstring& key)> text;
    std::function<void(const std::wstring& name)> playSound;
    std::function<ActionSettings()> settings;
    std::function<std::wstring()> scanLocation;
    // ModScan.StartEngineScan with the hooked button's window.
    std::function<bool(HWND hookedButton)> startEngineScan;
    // The scan's state as the receiver left it.
    std::function<bool()> scanFinished;
    std::function<int32_t()> threatsDetected;
    // How many objects the engine named as not fully scanned.
    std::function<size_t()> notFullyScanned;
    // The detections the engine named as not written to the threat
    // database, each "path (threat)".
    std::function<std::vector<std::wstring>()> notQueued;
    // What the queue says the engine achieved in the location.
    std::function<AchievedAction(const std::wstring& scanLocation)> achievedAction;
    ClassExec* engine = nullptr;  // EngineProc
    // StopEngineScan: the stop word, a bounded wait with messages running,
    // then termination. True when the engine ended by itself.
    std::function<bool(ClassExec& engine)> stopEngineScan;
    // Both windows of the host, made topmost at load and hidden at close.
    std::function<HWND()> backdropWindow;
};

class FrmRtp final : public dialogs::DialogForm, public ScanDisplay {
public:
    explicit FrmRtp(RtpServices services);
    ~FrmRtp() override;

    // SetThreatDetected: restarts the threat pulse (the receiver plays the sound).
    void SetThreatDetected() override;
    void ShowProgressBar(int32_t min, int32_t max, int32_t value) override;
    void SetProgressValue(int32_t value) override;
    // The main window's members; nothing of them shows here.
    void SetScanningObject(const std::wstring&) override {}
    void SetScanDone() override {}
    void SetScanCountCaptions(const std::wstring&, const std::wstring&) override {}
    int32_t ActiveFrame() const override { return 0; }

    // What the window shows now, for tests and the run-scan tool.
    RtpState State() const { return state_; }
    bool ClosingRequested() const { return closeRequested_; }
    const forms::Label* StatusLabel() const { return labDesc_; }
    const forms::Label* ObjectLabel() const { return label1_; }
    const forms::Label* ActionLabel() const { return label2_; }
    const forms::Label* OutcomeLabel() const { return label3_; }
    std::wstring ButtonCaption() const;
    forms::PictureBox& StatusBox() { return picBox_; }
    forms::PictureBox& ThreatBox() { return picBox2_; }
    HWND InterProcWindow() const { return cmdInterProc_.Window(); }
    // The progress bar's value and type (0 green, 1 red), -1 when unreadable.
    LONG ProgressValue() const;
    LONG ProgressBarType() const;
    // The first failure of the window's drawing or its animation objects.
    HRESULT AnimationResult() const { return animationResult_; }

    // The close button and the caption box both come here.
    void RequestClose();

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmRTP"; }
    void DialogLoad() override;
    void DialogResize() override;
    void DialogUnload() override;
    void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override;
    void CaptionBoxClose() override;
    bool OnQueryUnload(forms::UnloadMode mode) override;
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateEffects();
    void FreeEffects();
    void AddControls();
    void PlaceAtWorkAreaCorner();
    void Timer1Tick();
    void Timer2Tick();
    void ShowFailure(RtpState state);
    void ShowOutcome(const ScanEnd& end);
    void SetStatus(RtpState state, std::optional<COLORREF> colour = std::nullopt);
    // Test builds only (TestHook::ShownTexts): the lines the labels and the
    // button show, written to the file the hook names, since another process
    // cannot read windowless labels.
    void WriteShownTexts() const;
    void SetButtonCaption(const wchar_t* key);
    void DrawStatusPicture(int32_t slotPicture, RECT place, BYTE alpha, LONG angle);
    void StopPulse();
    void SetLabelCaption(forms::Label* label, const std::wstring& caption);
    void PutBar(const wchar_t* property, LONG value);
    void OnEffect(DISPID id, DISPPARAMS* arguments);
    void OnEffect2(DISPID id, DISPPARAMS* arguments);
    void Keep(HRESULT result) {
        if (SUCCEEDED(animationResult_) && FAILED(result)) animationResult_ = result;
    }
    IUnknown* PictureById(int32_t id) const;
    void HideWindows();

    RtpServices services_;
    RtpState state_ = RtpState::Waiting;
    bool closeRequested_ = false;
    bool insideStart_ = false;
    bool hooked_ = false;
    HRESULT animationResult_ = S_OK;

    forms::HiddenButton cmdInterProc_;
    forms::PictureBox picBox_;
    forms::PictureBox picBox2_;
    forms::LabelLayer labels_;
    forms::Label* labDesc_ = nullptr;
    forms::Label* label1_ = nullptr;
    forms::Label* label2_ = nullptr;
    forms::Label* label3_ = nullptr;
    std::unique_ptr<forms::FormTimer> timer1_;
    std::unique_ptr<forms::FormTimer> timer2_;

    comkit::ComPtr<_ElemMoveEffect> effectObj_;
    comkit::ComPtr<_ElemMoveEffect> effectObj2_;
    comkit::ComPtr<comkit::EventSink> effectSink_;
    comkit::ComPtr<comkit::EventSink> effectSink2_;
};

}  // namespace veltrane::app::rtp
