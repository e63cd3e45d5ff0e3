// A form: one top-level window of a program, with the events of the forms
// the programs are written around (Load, Activate, Resize, QueryUnload,
// Unload), twips and pixels, an auto-redraw drawing surface, font and
// colours, hosted drawn controls (in control arrays by name and index),
// timers, the mouse pointer and modal showing with an owner.
//
// Each form class registers one window class; the window keeps `this`, and
// one message switch turns the window's messages into the events.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/back_buffer.h"
#include "libs/forms/hosted_control.h"

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>

namespace forms {

// Why a form is being unloaded, as QueryUnload is told.
enum class UnloadMode { FormControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3 };

class Form {
public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window (hidden) and raises Load. Client size in pixels.
    bool Load(const std::wstring& caption, int width, int height, DWORD style = WS_OVERLAPPEDWINDOW);
    void Show();
    void Hide();
    // Shows the form with `owner` disabled and returns once the form is
    // hidden or unloaded; the owner is enabled and activated again.
    void ShowModal(HWND owner);
    // Asks QueryUnload; when nobody cancels, raises Unload and destroys the
    // window. False when cancelled.
    bool Unload(UnloadMode mode = UnloadMode::Code);

    HWND Window() const { return window_; }
    bool Loaded() const { return window_ != nullptr; }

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

    // Hosted controls: created by ProgID at a place in twips (left, top,
    // width, height); a control array is several controls of one name with
    // indexes from 0, a single control has index kNoIndex.
    static constexpr int kNoIndex = -1;
    // A stored control is loaded from its property bag; without one the
    // control is newly placed and takes its initial values.
    HostedControl* AddControl(const std::wstring& progId, const std::wstring& name, int index, RECT twipsPlacement,
                              PropertyBag* stored = nullptr);
    HostedControl* Control(const std::wstring& name, int index = kNoIndex) const;
    void RemoveControl(const std::wstring& name, int index = kNoIndex);
    // Every event of every hosted control arrives here first.
    virtual void ControlEvent(HostedControl& control, DISPID event, DISPPARAMS& arguments) {}

    // Timers of the form: the handler runs on the form's thread.
    bool SetTimer(UINT id, UINT intervalMs, std::function<void()> onTick);
    void KillTimer(UINT id);

    // The mouse pointer over the form (a system cursor id such as IDC_HAND),
    // nullptr for the default arrow.
    void SetMousePointer(LPCWSTR cursor);

    // Ambient values the hosted controls see.
    std::wstring AmbientDisplayName(const HostedControl& control) const;

protected:
    // The events. QueryUnload returns true to cancel.
    virtual void OnLoad() {}
    virtual void OnActivate() {}
    virtual void OnResize() {}
    virtual bool OnQueryUnload(UnloadMode mode) { return false; }
    virtual void OnUnload() {}
    // Other messages; return a result to answer the message.
    virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return std::nullopt; }
    // The window class of this form; one per form class.
    virtual const wchar_t* ClassName() const = 0;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool RegisterClassOnce();
    void DestroyControls();

    HWND window_ = nullptr;
    BackBuffer surface_;
    COLORREF backColor_ = GetSysColor(COLOR_BTNFACE);
    COLORREF foreColor_ = GetSysColor(COLOR_BTNTEXT);
    comkit::ComPtr<IFontDisp> font_;
    LPCWSTR mousePointer_ = nullptr;
    bool modalRunning_ = false;
    std::map<std::pair<std::wstring, int>, comkit::ComPtr<HostedControl>> controls_;
    std::map<UINT, std::function<void()>> timers_;
};

}  // namespace forms
