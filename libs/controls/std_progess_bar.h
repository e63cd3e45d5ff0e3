// The level bar StdProgessBar (the class name is spelled so): a light track
// and over it a filled part whose length follows Value, outlined, in one of
// five colour presets (BarType). It repaints on gaining and losing the focus
// with the same look.
#pragma once

#include "libs/controls/level_bar.h"

#include "CControls.h"

namespace veltrane::controls {

class StdProgessBar final : public LevelBar<_StdProgessBar> {
public:
    static HRESULT CreateInstance(REFIID iid, void** out) {
        return DrawnControl::CreateInstance<StdProgessBar>(iid, out);
    }

    StdProgessBar();

    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;

    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return Window(value); }
    HRESULT STDMETHODCALLTYPE get_BarType(BarTypeEnum* value) override;
    HRESULT STDMETHODCALLTYPE put_BarType(BarTypeEnum value) override;
    HRESULT STDMETHODCALLTYPE SetBackColorEx(OLE_COLOR rBackColor) override;
    HRESULT STDMETHODCALLTYPE SetDrawColorEx(BYTE rColor1_, BYTE rColor2_, BYTE rColor3_) override;

private:
    HRESULT Paint() override;
    HRESULT WriteMore(PropertyWriter& write) override { return write.Long(L"BarType", barType_); }

    struct Rgb {
        BYTE red, green, blue;
    };
    Rgb track_{215, 215, 215};
    Rgb bar_{30, 180, 40};
    LONG barType_ = 0;
    OLE_COLOR backColor_ = 0;
};

}  // namespace veltrane::controls
