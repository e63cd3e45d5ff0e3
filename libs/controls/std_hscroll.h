// StdHScroll: the level rules of the progress bar (Min, Max, Value,
// ValueChanged) shown as a grey box with a faint frame; nothing in the suite
// places one, so it shows no level and no picture.
#pragma once

#include "libs/controls/level_bar.h"

#include "CControls.h"

namespace veltrane::controls {

class StdHScroll final : public LevelBar<_StdHScroll> {
public:
    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<StdHScroll>(iid, out); }

    StdHScroll() { DeclareEventInterface(DIID___StdHScroll); }

    HRESULT STDMETHODCALLTYPE InitProperties() override {
        InitRange();
        return Paint();
    }
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override {
        if (HRESULT read = ReadRange(bag); FAILED(read)) return read;
        return Paint();
    }

private:
    HRESULT Paint() override;
};

}  // namespace veltrane::controls
