// A form that hosts drawn controls for the tests and records their events.
#pragma once

#include "libs/forms/form.h"
#include "tests/images/registered_libraries.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrane::testing {

// Hosts controls on a form that logs their events, and copies a control's pixels for inspection.
// ButtonForm converts an event's arguments, stores the record and only then calls onEvent, so the
// record keeps the values from before a handler changes them. WindowPixels has the window paint
// once, at construction, so a changed look needs a new object.
struct RecordedEvent {
    std::wstring control;
    int index;
    DISPID id;
    std::vector<double> arguments;  // in their natural order, as numbers
    std::vector<std::wstring> texts;  // the same as texts
};

class ButtonForm final : public forms::Form {
public:
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override {
        RecordedEvent recorded{control.Name(), control.Index(), event, {}, {}};
        // rgvarg holds the arguments last first, so counting down restores their natural order.
        for (UINT i = arguments.cArgs; i > 0; --i) {
            VARIANT number;
            VariantInit(&number);
            // An argument that does not convert is left out, so indexes in the two lists can
            // differ: for "abc" and 5, arguments holds only 5, at index 0, while texts holds both.
            if (SUCCEEDED(VariantChangeType(&number, &arguments.rgvarg[i - 1], 0, VT_R8))) {
                recorded.arguments.push_back(number.dblVal);
            }
            VARIANT text;
            VariantInit(&text);
            if (SUCCEEDED(VariantChangeType(&text, &arguments.rgvarg[i - 1], 0, VT_BSTR))) {
                recorded.texts.emplace_back(text.bstrVal, SysStringLen(text.bstrVal));
                VariantClear(&text);
            }
        }
        events.push_back(recorded);
        // The test's own handler acts as the host's event procedure.
        if (onEvent) onEvent(control, event, arguments);
    }
    int Count(DISPID id) const {
        int count = 0;
        for (const RecordedEvent& e : events) count += e.id == id;
        return count;
    }

    std::vector<RecordedEvent> events;
    std::function<void(forms::HostedControl&, DISPID, DISPPARAMS&)> onEvent;

protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestButtonForm"; }
};

// The control window's persistent image, read back through WM_PRINTCLIENT.
class WindowPixels {
public:
    explicit WindowPixels(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        width_ = client.right;
        height_ = client.bottom;
        // An empty window still gets a 1 x 1 surface, while width() and height() go on reporting
        // 0.
        surface_ = std::make_unique<DibSurface>(std::max(width_, 1), std::max(height_, 1), 0);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface_->dc()), PRF_CLIENT);
    }
    // 0x00RRGGBB
    uint32_t At(int x, int y) const { return surface_->At(x, y) & 0xFFFFFF; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    std::unique_ptr<DibSurface> surface_;
};

// Red is the high byte, as in At(): Rgb(255, 0, 0) is 0xFF0000, where the platform's RGB macro
// gives 0x0000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace veltrane::testing
