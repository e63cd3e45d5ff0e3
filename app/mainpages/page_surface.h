// What a page painter of the main window sees of the window: its controls by
// name and index, the text routine and text measures of the form and of the
// tab area, the pictures of its picture boxes, and the state the pages show
// (texts, settings, configuration rows, the threat queue's count, the scan,
// the present time). The window binds it (page_surface_adapter.h); tests
// give a recording fake with fixed text measures.
//
// Plain C++: the painters' rules build and are tested anywhere.
#pragma once

#include "app/core/scan/scan_params.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace veltrane::app::pages {

// A control of the window: an element of a control array, or a single
// control (index -1). Picture boxes go by their names too: "PicInDraw",
// "PicBox", "PicBox2".
struct ControlRef {
    const wchar_t* name = L"";
    int32_t index = -1;
};

// Pixels of the control's container.
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// One text for the window's text routine (forms::PaintFormText); flags hold
// the DrawText flags plus 0x80 for the tab area.
struct PageText {
    std::wstring text;
    std::wstring fontName;
    int32_t fontSize = 0;
    uint32_t colour = 0;  // 0x00BBGGRR
    int32_t anchor = 1;
    int32_t top = 0;
    int32_t x = 0;
    int32_t flags = 0;
};

// The settings the pages show.
struct PageSettings {
    int32_t rtProtection = 0;  // CfgRTProtection
    int32_t fullScanRun = 0;   // CfgFullScanRun
    int32_t scanPowerScan = 0, scanAutoClean = 0, scanQuarantine = 0;
    int32_t appAutoLaunch = 0, warningMsgs = 0, appSounds = 0, appEffects = 0;
    int32_t parentalControl = 0, adBlocker = 0;
    int32_t updateMode = 0;  // 1 automatic, 2 ask, 0 neither
    int32_t language = 1;    // CfgLanguage as stored, from 1
    int32_t prioLocations = 0, exclLocations = 0;  // entries of the two location lists
    int32_t pushMsgs = 0, htiProgram = 0;  // CfgPushMsgs, CfgHTIProgram
};

// A control call or a drawing call that failed; the page's paint stops there
// (the dispatcher catches it, so no failure leaves a paint).
class PaintFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PageSurface {
public:
    virtual ~PageSurface() = default;

    // Controls.
    virtual bool Visible(ControlRef control) = 0;
    virtual void SetVisible(ControlRef control, bool visible) = 0;
    virtual Box Place(ControlRef control) = 0;
    // Move(Left, Top): the control keeps its size.
    virtual void Move(ControlRef control, double left, double top) = 0;
    virtual void MoveSize(ControlRef control, const Box& place) = 0;
    virtual void SetText(ControlRef control, const wchar_t* property, const std::wstring& value) = 0;
    virtual void SetNumber(ControlRef control, const wchar_t* property, int32_t value) = 0;
    virtual void SetFlag(ControlRef control, const wchar_t* property, bool value) = 0;
    virtual std::wstring GetText(ControlRef control, const wchar_t* property) = 0;
    virtual int32_t GetNumber(ControlRef control, const wchar_t* property) = 0;
    // A method of the control, with no argument or one Long.
    virtual void Invoke(ControlRef control, const wchar_t* method, std::optional<int32_t> argument = {}) = 0;
    // Clears the picture box and draws the picture (a picture store id) over
    // its whole size.
    virtual void DrawBoxPicture(ControlRef box, int32_t pictureId, int32_t alpha, int32_t angle) = 0;
    // Clears the picture box (Cls).
    virtual void ClearBox(ControlRef box) = 0;

    // The window's machinery the pages start.
    virtual void StartRotation() = 0;        // EffectObj: every 20 ms, step 1, id 0, growing from 0
    virtual void StartBounce() = 0;          // EffectObj: 20, 1, 90, 10, 0
    virtual void StartTaskbarProgress() = 0; // TaskbarProgressOn, state normal, 0 of 1000
    virtual void StartProgressTimer() = 0;   // TimScanUpdate every 250 ms
    virtual void ShowScanStatus() = 0;       // LabScanStatus from the scan state

    // The surfaces: the tab area's inner and outer size, the form's inner size.
    virtual Box PicHeadScale() = 0;
    virtual Box PicHeadOuter() = 0;
    virtual Box FormScale() = 0;
    // The text routine; returns the bottom of the text's rectangle.
    virtual int32_t PaintFormText(const PageText& text) = 0;
    // Width of a text in the surface's current font (the last text's font).
    virtual double TextWidth(bool onPicHead, const std::wstring& text) = 0;
    // The weight of the form's font (the tab area's with onPicHead).
    virtual void SetBold(bool onPicHead, bool bold) = 0;

    // State.
    virtual std::wstring Text(const std::wstring& key) = 0;  // ModLang.GetText
    // Piece of a "TDESC_" text split at "<#>" (the texts loaded with the
    // language); "" when there is none.
    virtual std::wstring TextPart(const std::wstring& key, int32_t piece) = 0;
    virtual std::wstring MonthAbbreviation(int32_t month) = 0;  // 1 to 12, the system's
    virtual std::wstring ConfigRow(const std::wstring& key) = 0;
    // The rows of the threat queue waiting for an action; nothing when the
    // queue cannot be read.
    virtual std::optional<int32_t> PendingThreats() = 0;
    virtual PageSettings Settings() = 0;
    // ModConfig.RefreshSettings: the language and switches read again from
    // the stored settings (not the location lists).
    virtual void RefreshSettings() = 0;
    // The display name of language n (from 1) and the number of languages.
    virtual std::wstring LanguageName(int32_t n) = 0;
    virtual int32_t LanguageCount() = 0;
    virtual const ScanParams& Scan() = 0;
    virtual double Now() = 0;  // date value, days since 30 December 1899
    // The screen shown before the current one (PrevFrame).
    virtual int32_t PrevFrame() = 0;
    // The form's back colour (0x00BBGGRR), which page controls take on.
    virtual uint32_t FormBackColour() = 0;
    // The page of the main screen shown before the current screen (PrevSubFrame).
    virtual int32_t PrevSubFrame() = 0;
    // The window's one list ("LVProcesses") in a mode, 1 processes, 2
    // detections, 3 reports: its icons, its columns (with their widths), the
    // widths again from its present width, and the running processes listed
    // again (with "LabProcessCount"'s caption). Its font size is its number
    // "FontSize"; the report box "TxtProcesses" takes "Text" and "Locked".
    virtual void LoadListIcons(int32_t mode) = 0;
    virtual void SetListColumns(int32_t mode) = 0;
    virtual void SetColumnWidths(int32_t mode) = 0;
    virtual void RefreshProcList() = 0;
    // The text of the current scan's report (ModReports.BuildScanReport, the
    // threat section being ThreatListText).
    virtual std::wstring BuildScanReport() = 0;
};

}  // namespace veltrane::app::pages
