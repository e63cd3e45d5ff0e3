// FrmPrioExec, the location list editor (dialog 1): the prioritized or the
// excluded scan locations (LocListMode) in a list. The user adds folders
// through the folder browser (never one twice, whatever its letter case) and
// removes the selected one; every close saves the list into the registry
// and into the in-memory settings, and leaves the other list alone.
#pragma once

#include "app/dialogs/dialog_form.h"
#include "libs/forms/list_box.h"
#include "suite/config/settings.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app::dialogs {

// What the editor works with; the program binds it to its language module,
// Common.FolderBrowse, the message box and its settings
// (ProgramPrioExecServices), a test to its own.
struct PrioExecServices {
    std::function<std::wstring(const std::wstring& key)> text;
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;
    // The folder browser: folders only, no new-folder button. An empty
    // answer is a cancel.
    std::function<HRESULT(HWND owner, const std::wstring& caption, std::wstring& folder)> folderBrowse;
    // Shows the message box whose parameters were just set, over `owner`;
    // the answer (button 1 to 3, 4 closed, 0 not shown).
    std::function<int32_t(HWND owner)> showMessageBox;
    std::function<Settings&()> settings;
    // Writes a text value of the settings key.
    std::function<bool(const wchar_t* name, const std::wstring& text)> writeText;
};

PrioExecServices ProgramPrioExecServices();

class FrmPrioExec final : public DialogForm {
public:
    explicit FrmPrioExec(PrioExecServices services = ProgramPrioExecServices());

    forms::ListBox& List1() { return list1_; }
    forms::HostedControl* Button(int index) const { return Control(L"CmdMain", index); }
    // The last failure the add or remove handler ended on (S_OK when none),
    // and whether the last save's registry write went through.
    HRESULT HandlerResult() const { return handlerResult_; }
    bool LastWriteSucceeded() const { return lastWriteSucceeded_; }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmPrioExec"; }
    void DialogLoad() override;
    void DialogResize() override;
    void DialogUnload() override;
    void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override;
    void CaptionBoxClose() override;

private:
    void AddFolder();
    [[nodiscard]] HRESULT AddFolderSteps();
    void RemoveSelected();
    // One button, the accent colour of the editor's questions.
    int32_t Ask(const std::wstring& key, const std::wstring& button1, const std::wstring& button2);
    void SaveList();
    void SaveAndClose();

    PrioExecServices services_;
    forms::ListBox list1_;
    HRESULT handlerResult_ = S_OK;
    bool lastWriteSucceeded_ = false;
};

}  // namespace veltrane::app::dialogs
