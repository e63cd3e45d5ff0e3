/*
 * Paints a level as a coloured bar over a track and keeps the colours that go with it. The bar
 * type selects a preset for the bar's fill and its outline strength, while the track and
 * background have setters of their own. Each setter stores its value and repaints at once.
 */
#include "libs/controls/std_progess_bar.h"

#include "libs/controls/canvas_paint.h"

namespace veltrane::controls {
namespace {

struct BarPreset {
    BYTE red, green, blue, outlineAlpha;
};

// GreenBar, RedBar, YellowBar, BlackBar, BlueBar; any other number draws
// green with the outline alpha of the last row.
constexpr BarPreset kPresets[] = {
    {30, 180, 40, 25}, {220, 25, 25, 30}, {210, 220, 25, 20}, {20, 20, 20, 30}, {25, 60, 220, 30},
};
constexpr BarPreset kOtherPreset{30, 180, 40, 30};

const BarPreset& PresetOf(LONG barType) {
    // The number is signed, so both ends are checked. The rows are 0 to 4; 7 gets kOtherPreset.
    if (barType < 0 || barType >= static_cast<LONG>(std::size(kPresets))) return kOtherPreset;
    return kPresets[barType];
}

}  // namespace

StdProgessBar::StdProgessBar() {
    DeclareEventInterface(DIID___StdProgessBar);
    SetFocusRedraw(FocusRedraw::Both);
}

HRESULT StdProgessBar::InitProperties() {
    bar_ = {30, 180, 40};
    InitRange();
    barType_ = GreenBar;
    return Paint();
}

HRESULT StdProgessBar::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = ReadRange(bag); FAILED(read)) return read;
    if (HRESULT set = put_BarType(static_cast<BarTypeEnum>(PropertyReader(bag).Long(L"BarType"))); FAILED(set))
        return set;
    // put_BarType has already painted with the previous background, so the new one needs the Paint
    // that follows.
    backColor_ = AmbientBackColor();
    return Paint();
}

HRESULT StdProgessBar::get_BarType(BarTypeEnum* value) {
    if (!value) return E_POINTER;
    *value = static_cast<BarTypeEnum>(barType_);
    return S_OK;
}

HRESULT StdProgessBar::put_BarType(BarTypeEnum value) {
    const BarPreset& preset = PresetOf(value);
    bar_ = {preset.red, preset.green, preset.blue};
    // The number is kept as given, even outside the presets: after 7, get_BarType returns 7 though
    // the bar is green.
    barType_ = value;
    ReportChanged(L"BarType");
    return Paint();
}

HRESULT StdProgessBar::SetBackColorEx(OLE_COLOR rBackColor) {
    backColor_ = rBackColor;
    return Paint();
}

HRESULT StdProgessBar::SetDrawColorEx(BYTE rColor1_, BYTE rColor2_, BYTE rColor3_) {
    // This colours the track, not the filled part, which follows BarType. WriteMore stores BarType
    // alone, so the colour is not saved.
    track_ = {rColor1_, rColor2_, rColor3_};
    return Paint();
}

HRESULT StdProgessBar::Paint() {
    if (!Surface().Window() || !Surface().Dc()) return S_OK;
    const LONG width = Surface().ClientWidth(), height = Surface().ClientHeight();
    const LONG filled = FilledLength(min_, max_, value_, width, 1);
    Surface().SetBackColor(backColor_);
    Surface().Clear();
    CanvasPen pen(Canvas(), 0, 0, 0, PresetOf(barType_).outlineAlpha);
    {
        CanvasPaint paint(Canvas(), Surface().Dc());
        paint.Fill(track_.red, track_.green, track_.blue, 255, 1, 1, width - 2, height - 2);
        // Outline takes the last column and row, Fill a width and height. With 60 columns filled,
        // the outline runs from 0 to 59 and the fill covers 1 to 58 inside it.
        paint.Outline(pen, 0, 0, filled - 1, height - 1);
        paint.Fill(bar_.red, bar_.green, bar_.blue, 255, 1, 1, filled - 2, height - 2);
        Surface().Refresh();
        if (FAILED(paint.Result())) return paint.Result();
    }
    return pen.Result();
}

}  // namespace veltrane::controls
