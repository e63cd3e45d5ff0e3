// The main program's window hosts: VfxMain for the main window and the
// eight hosts of the secondary windows (in creation order VfxActionPop,
// VfxIntro, VfxMsg, VfxAdvScan, VfxAbout, VfxLang, VfxPrioExec, VfxRTP),
// each pairing a new FrmBG backdrop with the single instance of its form.
//
// The content forms are plugged in by the parts of the program that build
// them (SetContentForm); a host without its form answers False when shown,
// and start-up then goes on to its shut-down.
#pragma once

#include "app/core/startup/form_host_table.h"
#include "libs/forms/form.h"
#include "libs/vfxform/hosted_form.h"
#include "libs/vfxform/vfx_form.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace veltrane::app {

class FormHosts {
public:
    using BackdropFactory = std::function<std::unique_ptr<forms::Form>()>;

    FormHosts();
    ~FormHosts();
    FormHosts(const FormHosts&) = delete;
    FormHosts& operator=(const FormHosts&) = delete;

    // The single instance of a host's content form (not owned).
    void SetContentForm(FormHost host, vfx::HostedForm* form);
    vfx::HostedForm* ContentForm(FormHost host) const;
    // Where new backdrops come from (FrmBG with the program icon by default).
    void SetBackdropFactory(BackdropFactory factory) { newBackdrop_ = std::move(factory); }

    // The host, created on first use.
    vfx::VFXForm& Host(FormHost host);
    bool Created(FormHost host) const;

    // ModMain.CreateFormHosts: fills the eight secondary hosts with a new
    // backdrop, their form, the caption and the window structures. True.
    bool CreateFormHosts(const std::wstring& caption, int32_t windowWidth, int32_t windowHeight);
    // ModMain.ReleaseFormHosts: for each secondary host in creation order,
    // lets go of its form and then of its backdrop; the hosts stay.
    void ReleaseFormHosts();

    // The main road: VfxMain shows the main window without an owner and
    // returns when it has closed; its form and backdrop are let go after.
    bool ShowMainWindow(const std::wstring& caption, int32_t windowWidth, int32_t windowHeight);
    // The command-line road: VfxRTP shows the context-menu scan window
    // without an owner and returns when it has closed.
    bool ShowContextMenuScan();

    // Shows a secondary window modally over `owner` through its host and
    // returns when it has closed (VFXForm::ShowForm's answer). A host that
    // start-up has not filled gets its backdrop, its form and the window
    // structure start-up gives it now, with the caption and window size of
    // the last CreateFormHosts (none yet: no caption, 900 x 600).
    bool ShowDialogHost(FormHost host, HWND owner);

    // Ends every host (before the program leaves its COM apartment).
    void DestroyHosts();

private:
    void Fill(const WindowStruct& row, const std::wstring& caption);

    std::array<std::unique_ptr<vfx::VFXForm>, 9> hosts_;
    std::array<vfx::HostedForm*, 9> forms_{};
    std::array<bool, 9> filled_{};
    BackdropFactory newBackdrop_;
    std::wstring caption_;
    int32_t windowWidth_ = 900, windowHeight_ = 600;
};

// The program's one set of hosts.
FormHosts& Hosts();

}  // namespace veltrane::app
