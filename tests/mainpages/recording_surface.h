// A page surface that records what a painter does: controls kept as plain
// records, every text with its font, colour, place, bottom and weight, and
// fixed text measures (a character is half the point size wide, a line twice
// the point size high) under the window's own rectangle rule.
#pragma once

#include "app/mainpages/page_surface.h"
#include "libs/forms/form_text_layout.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::app::pages::fake {

// What the painter left on one control. A record appears with these defaults when its name and
// index are first looked up, by the painter or by a test, so a place of 100 x 30 or visible ==
// false can simply mean that nothing was set. The maps gain an entry when a property is written,
// and also when it is read through operator[].
struct FakeControl {
    Box place{0, 0, 100, 30};
    bool visible = false;
    std::map<std::wstring, std::wstring> texts;
    std::map<std::wstring, int32_t> numbers;
    std::map<std::wstring, bool> flags;
    // The -1 of alpha and angle means that no picture was drawn yet. ClearBox sets picture to 0
    // and leaves alpha, angle and the draw count as they were.
    int32_t picture = 0, pictureAlpha = -1, pictureAngle = -1, pictureDraws = 0, clears = 0;
    std::vector<std::wstring> invoked;  // methods, with their argument
    int32_t touches = 0;  // every call on the control
};

// The text as passed in, with what the surface worked out: the bottom from the layout rule and the
// weight in force at that moment. Tests check the next text's top against this bottom.
struct DrawnText {
    PageText text;
    int32_t bottom = 0;
    bool bold = false;
};

// Calls on a control go through Touch, which counts them and throws for the failing one; texts go
// through PaintFormText into drawn, in call order. Most other overrides hand back public fields,
// so a test sets those before a paint and reads controls, drawn and the counters after it. Nothing
// is reset between paints.
class RecordingSurface : public PageSurface {
public:
    RecordingSurface() {
        texts[L"TEXT_OBJECTS_WAITING"] = L"/RPL1/ waiting";
        texts[L"TEXT_LAST_UPDATE_STR"] = L"updated /RPL1/";
        texts[L"TEXT_AGO_DAYS"] = L"/RPL1/ days ago";
        texts[L"TEXT_AGO_HOURS"] = L"/RPL1/ hours ago";
    }

    // State the pages read.
    Box picHeadScale{0, 0, 798, 272}, picHeadOuter{0, 0, 798, 272}, formScale{0, 0, 806, 600};
    std::map<std::wstring, std::wstring> texts;  // missing keys read as the key itself
    std::map<std::wstring, std::wstring> config;
    std::optional<int32_t> pending = 0;
    PageSettings settings{1, 1};
    // What RefreshSettings reads from the stored settings (nothing: the
    // settings stay as they are).
    std::optional<PageSettings> stored;
    int32_t refreshes = 0;
    std::vector<std::wstring> languages{L"English", L"Deutsch"};
    ScanParams scan;
    double now = 46000.5;
    int32_t prevFrame = 0;
    uint32_t formBackColour = 0xF0F0F0;
    int32_t prevSubFrame = 0;
    std::wstring report = L"report of the scan";
    // The list routines called, in order ("SetListColumns 2", "RefreshProcList").
    std::vector<std::wstring> listCalls;
    int32_t reportBuilds = 0;
    // A control whose every call fails.
    std::wstring failingControl;

    std::map<std::pair<std::wstring, int32_t>, FakeControl> controls;
    std::vector<DrawnText> drawn;
    int32_t rotations = 0, bounces = 0, taskbarStarts = 0, timerStarts = 0, statusShown = 0;
    bool bold[2] = {false, false};  // [form, PicHead]
    // Kept from one text to the next, by the same index as bold: a text anchored
    // kAnchorLeftKeepFont is measured with the size of the text before it on that area, or with 0
    // if there was none.
    int32_t lastFontSize[2] = {0, 0};

    // Looks up without counting a touch or failing, and creates the record if it is absent. To ask
    // whether a page used a control at all, test controls.count before calling this.
    FakeControl& At(const wchar_t* name, int32_t index = -1) { return controls[{name, index}]; }
    int32_t ControlCalls() const {
        int32_t n = 0;
        for (const auto& [key, control] : controls) n += control.touches;
        return n;
    }
    // The first text equal as a whole, or null. The pointer leads into drawn and can dangle once
    // another text is painted or drawn is cleared.
    const DrawnText* Find(const std::wstring& text) const {
        for (const DrawnText& d : drawn)
            if (d.text.text == text) return &d;
        return nullptr;
    }

    bool Visible(ControlRef c) override { return Touch(c).visible; }
    void SetVisible(ControlRef c, bool visible) override { Touch(c).visible = visible; }
    Box Place(ControlRef c) override { return Touch(c).place; }
    void Move(ControlRef c, double left, double top) override {
        FakeControl& control = Touch(c);
        control.place.left = left;
        control.place.top = top;
    }
    void MoveSize(ControlRef c, const Box& place) override { Touch(c).place = place; }
    void SetText(ControlRef c, const wchar_t* property, const std::wstring& value) override {
        FakeControl& control = Touch(c);
        control.texts[property] = value;
        // Refitting both here and in SetFlag makes the order of caption and AutoSize irrelevant:
        // whichever comes last sees the other's value.
        FitCaption(control);
    }
    void SetNumber(ControlRef c, const wchar_t* property, int32_t value) override { Touch(c).numbers[property] = value; }
    void SetFlag(ControlRef c, const wchar_t* property, bool value) override {
        FakeControl& control = Touch(c);
        control.flags[property] = value;
        FitCaption(control);
    }
    void DrawBoxPicture(ControlRef box, int32_t pictureId, int32_t alpha, int32_t angle) override {
        FakeControl& control = Touch(box);
        control.picture = pictureId;
        control.pictureAlpha = alpha;
        control.pictureAngle = angle;
        ++control.pictureDraws;
    }

    // Reading a property that was not set gives an empty text and leaves an empty entry in the
    // map, so a later at() on it no longer throws.
    std::wstring GetText(ControlRef c, const wchar_t* property) override { return Touch(c).texts[property]; }
    int32_t GetNumber(ControlRef c, const wchar_t* property) override { return Touch(c).numbers[property]; }
    void Invoke(ControlRef c, const wchar_t* method, std::optional<int32_t> argument) override {
        // One string per call: "ForceDraw" without an argument, "SetBackColorEx 14145495" with
        // one.
        Touch(c).invoked.push_back(std::wstring(method) + (argument ? L" " + std::to_wstring(*argument) : L""));
    }
    void ClearBox(ControlRef box) override {
        FakeControl& control = Touch(box);
        control.picture = 0;
        ++control.clears;
    }
    void StartRotation() override { ++rotations; }
    void StartBounce() override { ++bounces; }
    void StartTaskbarProgress() override { ++taskbarStarts; }
    void StartProgressTimer() override { ++timerStarts; }
    // The window's status line rule, as the scan monitor sets it.
    void ShowScanStatus() override {
        ++statusShown;
        // Writes to the record directly: one touch for both properties, and no refit of an
        // AutoSize label.
        FakeControl& status = Touch({L"LabScanStatus"});
        // States outside 1 to 5 keep the earlier caption and colour, though the call is still
        // counted.
        switch (scan.ScanState) {
            case 1: status.texts[L"Caption"] = L"TEXT_SCANNING_RUNNING", status.numbers[L"ForeColor"] = 0x1CA323; break;
            case 2: status.texts[L"Caption"] = L"TEXT_SCANNING_PAUSED", status.numbers[L"ForeColor"] = 0x80FF; break;
            case 3:
            case 5: status.texts[L"Caption"] = L"TEXT_SCAN_TERMINATED", status.numbers[L"ForeColor"] = 0x2010FF; break;
            case 4:
                // As the scan monitor's line: the warning colour when nothing was found but not all was
                // read, or a detection is missing from the list.
                if (NotFullyScanned(scan))
                    status.texts[L"Caption"] = L"TEXT_SCAN_NOT_FULLY_SCANNED", status.numbers[L"ForeColor"] = 0x80FF;
                else
                    status.texts[L"Caption"] = L"TEXT_SCAN_COMPLETE", status.numbers[L"ForeColor"] = 0x1CA323;
                break;
            default: break;
        }
    }

    Box PicHeadScale() override { return picHeadScale; }
    Box PicHeadOuter() override { return picHeadOuter; }
    Box FormScale() override { return formScale; }
    int32_t PaintFormText(const PageText& text) override {
        const bool onPicHead = (text.flags & forms::kTextOnContentBox) != 0;
        if (text.anchor != forms::kAnchorLeftKeepFont) lastFontSize[onPicHead] = text.fontSize;
        const int32_t size = lastFontSize[onPicHead];
        // Whole pixels: five characters at size 10 give 25 x 20; at size 9 the width is 45 / 2 =
        // 22, where TextWidth returns 22.5.
        const forms::TextMeasures measures{static_cast<int32_t>(text.text.size()) * size / 2, size * 2,
                                           onPicHead ? picHeadScale.width : formScale.width, formScale.width};
        // The content box bit is taken off for the layout rule only; the recorded text keeps its
        // flags as passed.
        const forms::TextRect rect =
            forms::LayOutFormText(forms::TextRectRule::MainWindow, text.flags & ~forms::kTextOnContentBox, text.anchor,
                                  text.top, text.x, measures);
        drawn.push_back({text, rect.bottom, bold[onPicHead]});
        return rect.bottom;
    }
    double TextWidth(bool onPicHead, const std::wstring& text) override {
        return static_cast<double>(text.size()) * lastFontSize[onPicHead] / 2;
    }
    void SetBold(bool onPicHead, bool value) override { bold[onPicHead] = value; }

    std::wstring Text(const std::wstring& key) override {
        const auto found = texts.find(key);
        return found == texts.end() ? key : found->second;
    }
    // Each step cuts one separator and all before it; the result then ends at the next one.
    // "Quick<#>Looks" gives "Quick" for 0, "Looks" for 1 and nothing for 2. A key without a text
    // gives itself as piece 0 and nothing after.
    std::wstring TextPart(const std::wstring& key, int32_t piece) override {
        std::wstring text = Text(key);
        for (int32_t i = 0; i < piece; ++i) {
            const size_t at = text.find(L"<#>");
            if (at == std::wstring::npos) return {};
            text = text.substr(at + 3);
        }
        return text.substr(0, text.find(L"<#>"));
    }
    std::wstring MonthAbbreviation(int32_t month) override {
        static const wchar_t* const kMonths[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                   L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
        return month >= 1 && month <= 12 ? kMonths[month - 1] : L"";
    }
    std::wstring ConfigRow(const std::wstring& key) override {
        const auto found = config.find(key);
        return found == config.end() ? std::wstring() : found->second;
    }
    std::optional<int32_t> PendingThreats() override { return pending; }
    PageSettings Settings() override { return settings; }
    void RefreshSettings() override {
        ++refreshes;
        if (stored) settings = *stored;
    }
    // An index outside the table names no language, as the language store does.
    std::wstring LanguageName(int32_t n) override {
        // Numbers start at 1: with the two default languages 1 is English, 2 is Deutsch, and 0 or
        // 3 gives an empty name.
        return n >= 1 && n <= LanguageCount() ? languages[static_cast<size_t>(n - 1)] : std::wstring();
    }
    int32_t LanguageCount() override { return static_cast<int32_t>(languages.size()); }
    const ScanParams& Scan() override { return scan; }
    double Now() override { return now; }
    int32_t PrevFrame() override { return prevFrame; }
    uint32_t FormBackColour() override { return formBackColour; }
    int32_t PrevSubFrame() override { return prevSubFrame; }
    void LoadListIcons(int32_t mode) override { listCalls.push_back(L"LoadListIcons " + std::to_wstring(mode)); }
    void SetListColumns(int32_t mode) override { listCalls.push_back(L"SetListColumns " + std::to_wstring(mode)); }
    void SetColumnWidths(int32_t mode) override { listCalls.push_back(L"SetColumnWidths " + std::to_wstring(mode)); }
    // The window's rule: the count label's caption comes with the rows.
    void RefreshProcList() override {
        listCalls.push_back(L"RefreshProcList");
        Touch({L"LabProcessCount"}).texts[L"Caption"] = L"42 processes";
    }
    std::wstring BuildScanReport() override {
        ++reportBuilds;
        return report;
    }

private:
    FakeControl& Touch(ControlRef c) {
        // Checked before the lookup, so a failing control gets no record and no touch. Only the
        // name is compared: every index of that name fails.
        if (failingControl == c.name) throw PaintFailure("control call failed");
        FakeControl& control = controls[{c.name, c.index}];
        ++control.touches;
        return control;
    }
    // AutoSize: 7 pixels a character plus 24, 32 high.
    static void FitCaption(FakeControl& control) {
        if (!control.flags[L"AutoSize"]) return;
        // "BUTTON_PAUSE_SCAN" has 17 characters: 17 * 7 + 24 = 143 wide.
        control.place.width = static_cast<double>(control.texts[L"Caption"].size()) * 7 + 24;
        control.place.height = 32;
    }
};

}  // namespace veltrane::app::pages::fake
