// FrmLang, the language chooser (dialog 3): the languages of the language
// store in a list, the active one preselected. Applying (the button or a
// double-click on the list) activates the chosen language through the
// language module, which confirms and stores the setting; the dialog then
// closes. The back button and the caption box close it without change.
#pragma once

#include "app/dialogs/dialog_form.h"
#include "libs/forms/list_box.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app::dialogs {

// What the chooser works with; the program binds it to its language module
// and settings (ProgramLangServices), a test to its own.
struct LangServices {
    std::function<std::wstring(const std::wstring& key)> text;
    // Clears the list and adds the language names 1 to count in order; false
    // when the list refused a name.
    std::function<bool(forms::ListBox& list)> fillLanguages;
    // CfgLanguage, the active language's 1-based number.
    std::function<int32_t()> activeLanguage;
    // ModLang.ChangeLanguage: true when language n is active now.
    std::function<bool(int32_t n, HWND owner)> changeLanguage;
};

LangServices ProgramLangServices();

class FrmLang final : public DialogForm {
public:
    explicit FrmLang(LangServices services = ProgramLangServices());

    forms::ListBox& List1() { return list1_; }
    // The 0-based index of the chosen entry.
    int Selection() const { return selection_; }
    forms::HostedControl* Button(int index) const { return Control(L"CmdMain", index); }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmLang"; }
    void DialogLoad() override;
    void DialogResize() override;
    void DialogUnload() override;

private:
    // The apply button and the list's double-click.
    void Apply(bool fromDoubleClick);

    LangServices services_;
    forms::ListBox list1_;
    int selection_ = 0;
};

}  // namespace veltrane::app::dialogs
