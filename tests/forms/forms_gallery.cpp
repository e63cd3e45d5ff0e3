// A form of the form layer's own controls, for a screenshot: a picture box
// at the main window's header place with a band drawn into its surface and
// windowless labels over it, a list view host in report view with a
// selected row, and the read-only text box. Closes itself after a while (or
// at once with WM_CLOSE).
#include "libs/forms/font_object.h"
#include "libs/forms/form.h"
#include "libs/forms/list_view_host.h"
#include "libs/forms/picture_box.h"
#include "libs/forms/text_box.h"
#include "libs/win32/scoped_handles.h"

#include <commctrl.h>
#include <windows.h>

#include <string>

namespace {

// Unloading the form posts WM_QUIT, the message that ends the loop in wWinMain. Without it the
// process would keep waiting after its window had gone.
class GalleryForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneFormsGallery"; }
    void OnUnload() override { PostQuitMessage(0); }
};

// FillRect leaves out the right and bottom edges, so a band from 0 to 65 and one from 65 to 80
// meet without sharing a row of pixels.
void FillBand(HDC dc, const RECT& area, COLORREF colour) {
    veltrane::win32::ScopedGdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &area, static_cast<HBRUSH>(brush.get()));
}

// The texts are copied because pszText wants a writable buffer. The insert has to come first:
// LVM_SETITEMTEXTW fills column 1 of a row that already exists. Callers count rows up from 0, so
// each insert lands at the end.
void AddRow(HWND list, int row, const std::wstring& name, const std::wstring& detail) {
    std::wstring text = name;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    std::wstring second = detail;
    item.iSubItem = 1;
    item.pszText = second.data();
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    {
        // This inner block destroys the controls and the form, with the COM fonts they hold,
        // before CoUninitialize runs.
        GalleryForm form;
        if (!form.Load(L"Form layer controls", 806, 600)) return 1;
        form.SetBackColor(RGB(245, 245, 245));

        forms::PictureBox head;
        head.Create(form.Window(), L"PicHead", {0, 0, 1, 1});
        // The rectangle holds edges, not a size: 798 - 4 gives 794 pixels across and 272 - 83
        // gives 189 down.
        head.Move({4, 83, 798, 272});
        head.SetBackColor(RGB(255, 255, 255));
        FillBand(head.Dc(), {0, 0, 798, 65}, RGB(28, 92, 150));
        FillBand(head.Dc(), {0, 65, 798, 80}, RGB(35, 179, 28));
        forms::Label& title = head.Labels().Add(L"LabTitle");
        title.Move(forms::Placement{16, 18, 500, 30});
        title.SetForeColor(RGB(255, 255, 255));
        title.SetFont(forms::MakeFont(L"Segoe UI", 16, true));
        title.SetCaption(L"Windowless label over the drawn band");
        forms::Label& sub = head.Labels().Add(L"LabSubT");
        // A placement is left, top, width and height, so this label covers 100 to 124, below the
        // bands that end at 80.
        sub.Move(forms::Placement{8, 100, 700, 24});
        sub.SetForeColor(RGB(40, 40, 40));
        sub.SetCaption(L"A picture box keeps its own surface; labels are painted over it.");
        head.SetVisible(true);

        forms::ListViewHost list;
        list.Create(form.Window(), {4, 360, 500, 596}, LVS_SINGLESEL, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        std::wstring name = L"Process", path = L"Path";
        column.cx = 160;
        column.pszText = name.data();
        SendMessageW(list.Window(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        column.cx = 300;
        column.pszText = path.data();
        SendMessageW(list.Window(), LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
        AddRow(list.Window(), 0, L"explorer.exe", L"C:\\windows\\explorer.exe");
        AddRow(list.Window(), 1, L"notepad.exe", L"C:\\windows\\notepad.exe");
        AddRow(list.Window(), 2, L"services.exe", L"C:\\windows\\system32\\services.exe");
        // Only bits named in stateMask change, so selecting row 1 leaves its check box as it was.
        LVITEMW selected{};
        selected.stateMask = LVIS_SELECTED;
        selected.state = LVIS_SELECTED;
        SendMessageW(list.Window(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
        list.SetVisible(true);

        forms::TextBox text;
        text.Create(form.Window(), {510, 360, 802, 596});
        text.SetFont(forms::MakeFont(L"Segoe UI", 9));
        text.SetText(L"Read-only text box\nwith several lines\n\nthat scrolls when it is long.");
        text.SetVisible(true);

        form.Show();
        // Milliseconds, so 15 seconds. The callback may hold the form by reference because the
        // form outlives the loop below.
        form.SetTimer(1, 15000, [&form] { form.Unload(); });
        MSG message;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error; testing for more than 0 stops on
        // both.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    CoUninitialize();
    return 0;
}
