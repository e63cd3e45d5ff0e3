/*
 * Builds the two pop-up menus from constant tables when the hidden form loads, and notes for each
 * captioned entry which menu it sits in and at what position. Later calls that read or change an
 * entry's state or caption go through that note. A choice travels from TrackAt, or from Choose
 * without a menu on screen, through Click to the entry's handler. The text lookup has to be stored
 * before the menus are built, since their captions come from it.
 */
#include "app/mainwindow/frm_pops.h"

#include "suite/window/form_icon.h"

#include <span>
#include <vector>

namespace veltrane::app {

namespace {

// One line of a menu: an entry with its caption key, a separator, or the
// submenu that the following lines up to its end fill.
struct MenuLine {
    enum Kind { Command, Separator, SubmenuStart, SubmenuEnd } kind;
    // Counts for Command and SubmenuStart lines; the {} of the other lines equals mnuGotoLocation
    // and must not be read as an entry.
    PopItem item;
    const wchar_t* key;
};

constexpr MenuLine kPop1Lines[] = {
    {MenuLine::Command, PopItem::mnuGotoLocation, L"TEXT_MENU_GOTOLOC"},
    {MenuLine::Separator, {}, nullptr},  // mnuSep1
    {MenuLine::SubmenuStart, PopItem::mnuTakeAnAction, L"TEXT_MENU_TAKEACT"},
    {MenuLine::Command, PopItem::mnuQuarantine, L"TEXT_MENU_QUA"},
    {MenuLine::Command, PopItem::mnuDelete, L"TEXT_MENU_DEL"},
    {MenuLine::SubmenuEnd, {}, nullptr},
    {MenuLine::Separator, {}, nullptr},  // mnuSep2
    {MenuLine::Command, PopItem::mnuFP, L"TEXT_MENU_FP"},
};

constexpr MenuLine kPop2Lines[] = {
    {MenuLine::Command, PopItem::mnuGotoLocation2, L"TEXT_MENU_GOTOLOC"},
    {MenuLine::Separator, {}, nullptr},  // mnuSep12
    {MenuLine::Command, PopItem::mnuTerminateProcess, L"TEXT_MENU_TP"},
    {MenuLine::Command, PopItem::mnuTerminateTree, L"TEXT_MENU_TPT"},
    {MenuLine::Separator, {}, nullptr},  // mnuSep11
    {MenuLine::Command, PopItem::mnuByImageName, L"TEXT_MENU_TPI"},
    {MenuLine::Command, PopItem::mnuTermByPath, L"TEXT_MENU_TPP"},
};

// Command ids of the entries: the entry's number plus one (0 is "none chosen").
UINT CommandOf(PopItem item) { return static_cast<UINT>(item) + 1; }

}  // namespace

bool FrmPops::LoadHidden(TextLookup text) {
    // Stored before Load, because OnLoad takes the captions from text_.
    text_ = std::move(text);
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW;
    return Load(L"FrmPops", 10, 10, options);
}

void FrmPops::OnLoad() {
    SetFormIcon(Window(), L"APPICON");
    // The last element of open is the menu being filled: SubmenuStart pushes a new one and
    // SubmenuEnd returns to its parent, so starts and ends in a table must balance. In kPop1Lines,
    // mnuTakeAnAction gets position 2, its mnuQuarantine position 0 of the submenu, and mnuFP
    // position 4 of the outer menu.
    auto build = [this](std::span<const MenuLine> lines) {
        win32::ScopedMenu top(CreatePopupMenu());
        std::vector<HMENU> open{top.get()};
        for (const MenuLine& line : lines) {
            HMENU menu = open.back();
            // Taken before the append, so the count is the zero-based position of the line about
            // to be added; separators count too.
            const UINT position = static_cast<UINT>(GetMenuItemCount(menu));
            const std::wstring caption = line.key && text_ ? text_(line.key) : std::wstring();
            switch (line.kind) {
            case MenuLine::Separator: AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); break;
            case MenuLine::SubmenuEnd: open.pop_back(); break;
            case MenuLine::Command:
                AppendMenuW(menu, MF_STRING, CommandOf(line.item), caption.c_str());
                entries_[static_cast<size_t>(line.item)] = {menu, position};
                break;
            case MenuLine::SubmenuStart: {
                // The submenu belongs to its entry from here on, and goes with the menu.
                HMENU sub = CreatePopupMenu();
                AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
                entries_[static_cast<size_t>(line.item)] = {menu, position};
                open.push_back(sub);
                break;
            }
            }
        }
        // entries_ holds plain handles into this menu tree, so they are good only as long as the
        // menu kept in pop1_ or pop2_.
        return top;
    };
    pop1_ = build(kPop1Lines);
    pop2_ = build(kPop2Lines);
}

// Overwrites captions set through SetItemCaption as well: a mnuTakeAnAction renamed for a handled
// detection gets its table caption back. Enabled states stay as they are.
void FrmPops::CaptionAgain() {
    if (!text_) return;
    for (std::span<const MenuLine> lines : {std::span<const MenuLine>(kPop1Lines), std::span<const MenuLine>(kPop2Lines)})
        for (const MenuLine& line : lines)
            if (line.key) SetItemCaption(line.item, text_(line.key));
}

HMENU FrmPops::MenuHandle(PopMenu menu) const { return menu == PopMenu::MnuPOP1 ? pop1_.get() : pop2_.get(); }

// An entry not built yet, or a failed query (-1), counts as disabled. For a submenu's entry the
// high byte of the state is its item count, which the two flags in the low byte do not touch.
bool FrmPops::ItemEnabled(PopItem item) const {
    const Entry& entry = At(item);
    if (!entry.menu) return false;
    const UINT state = GetMenuState(entry.menu, entry.position, MF_BYPOSITION);
    return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

void FrmPops::SetItemEnabled(PopItem item, bool enabled) {
    const Entry& entry = At(item);
    // Addressed by position because a submenu's entry has no id from CommandOf; its handle was
    // passed in that place.
    if (entry.menu) EnableMenuItem(entry.menu, entry.position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

std::wstring FrmPops::ItemCaption(PopItem item) const {
    const Entry& entry = At(item);
    if (!entry.menu) return {};
    // Zeroed, so a failed read gives an empty text; a caption is cut after 511 characters.
    wchar_t buffer[512] = {};
    GetMenuStringW(entry.menu, entry.position, buffer, static_cast<int>(std::size(buffer)), MF_BYPOSITION);
    return buffer;
}

void FrmPops::SetItemCaption(PopItem item, const std::wstring& caption) {
    const Entry& entry = At(item);
    if (!entry.menu) return;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    // With MIIM_STRING alone the call changes the text and leaves the entry's state and submenu
    // untouched.
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
    SetMenuItemInfoW(entry.menu, entry.position, TRUE, &info);
}

void FrmPops::SetItemHandler(PopItem item, std::function<void()> handler) {
    handlers_[static_cast<size_t>(item)] = std::move(handler);
}

void FrmPops::PopUp(PopMenu menu, HWND owner) {
    // A shower set from outside replaces both the mouse position and the tracking; it gets this
    // form, so it can call Choose or TrackAt itself.
    if (shower_) {
        shower_(*this, menu, owner);
        return;
    }
    POINT at{};
    GetCursorPos(&at);
    TrackAt(menu, at, owner);
}

void FrmPops::TrackAt(PopMenu menu, POINT screen, HWND owner) {
    HMENU handle = MenuHandle(menu);
    if (!handle || !Window()) return;
    // The menu belongs to the window it is popped on (which stays active);
    // the entry chosen comes back instead of a command posted to that
    // window, and its handler here runs after the menu is gone.
    if (!owner) owner = Window();
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        handle, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, owner,
        nullptr));
    // A menu closed without a choice gives 0, which Click drops.
    Click(command);
}

// Greying mnuTakeAnAction does not change the state of the entries inside it, so their parent is
// checked separately. An entry added to the submenu has to be added to this test too.
void FrmPops::Choose(PopItem item) {
    const bool inSubmenu = item == PopItem::mnuQuarantine || item == PopItem::mnuDelete;
    if (!ItemEnabled(item) || (inSubmenu && !ItemEnabled(PopItem::mnuTakeAnAction))) return;
    Click(CommandOf(item));
}

void FrmPops::Click(UINT command) {
    // Undoes CommandOf: command 1 is handler 0 (mnuGotoLocation), command 10 is handler 9
    // (mnuTermByPath).
    if (command == 0 || command > kPopItemCount) return;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = handlers_[command - 1];
    if (handler) handler();
}

}  // namespace veltrane::app
