/*
 * Gives the backdrop form its grey back colour and its icon while it loads.
 */
#include "libs/vfxform/frm_bg.h"

#include "suite/window/form_icon.h"

namespace veltrane::vfx {

// The pointer alone is kept, so the string must live until the load.
FrmBG::FrmBG(const wchar_t* iconName) : iconName_(iconName) {}

void FrmBG::OnLoad() {
    SetBackColor(RGB(0xDE, 0xDE, 0xDE));
    if (iconName_) app::SetFormIcon(Window(), iconName_);
}

}  // namespace veltrane::vfx
