/*
 * Keeps nine window hosts and gives each a backdrop and a content form before it is shown. Hosts,
 * forms and filled flags lie in parallel arrays indexed by the FormHost value. CreateFormHosts has
 * to run before ShowContextMenuScan, which does not fill its host; ShowMainWindow fills its own,
 * and ShowDialogHost fills one that is still unfilled.
 */
#include "app/core/startup/form_hosts.h"

#include "libs/vfxform/frm_bg.h"

namespace veltrane::app {
namespace {

// The enum's order is the slot number, Main 0 to Rtp 8, so a new host also needs larger arrays.
size_t IndexOf(FormHost host) { return static_cast<size_t>(host); }

}  // namespace

FormHosts::FormHosts() : newBackdrop_([] { return std::make_unique<vfx::FrmBG>(L"APPICON"); }) {}

FormHosts::~FormHosts() = default;

// Only the pointer is stored, so the form must outlive its use by the host.
void FormHosts::SetContentForm(FormHost host, vfx::HostedForm* form) {
    forms_[IndexOf(host)] = form;
    // A form that comes after start-up filled its host goes there too.
    if (filled_[IndexOf(host)]) Host(host).SetActiveForm(form);
}

vfx::HostedForm* FormHosts::ContentForm(FormHost host) const { return forms_[IndexOf(host)]; }

vfx::VFXForm& FormHosts::Host(FormHost host) {
    std::unique_ptr<vfx::VFXForm>& slot = hosts_[IndexOf(host)];
    if (!slot) slot = std::make_unique<vfx::VFXForm>();
    return *slot;
}

bool FormHosts::Created(FormHost host) const { return hosts_[IndexOf(host)] != nullptr; }

void FormHosts::Fill(const WindowStruct& row, const std::wstring& caption) {
    vfx::VFXForm& host = Host(row.host);
    host.SetBGForm(newBackdrop_());
    host.SetActiveForm(forms_[IndexOf(row.host)]);
    // True is -1 in the table, so the flags are compared with zero, not with 1.
    host.SetWindowStruct(row.rClass, row.rFrmW, row.rFrmH, row.rFrmW, row.rFrmH, caption, row.rCapH, row.rLeftPane,
                         row.rFixedW != 0, row.rTaskVisible != 0);
    // The table's colours are bytes; an overflow cannot come from it.
    (void)host.SetWindowStruct2(row.rMove, row.rCapColor, row.rShadowR, row.rShadowG, row.rShadowB);
    filled_[IndexOf(row.host)] = true;
}

bool FormHosts::CreateFormHosts(const std::wstring& caption, int32_t windowWidth, int32_t windowHeight) {
    // Kept for ShowDialogHost, which may have to fill a host later with the same caption and
    // sizes.
    caption_ = caption;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    for (const WindowStruct& row : FormHostStructs(windowWidth, windowHeight))
        if (row.host != FormHost::Main) Fill(row, caption);
    return true;
}

void FormHosts::ReleaseFormHosts() {
    // Only the order of the hosts matters here, so the sizes can be zero.
    for (const WindowStruct& row : FormHostStructs(0, 0)) {
        // Created is asked first because Host would build a missing host just to empty it.
        if (row.host == FormHost::Main || !Created(row.host)) continue;
        vfx::VFXForm& host = Host(row.host);
        host.SetActiveForm(nullptr);
        host.SetBGForm(nullptr);
        // Makes the next ShowDialogHost fill this host again with a new backdrop.
        filled_[IndexOf(row.host)] = false;
    }
}

bool FormHosts::ShowMainWindow(const std::wstring& caption, int32_t windowWidth, int32_t windowHeight) {
    Fill(FormHostStructs(windowWidth, windowHeight)[0], caption);
    vfx::VFXForm& host = Host(FormHost::Main);
    const bool shown = host.ShowForm(nullptr);
    // ShowForm has returned, so the form and then the backdrop can be detached.
    host.SetActiveForm(nullptr);
    host.SetBGForm(nullptr);
    return shown;
}

bool FormHosts::ShowContextMenuScan() { return Host(FormHost::Rtp).ShowForm(nullptr); }

bool FormHosts::ShowDialogHost(FormHost host, HWND owner) {
    if (!filled_[IndexOf(host)]) {
        for (const WindowStruct& row : FormHostStructs(windowWidth_, windowHeight_))
            if (row.host == host) Fill(row, caption_);
    }
    return Host(host).ShowForm(owner);
}

void FormHosts::DestroyHosts() {
    // The form pointers stay, as they are not owned; a later Host call would build a new, unfilled
    // host.
    for (std::unique_ptr<vfx::VFXForm>& host : hosts_) host.reset();
    filled_ = {};
}

FormHosts& Hosts() {
    static FormHosts hosts;
    return hosts;
}

}  // namespace veltrane::app
