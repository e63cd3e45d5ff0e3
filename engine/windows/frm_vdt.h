// FrmVDT, the threat toast of real-time protection: a small window in the
// screen corner next to the taskbar that names a threat and its file and
// offers quarantine, remove, later (or close, when the scan already acted)
// and opening the file's location. It is modeless: the engine keeps
// scanning while it waits for the user.
//
// The toast works on its own copy of its detection, taken when it opens;
// every action files and reports what was actually achieved. What it uses of
// the engine comes through ToastHost, so tests can open it in their process.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/fade_step.h"
#include "libs/forms/form.h"
#include "libs/forms/taskbar_placement.h"

#include "Graph.h"
#include "ResMgr.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::engine::windows {

// A detection as the threat queue filed it: the stored path (an archive
// member as archive & "^^^" & member) and the action the scan achieved
// (0 none, 1 removed, 2 quarantined). The scan knew the file it acted on
// (the archive of a member): the toast's actions take that one, never a
// file cut out of the text ("^" is legal in names). Without it the toast
// goes by the text alone.
struct ToastDetection {
    std::wstring name;
    std::wstring path;
    int32_t achieved = 0;
    std::wstring file = {};
    int32_t inArchive = 0;
};

struct ToastHost {
    std::function<std::wstring(const std::wstring& key)> text;
    // FileActions.GetDisplayPath (stored path, whether it names a member): no
    // value for a path it rejects.
    std::function<std::optional<std::wstring>(const std::wstring& stored, bool inArchive)> displayPath;
    // Quarantines (2) or removes (1) the file; returns the action achieved
    // (0 when it failed).
    std::function<int32_t(const std::wstring& file, int32_t action)> act;
    // RecordToastAction (name, archive flag, stored path, action achieved).
    std::function<void(const std::wstring&, int32_t, const std::wstring&, int32_t)> record;
    // WriteRealtimeReport (name, display path, action text).
    std::function<void(const std::wstring&, const std::wstring&, const std::wstring&)> report;
    // While the threat queue holds no row of the detection (the database
    // refused it): the line that names it as found but not in the list
    // (name, archive flag, stored path, display path). Nothing once its row
    // is written, or when not set.
    std::function<std::optional<std::wstring>(const std::wstring&, int32_t, const std::wstring&, const std::wstring&)>
        unfiledLine;
    // Opens the folder of the file with the file selected.
    std::function<void(const std::wstring& file)> openLocation;
    forms::TaskbarQuery taskbar;  // the shell's when empty
    // Told once the toast has unloaded (after its fade-out, or at once when
    // its path is rejected).
    std::function<void()> closed;
};

// The action text of a real-time report: what was achieved (0 none,
// 1 removed, 2 quarantined). A detection whose row is not in the threat queue
// (unfiledLine) is never said to wait in it: its line takes that place, after
// an action achieved.
std::wstring RealtimeActionText(const std::function<std::wstring(const std::wstring& key)>& text, int32_t achieved,
                                const std::optional<std::wstring>& unfiledLine);

class FrmVDT final : public forms::Form {
public:
    static constexpr UINT kFadeIntervalMs = 20;
    static constexpr UINT kTopMostIntervalMs = 250;
    static constexpr forms::FadeLimits kFade{20, 255, 5};
    static constexpr int kWidthTwips = 6600;
    static constexpr int kHeightTwips = 3675;
    static constexpr COLORREF kBackColour = RGB(240, 240, 240);
    static constexpr int kButtonBand = 50;  // pixels at the bottom

    explicit FrmVDT(ToastHost host);
    ~FrmVDT() override;

    // Form_Load with the detection. False when the toast did not open: the
    // path was rejected or the window could not be made (closed has run).
    [[nodiscard]] bool Open(const ToastDetection& detection);

    // CmdMain(index): 0 later or close, 1 quarantine, 2 remove.
    void CommandClick(int index);
    // BtnOptional: the file's location.
    void OpenLocationClick();
    // The close box, also the end of every action: fades out, then unloads.
    void Close();

    const std::wstring& DisplayPath() const { return displayPath_; }
    const std::wstring& FilePath() const { return filePath_; }
    int32_t InArchive() const { return inArchive_; }
    int32_t Alpha() const { return alpha_; }
    bool FadingOut() const { return fadingOut_; }
    // S_OK, or the first failure of the canvas, the picture store or a
    // drawing call of the last paint.
    HRESULT PaintResult() const { return paintResult_; }
    // S_OK, or the first failure of making the controls (a library not
    // registered, a property refused). The toast opens all the same.
    HRESULT SetupResult() const { return setupResult_; }

    // The path as Label3 shows it: 34 characters or more become the first
    // 15, "..." and the last 15.
    static std::wstring ShortenedPath(const std::wstring& path);

protected:
    const wchar_t* ClassName() const override { return L"Veltrane.Engine.FrmVDT"; }
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override;
    void OnActivate() override;
    void OnResize() override;
    void OnUnload() override;

private:
    std::wstring Text(const wchar_t* key) const;
    // The key of the action line the toast shows.
    const wchar_t* ShownActionKey() const;
    // The report's action text for what this toast's detection achieved.
    std::wstring ReportedAction(int32_t achieved) const;
    void Keep(HRESULT result);
    void AddControls();
    void ObjectPaintEx();
    void FadeTick();

    ToastHost host_;
    ToastDetection detection_;
    std::wstring displayPath_;
    std::wstring filePath_;
    int32_t inArchive_ = 0;
    comkit::ComPtr<_PaintCanvas> canvas_;
    comkit::ComPtr<_ResourceBag> pictures_;
    int32_t alpha_ = 0;
    bool fadingOut_ = false;
    bool acted_ = false;
    HRESULT paintResult_ = S_OK;
    HRESULT setupResult_ = S_OK;
};

// Whether a toast is open in this process (ToastOpen).
bool ToastOpen();

}  // namespace veltrane::engine::windows
