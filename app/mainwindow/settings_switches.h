// RadSett_Click: the settings switches of the main window's settings pages.
// A click saves every switch of the page being shown into its setting (the
// program's copy and the registry), keeps two pairs of switches mutually
// exclusive, and on the reports screen reloads the report list instead.
#pragma once

#include "suite/config/settings.h"

#include <cstdint>
#include <functional>

namespace veltrane::app {

// The switch array RadSett as the handler reads and sets it. Setting a
// value from code redraws the switch and raises no click.
class SettingSwitchArray {
public:
    virtual bool Value(int index) const = 0;
    virtual void SetValue(int index, bool value) = 0;

protected:
    ~SettingSwitchArray() = default;
};

class SettingsSwitches {
public:
    // Writes one whole-number setting under the settings key; true when written.
    using WriteLong = std::function<bool(const wchar_t* name, int32_t value)>;

    // settings is the program's copy, borrowed; reloadReports lists the
    // reports of all three report folders (with the form disabled).
    SettingsSwitches(Settings& settings, WriteLong write, std::function<void()> reloadReports);

    // The click on switch `index` of the page (activeFrame, activeSubFrame),
    // after the switch has taken its new state. Every setting of the page is
    // written again from what the switches show; the result is false when a
    // registry write failed (the settings keep the new values all the same,
    // and the next click writes them again).
    [[nodiscard]] bool RadSettClick(int index, int32_t activeFrame, int32_t activeSubFrame,
                                    SettingSwitchArray& switches);

private:
    bool Save(int index, const wchar_t* name, int32_t Settings::*member, const SettingSwitchArray& switches);

    Settings& settings_;
    WriteLong write_;
    std::function<void()> reloadReports_;
};

}  // namespace veltrane::app
