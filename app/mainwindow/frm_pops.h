// FrmPops: the form that is never shown. It holds the main window list's two
// pop-up menus, MnuPOP1 for a detection and mnuPOP2 for a process, and hands
// each entry's click to its handler (none until the commands are written:
// a click then does nothing).
#pragma once

#include "libs/forms/form.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>

namespace veltrane::app {

enum class PopMenu { MnuPOP1, mnuPOP2 };

// The entries that have a caption (the separators have none).
enum class PopItem {
    mnuGotoLocation,
    mnuTakeAnAction,  // the submenu holding mnuQuarantine and mnuDelete
    mnuQuarantine,
    mnuDelete,
    mnuFP,
    mnuGotoLocation2,
    mnuTerminateProcess,
    mnuTerminateTree,
    mnuByImageName,
    mnuTermByPath,
};
inline constexpr size_t kPopItemCount = 10;

class FrmPops final : public forms::Form {
public:
    using TextLookup = std::function<std::wstring(const std::wstring& key)>;
    // Shows a menu and waits until it is closed (the program's one pops it at
    // the mouse; a test may look at the entries instead).
    using MenuShower = std::function<void(FrmPops&, PopMenu, HWND owner)>;

    // Loads the hidden form: the menus with their captions in the language.
    [[nodiscard]] bool LoadHidden(TextLookup text);
    // Every entry's caption from its key again, in the language active now
    // (the menus live as long as the main window, across language changes).
    void CaptionAgain();

    bool ItemEnabled(PopItem item) const;
    void SetItemEnabled(PopItem item, bool enabled);
    std::wstring ItemCaption(PopItem item) const;
    void SetItemCaption(PopItem item, const std::wstring& caption);

    // PopupMenu on the owner's window: pops the menu at the mouse; a chosen
    // entry's handler runs after the menu has closed.
    void PopUp(PopMenu menu, HWND owner);
    // The entry's command (mnuGotoLocation_Click and friends).
    void SetItemHandler(PopItem item, std::function<void()> handler);
    void SetMenuShower(MenuShower shower) { shower_ = std::move(shower); }
    // The entry chosen as from its menu: its handler runs when it is enabled
    // (and the submenu that holds it is too).
    void Choose(PopItem item);

    HMENU MenuHandle(PopMenu menu) const;
    // Pops the menu at a point of the screen over the owner's window and
    // runs the chosen entry.
    void TrackAt(PopMenu menu, POINT screen, HWND owner);

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmPops"; }
    void OnLoad() override;

private:
    struct Entry {
        HMENU menu = nullptr;  // the menu the entry is in
        UINT position = 0;
    };
    const Entry& At(PopItem item) const { return entries_[static_cast<size_t>(item)]; }
    void Click(UINT command);

    TextLookup text_;
    win32::ScopedMenu pop1_, pop2_;
    std::array<Entry, kPopItemCount> entries_{};
    std::array<std::function<void()>, kPopItemCount> handlers_{};
    MenuShower shower_;
};

}  // namespace veltrane::app
