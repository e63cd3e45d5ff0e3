// What the progress bar and the horizontal scroll bar share: Min, Max and
// Value with their setters, ValueChanged (dispatch id 1) with the stored
// value by reference and the percentage as a copy, loading and saving of the
// keys "Min", "Max", "Value" (always stored), and a paint that reports its
// failure to the property that caused it. Neither reacts to mouse or keys.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/event_arguments.h"
#include "libs/controls/level_range.h"
#include "libs/controls/property_io.h"

#include <string>

namespace veltrane::controls {

template <class Interface>
class LevelBar : public comkit::DualObject<Interface, DrawnControl, comkit::EventSource> {
public:
    static constexpr DISPID kValueChanged = 1;

    // IHostedControl
    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override {
        if (!bag) return E_POINTER;
        PropertyWriter write(bag);
        for (const auto& [key, value] : {std::pair{L"Min", min_}, std::pair{L"Max", max_}, std::pair{L"Value", value_}}) {
            if (HRESULT written = write.Long(key, value); FAILED(written)) return written;
        }
        return WriteMore(write);
    }

    HRESULT STDMETHODCALLTYPE get_Max(LONG* value) override { return Answer(value, max_); }
    HRESULT STDMETHODCALLTYPE get_Min(LONG* value) override { return Answer(value, min_); }
    HRESULT STDMETHODCALLTYPE get_Value(LONG* value) override { return Answer(value, value_); }

    HRESULT STDMETHODCALLTYPE put_Max(LONG value) override {
        if (HRESULT set = MaxFor(value, min_, max_); FAILED(set)) return set;
        this->ReportChanged(L"Max");
        return Paint();
    }

    HRESULT STDMETHODCALLTYPE put_Min(LONG value) override {
        if (HRESULT set = MinFor(value, max_, min_); FAILED(set)) return set;
        this->ReportChanged(L"Min");
        return Paint();
    }

    // Clamped and stored; then the percentage (its failure leaves the value
    // stored and raises nothing), ValueChanged on every assignment, the
    // notice and the paint, which shows what a handler left in rValue.
    HRESULT STDMETHODCALLTYPE put_Value(LONG value) override {
        value_ = Clamped(value, min_, max_);
        std::wstring percent;
        if (HRESULT computed = PercentText(min_, max_, value_, percent); FAILED(computed)) return computed;
        comkit::Bstr copy(percent);
        BSTR handed = copy.Detach();
        EventArguments arguments{comkit::LongRef(&value_), comkit::TextRef(&handed)};
        this->Fire(kValueChanged, arguments.Params());
        SysFreeString(handed);  // what a handler wrote into the copy is discarded
        this->ReportChanged(L"Value");
        return Paint();
    }

protected:
    LevelBar() { this->SetFocusRedraw(FocusRedraw::Never); }

    // Loading: Min and Max as saved (Max := Min + 1 when not above), Value
    // through its setter.
    HRESULT ReadRange(IPropertyBag* bag) {
        if (!bag) return E_POINTER;
        PropertyReader read(bag);
        min_ = read.Long(L"Min");
        const LONG savedMax = read.Long(L"Max");
        if (HRESULT set = MaxFor(savedMax, min_, max_); FAILED(set)) return set;
        return put_Value(read.Long(L"Value"));
    }

    // A new control: Min 0, Max 100, Value 20, no event, no notice.
    void InitRange() {
        min_ = 0;
        max_ = 100;
        value_ = 20;
    }

    virtual HRESULT WriteMore(PropertyWriter&) { return S_OK; }
    // One full paint; the canvas's failure comes back.
    virtual HRESULT Paint() = 0;
    void Redraw(int) override { (void)Paint(); }
    void Resized() override { (void)Paint(); }
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { this->Fire(id, arguments); }

    template <class T>
    static HRESULT Answer(T* out, T value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    LONG min_ = 0;
    LONG max_ = 0;
    LONG value_ = 0;
};

}  // namespace veltrane::controls
