/*
 * Edits one of two stored folder lists. LocListMode picks which one at loading, at painting the
 * title and again at saving, so it must keep its value while the dialog is open. Loading copies
 * the stored entries into a list box, and adding and removing change that list box alone. The
 * registry text and the settings in memory change only in SaveList, which the close button and the
 * caption box both reach.
 */
#include "app/dialogs/frm_prio_exec.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/app_common_object.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/dialogs/frm_msg.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"
#include "libs/forms/font_object.h"
#include "suite/text/list_text.h"

#include "CommonFuncs.h"

#include <cwctype>
#include <new>

namespace veltrane::app::dialogs {
namespace {

constexpr int kListLeft = 10;
constexpr int kListTop = 40;
constexpr int kListWidthLess = 20;
constexpr int kListHeightLess = 123;

// The questions' accent: a pale yellow.
constexpr uint32_t kAskColour = RGB(255, 255, 128);
// Answers shorter than this (a cancelled browser, "C:") add nothing.
constexpr size_t kShortestFolder = 3;

// The title, left of the caption box and right of the header picture.
constexpr LONG kTitleXOffset = 124;
constexpr LONG kTitleTop = 10;

DialogFrameLook PrioExecFrame() {
    DialogFrameLook frame;
    frame.topBandDoubleClick = true;
    return frame;
}

// Used for comparing only: the text comes in by value, so the listed folder keeps its letter case.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Turns the form's input off for a while and on again on every way out.
class FormDisabled {
public:
    explicit FormDisabled(HWND form) : form_(form) { EnableWindow(form_, FALSE); }
    ~FormDisabled() { EnableWindow(form_, TRUE); }
    FormDisabled(const FormDisabled&) = delete;
    FormDisabled& operator=(const FormDisabled&) = delete;

private:
    HWND form_;
};


}  // namespace

PrioExecServices ProgramPrioExecServices() {
    PrioExecServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.textPart = [](const std::wstring& key, int32_t piece) { return Lang().GetTextPart(key, piece); };
    services.folderBrowse = BrowseForFolder;
    services.showMessageBox = [](HWND owner) { return ShowMessageBox(owner); };
    services.settings = []() -> Settings& { return Config().settings(); };
    services.writeText = [](const wchar_t* name, const std::wstring& text) { return WriteSettingText(name, text); };
    return services;
}

FrmPrioExec::FrmPrioExec(PrioExecServices services) : DialogForm(PrioExecFrame()), services_(std::move(services)) {}

void FrmPrioExec::DialogLoad() {
    handlerResult_ = S_OK;
    AddCaptionedButton(1, services_.text(L"BUTTON_ADD_NEW"), [this] { AddFolder(); });
    AddCaptionedButton(2, services_.text(L"BUTTON_REMOVE_SELECTED"), [this] { RemoveSelected(); });
    AddCaptionedButton(3, services_.text(L"BUTTON_CLOSE"), [this] { SaveAndClose(); });

    if (!list1_.Create(Window(), {kListLeft, kListTop, kListLeft + 1, kListTop + 1}))
        KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));
    list1_.SetFont(forms::MakeFont(L"Segoe UI Semibold", 8.25, false));
    list1_.Clear();
    const SplitListResult& stored =
        LocListMode() ? services_.settings().PrioLocList : services_.settings().ExclLocList;
    // Bounded by both the count and the items held, so a count of 3 with 2 items adds 2.
    for (int32_t i = 0; i < stored.count && static_cast<size_t>(i) < stored.items.size(); ++i)
        if (!list1_.AddItem(stored.items[static_cast<size_t>(i)])) KeepFrameResult(E_OUTOFMEMORY);
    list1_.SetVisible(true);
}

void FrmPrioExec::DialogResize() {
    // In a 600 by 400 client area the list is 580 by 277 pixels: 10 remain at the right, and 400 -
    // 40 - 277 = 83 below it for the buttons.
    list1_.Move({kListLeft, kListTop, static_cast<double>(ScaleWidth() - kListWidthLess),
                 static_cast<double>(ScaleHeight() - kListHeightLess)});
    PlaceButtonRow({1, 2, 3});
}

void FrmPrioExec::DialogUnload() { list1_.Destroy(); }

void FrmPrioExec::PaintDialog(controls::CanvasPaint&, LONG) {
    const std::wstring title = services_.text(LocListMode() ? L"TEXT_PRIORITIZED_LOCS" : L"TEXT_EXCLUDED_LOCS");
    PaintFormText(title, L"Segoe UI", 11, 0, kTitleXOffset, kTitleTop, 0, 0);
}

// The message box reads shared parameters, so they are set right before it is shown. An empty
// button2 is passed on as an empty caption, without a text lookup, and FrmMsg leaves a button
// without a caption hidden.
int32_t FrmPrioExec::Ask(const std::wstring& key, const std::wstring& button1, const std::wstring& button2) {
    SetMsgBoxParams(services_.textPart(key, 0), services_.textPart(key, 1), kAskColour, services_.text(button1),
                    button2.empty() ? std::wstring() : services_.text(button2), std::wstring());
    return services_.showMessageBox(Window());
}

void FrmPrioExec::AddFolder() {
    // A failing step ends the handler; the form is on again either way.
    try {
        handlerResult_ = AddFolderSteps();
    } catch (const std::bad_alloc&) {
        handlerResult_ = E_OUTOFMEMORY;
    }
}

// Each pass browses for one folder and ends the handler unless that folder is already listed and
// the user answers with button 1. With "C:\Games" listed, choosing "c:\games" raises the question;
// button 1 opens the browser again, and another answer returns S_OK with the list unchanged.
HRESULT FrmPrioExec::AddFolderSteps() {
    for (;;) {
        std::wstring folder;
        if (const HRESULT browsed = services_.folderBrowse(Window(), services_.text(L"TEXT_SELECT_A_DIR"), folder);
            FAILED(browsed))
            return browsed;
        folder = TrimBlanks(folder);
        // Three characters still pass, so a drive root such as "D:\" can be added.
        if (folder.size() < kShortestFolder) return S_OK;
        if (list1_.ListCount() == 0) return list1_.AddItem(folder) ? S_OK : E_OUTOFMEMORY;

        int32_t answer = 0;
        {
            // Lasts to the end of this block: the form takes no input during the search and the
            // question, and is enabled again before the loop returns to the browser.
            FormDisabled off(Window());
            const std::wstring wanted = Lower(folder);
            bool listed = false;
            for (int i = 0; i < list1_.ListCount() && !listed; ++i) listed = Lower(list1_.List(i)) == wanted;
            if (!listed) return list1_.AddItem(folder) ? S_OK : E_OUTOFMEMORY;
            answer = Ask(L"TDESC_DIR_EXISTS", L"BUTTON_YES_EP", L"BUTTON_NO_EP");
        }
        if (answer != 1) return S_OK;
    }
}

// Both early exits show a one-button message, ignore its answer and leave handlerResult_ as it
// was.
void FrmPrioExec::RemoveSelected() {
    if (list1_.ListCount() == 0) {
        Ask(L"TDESC_LIST_IS_EMPTY", L"BUTTON_OK", L"");
        return;
    }
    const int selected = list1_.SelectedIndex();
    if (selected < 0) {
        Ask(L"TDESC_SELECT_ITEM_TO_REMOVE", L"BUTTON_OK", L"");
        return;
    }
    handlerResult_ = list1_.RemoveItem(selected) ? S_OK : E_FAIL;
}

void FrmPrioExec::SaveList() {
    std::wstring stored = L" ";
    // Each entry is closed by a bar, the last one too: "C:\A" and "D:\B" are stored as "
    // C:\A|D:\B|", and an empty list as a single blank.
    for (int i = 0; i < list1_.ListCount(); ++i) stored += list1_.List(i) + L"|";
    const bool prioritized = LocListMode();
    // The registry's result does not stop the save: memory follows the list.
    lastWriteSucceeded_ = services_.writeText(prioritized ? L"ScanPrioLoc" : L"ScanExclLoc", stored);
    // Memory is rebuilt from the very text written, the way the settings
    // loader reads it, so the two cannot differ.
    Settings& settings = services_.settings();
    (prioritized ? settings.CfgScanPrioLoc : settings.CfgScanExclLoc) = stored;
    (prioritized ? settings.PrioLocList : settings.ExclLocList) = SplitList(stored);
}

void FrmPrioExec::SaveAndClose() {
    // A click that comes while the dialog is already closing is dropped, so it does not save the
    // list again.
    if (Closing()) return;
    SaveList();
    CloseDialog();
}

// Saves without calling CloseDialog, unlike SaveAndClose.
void FrmPrioExec::CaptionBoxClose() { SaveList(); }

}  // namespace veltrane::app::dialogs
