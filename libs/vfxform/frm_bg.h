// FrmBG: the backdrop form of a window host. It has no controls and no code
// but its load, which gives the window its icon; the host turns it into the
// layered shadow-and-frame window.
#pragma once

#include "libs/forms/form.h"

namespace veltrane::vfx {

class FrmBG final : public forms::Form {
public:
    // The icon resource set at load ("APPICON" in the main program); nullptr
    // leaves the window without one (the help viewer's backdrop).
    explicit FrmBG(const wchar_t* iconName = L"APPICON");

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmBG"; }
    void OnLoad() override;

private:
    const wchar_t* iconName_;
};

}  // namespace veltrane::vfx
