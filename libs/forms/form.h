// A form: one top-level window of a program, with the events of the forms
// the programs are written around (Load, Activate, Resize, QueryUnload,
// Unload), twips and pixels, an auto-redraw drawing surface, font and
// colours, hosted drawn controls (in control arrays by name and index),
// timers, the mouse pointer and modal showing with an owner.
//
// Each form class registers one window class; the window keeps `this`
// (WindowBase), and one message switch turns the window's messages into the
// events. Besides the form itself, listeners (a window host, for one) hear
// every event of the form.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/back_buffer.h"
#include "libs/forms/hosted_control.h"
#include "libs/forms/label.h"
#include "libs/forms/window_base.h"

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace forms {

// Why a form is being unloaded, as QueryUnload is told.
enum class UnloadMode { FormControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3 };

// The window state of a form.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// How a form's window is made. A skinned window is a borderless popup
// (WS_POPUP); WS_EX_APPWINDOW gives an owned window its taskbar button.
struct FormOptions {
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    // Screen position in pixels; the platform's default when absent.
    std::optional<POINT> position;
};

// A mouse event: button 1 left, 2 right, 4 middle (the buttons held during
// a move); shift 1 Shift, 2 Ctrl, 4 Alt; x and y in pixels of the client area.
struct MouseArgs {
    short button = 0;
    short shift = 0;
    float x = 0;
    float y = 0;
};

class Form;

// Hears a form's events after the form's own handlers. QueryUnload's cancel
// is shared: any handler may set it.
class FormEvents {
public:
    virtual void FormLoad(Form&) {}
    virtual void FormActivate(Form&) {}
    virtual void FormResize(Form&) {}
    virtual void FormQueryUnload(Form&, UnloadMode, bool& cancel) {}
    virtual void FormUnload(Form&) {}
    virtual void FormMouseDown(Form&, const MouseArgs&) {}
    virtual void FormMouseMove(Form&, const MouseArgs&) {}
    virtual void FormMouseUp(Form&, const MouseArgs&) {}
    virtual void FormDblClick(Form&) {}

protected:
    ~FormEvents() = default;
};

class Form : public WindowBase {
public:
    Form();
    ~Form() override;

    // Creates the window (hidden) and raises Load. Client size in pixels.
    bool Load(const std::wstring& caption, int width, int height, const FormOptions& options = {});
    void Show();
    void Hide();
    // Shows the form with `owner` disabled and returns once the form is
    // hidden or unloaded; the owner is enabled and activated again.
    void ShowModal(HWND owner);
    void ShowModal(Form& owner) { ShowModal(owner.Window()); }
    // Asks QueryUnload; when nobody cancels, raises Unload and destroys the
    // window. False when cancelled.
    bool Unload(UnloadMode mode = UnloadMode::Code);

    bool Loaded() const { return Window() != nullptr; }
    bool Visible() const;

    // Place and size of the window in twips (screen position).
    LONG Left() const;
    LONG Top() const;
    LONG Width() const;
    LONG Height() const;
    // Moves and sizes in twips; an absent size keeps the current one.
    void Move(LONG left, LONG top, std::optional<LONG> width = std::nullopt, std::optional<LONG> height = std::nullopt);

    WindowState State() const;
    void SetState(WindowState state);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);

    // Listeners besides the form itself; each must stay alive while added.
    void AddEventListener(FormEvents& listener);
    void RemoveEventListener(FormEvents& listener);

    // Size of the client area.
    int ScaleWidth() const;
    int ScaleHeight() const;

    // The drawing surface (auto-redraw): draw into Dc(), then Refresh().
    HDC Dc() { return surface_.Dc(); }
    const BackBuffer& Surface() const { return surface_; }
    void Cls();  // clears to the back colour
    void Refresh();
    COLORREF BackColor() const { return backColor_; }
    void SetBackColor(COLORREF colour);
    COLORREF ForeColor() const { return foreColor_; }
    void SetForeColor(COLORREF colour);
    IFontDisp* Font() const { return font_.Get(); }
    void SetFont(comkit::ComPtr<IFontDisp> font);
    int TextWidth(const std::wstring& text);
    int TextHeight(const std::wstring& text);

    // Windowless labels painted over the surface each time the form shows
    // it (never into it, so Cls keeps them); made after Load.
    LabelLayer& Labels() { return labels_; }
    const LabelLayer& Labels() const { return labels_; }

    // Hosted controls: created by ProgID at a place in twips (left, top,
    // width, height); a control array is several controls of one name with
    // indexes from 0, a single control has index kNoIndex.
    static constexpr int kNoIndex = -1;
    // A stored control is loaded from its property bag; without one the
    // control is newly placed and takes its initial values.
    // `parent` places the control in a window of the form (a container
    // page, a viewport), the placement relative to it; by default the form.
    // Moving that window moves the control; remove the control before it.
    HostedControl* AddControl(const std::wstring& progId, const std::wstring& name, int index, RECT twipsPlacement,
                              PropertyBag* stored = nullptr, HWND parent = nullptr);
    HostedControl* Control(const std::wstring& name, int index = kNoIndex) const;
    void RemoveControl(const std::wstring& name, int index = kNoIndex);
    // The default button (Enter, and its default look) and the cancel button
    // (Escape); nullptr for none. Controls with access keys hear Alt+key.
    void SetDefaultButton(HostedControl* control);
    void SetCancelButton(HostedControl* control) { cancelButton_ = control; }
    HostedControl* DefaultButton() const { return defaultButton_; }
    HostedControl* CancelButton() const { return cancelButton_; }
    // Every event of every hosted control arrives here first.
    virtual void ControlEvent(HostedControl& control, DISPID event, DISPPARAMS& arguments) {}

    // Timers of the form: the handler runs on the form's thread.
    bool SetTimer(UINT id, UINT intervalMs, std::function<void()> onTick);
    void KillTimer(UINT id);

    // The mouse pointer over the form (a system cursor id such as IDC_HAND),
    // nullptr for the default arrow.
    void SetMousePointer(LPCWSTR cursor);
    LPCWSTR MousePointer() const { return mousePointer_; }

    // Ambient values the hosted controls see.
    std::wstring AmbientDisplayName(const HostedControl& control) const;

protected:
    // The events. QueryUnload returns true to cancel.
    virtual void OnLoad() {}
    virtual void OnActivate() {}
    virtual void OnResize() {}
    virtual bool OnQueryUnload(UnloadMode mode) { return false; }
    virtual void OnUnload() {}
    virtual void OnMouseDown(const MouseArgs&) {}
    virtual void OnMouseMove(const MouseArgs&) {}
    virtual void OnMouseUp(const MouseArgs&) {}
    virtual void OnDblClick() {}
    // Other messages; return a result to answer the message.
    virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return std::nullopt; }
    // The window class of this form; one per form class.
    virtual const wchar_t* ClassName() const = 0;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void DestroyControls();
    void Mouse(UINT message, WPARAM wParam, LPARAM lParam);
    template <typename Raise>
    void Tell(Raise raise);

    BackBuffer surface_;
    LabelLayer labels_;
    COLORREF backColor_ = GetSysColor(COLOR_BTNFACE);
    COLORREF foreColor_ = GetSysColor(COLOR_BTNTEXT);
    comkit::ComPtr<IFontDisp> font_;
    LPCWSTR mousePointer_ = nullptr;
    bool modalRunning_ = false;
    std::map<std::pair<std::wstring, int>, comkit::ComPtr<HostedControl>> controls_;
    HostedControl* defaultButton_ = nullptr;
    HostedControl* cancelButton_ = nullptr;
    std::map<UINT, std::function<void()>> timers_;
    std::vector<FormEvents*> listeners_;
    short buttonsDown_ = 0;
    bool loadRaised_ = false;
};

}  // namespace forms
