// Shows the main window's list as its screens will: the process monitor,
// the detections of a scan (one marked, one handled, one in an archive) and
// the report logs with one report shown, in English; "menu1" and "menu2"
// right-click a row and leave its pop-up menu open ("menu1done" on the entry
// already acted on). The screens that paint these pages come later: this
// program places the list itself.
//   list_gallery.exe processes|detections|reports|menu1|menu1done|menu2
#include "app/core/threats/threat_actions.h"
#include "app/mainwindow/list_rules.h"
#include "outside/dbaccess/sql_text.h"
#include "outside/langstore/lang_store.h"
#include "outside/langstore/store_password.h"
#include "tests/common/com_test_support.h"
#include "tests/mainlist/list_test_bed.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <string>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::testing;

namespace {

langstore::LangStore english;

std::wstring EnglishText(const std::wstring& key) {
    const std::wstring text = english.GetText(key);
    return text.empty() ? ListTestBed::Text(key) : text;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Nothing composites Wine's pop-up menu into a capture of the screen here
// (it shows black), so the open menu prints itself: its picture and place
// go to the file named by VELTRANE_MENU_CAPTURE (a 32-bit BMP and a ".pos"
// text beside it), which the screenshot script lays over the window.
void CaptureMenu() {
    wchar_t target[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VELTRANE_MENU_CAPTURE", target, MAX_PATH)) return;
    HWND menu = nullptr;
    for (int tries = 0; tries < 100 && !(menu && IsWindowVisible(menu)); ++tries) {
        Sleep(50);
        menu = FindWindowW(L"#32768", nullptr);
    }
    if (!menu) return;
    Sleep(300);
    RECT place{};
    GetWindowRect(menu, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    win32::ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    win32::ScopedGdiObject bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return;
    {
        win32::ScopedSelection selected(dc.get(), bitmap.get());
        SendMessageW(menu, WM_PRINT, reinterpret_cast<WPARAM>(dc.get()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
    }
    const DWORD imageBytes = static_cast<DWORD>(width * height * 4);
    constexpr DWORD kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPFILEHEADER file{0x4D42, kHeaders + imageBytes, 0, 0, kHeaders};
    std::ofstream out(std::filesystem::path(target), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
    out.write(static_cast<const char*>(bits), imageBytes);
    out.close();
    std::ofstream(std::filesystem::path(std::wstring(target) + L".pos")) << place.left << ' ' << place.top << '\n';
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    const std::wstring what = arguments && *arguments ? arguments : L"detections";
    ComApartment apartment;
    RegisteredLibrary common(StagedLibrary(L"Libraries\\Common.dll"));
    if (FAILED(common.registration())) return 1;
    english.SetLocalesFolder((StagedProgramFolder() / L"Locales").wstring());
    english.SetPassword(langstore::kLanguageStorePassword);
    english.LoadLanguages();
    english.ActivateLanguage(1);

    ProgramFolder program{L"trtexp.sys"};
    TempFolder files;
    db::DbAccess db;
    if (!db.OpenDatabase2((program / L"trtexp.sys").wstring(), L"", L"KWDvirlx4")) return 2;
    classification::MalwareTypeTable types;
    types.LoadMalwareTypeTable([](std::wstring_view key) { return EnglishText(std::wstring(key)); });
    ThreatActions actions(db, program.path().wstring(), &EnglishText, types);

    ListTestBed bed;
    bed.text = &EnglishText;
    if (!bed.Build(&actions, program.path().wstring(), {8, 8, 790, 330})) return 3;
    bed.SetCaption(L"Veltrane list");
    const bool detections = what == L"detections" || what == L"menu1" || what == L"menu1done";
    const bool processes = what == L"processes" || what == L"menu2";
    if (detections) {
        ClearDetectionRows(program.path(), L"AVSCAN");
        const std::wstring a = files.WriteFile(L"invoice.pdf.exe", "x").wstring();
        const std::wstring b = files.WriteFile(L"setup_crack.exe", "x").wstring();
        const std::wstring c = files.WriteFile(L"toolbar.dll", "x").wstring();
        const std::wstring archive = files.WriteFile(L"photos.zip", "x").wstring();
        const auto add = [&](const std::wstring& name, const std::wstring& path, const wchar_t* action,
                             const wchar_t* archiveFlag = L"0") {
            db.AddRecord(L"AVSCAN", L"MALNAME,MALARCH,MALPATH,AVACTION",
                         db::SqlValueList({name, archiveFlag, path, action}));
        };
        add(L"Trojan.Win32.Agent", a, L"0");
        add(L"HackTool.Win32.Keygen", b, L"0");
        add(L"Adware.Win32.Toolbar", c, L"2");
        add(L"Worm.Script.Autorun", archive + L"^^^photos/autorun.vbs", L"0", L"1");
        bed.page = {screen::kActionQueue, 0, 19};
        (void)bed.list().LoadListIcons(kListDetections);
        bed.list().SetListColumns(kListDetections);
        actions.FillThreatList(bed.model(), ThreatSource::ScanResults);
        bed.Click(2);  // marked
    } else if (processes) {
        bed.page = {screen::kProcesses, 0, 10};
        (void)bed.list().LoadListIcons(kListProcesses);
        bed.list().SetListColumns(kListProcesses);
        bed.list().RefreshProcList();
        // This program's own row is left out: its path is the build folder's.
        for (int32_t row = 1; row <= bed.model().Count(); ++row)
            if (bed.model().SubItem(row, 1) == std::to_wstring(GetCurrentProcessId())) bed.model().Remove(row);
    } else {
        const auto folder = program.path();
        WriteFile(folder / L"Reports\\LastScan.log", "Veltrane scan report\r\n\r\nScan type: Quick scan\r\nObjects scanned: 1342\r\nThreats found: 2\r\n");
        WriteFile(folder / L"Reports\\20261210-091502.log", "Veltrane scan report\r\n\r\nScan type: Full scan\r\nObjects scanned: 88213\r\nThreats found: 0\r\n");
        WriteFile(folder / L"Reports\\20261211-174530.log", "Veltrane scan report\r\n\r\nScan type: Quick scan\r\nObjects scanned: 1342\r\nThreats found: 2\r\n");
        WriteFile(folder / L"Reports\\RTP\\20261212-080011.log", "Real-time protection\r\n\r\nBlocked: C:\\Users\\Public\\Downloads\\invoice.pdf.exe\r\n");
        WriteFile(folder / L"Reports\\EXP\\20261209-120000.log", "Explorer scan\r\n\r\nC:\\Users\\Public\\Downloads: no threats\r\n");
        bed.page = {screen::kReports, 0, 10};
        (void)bed.list().LoadListIcons(kListReports);
        bed.list().SetListColumns(kListReports);
        bed.list().ReloadReportList();
        bed.model().AddItem(EnglishText(L"TEXT_LV_LAST_SCAN"), 0);
        SetWindowPos(bed.host().Window(), nullptr, 0, 0, 300, 322, SWP_NOMOVE | SWP_NOZORDER);
        bed.list().SetColumnWidths(kListReports);
        MoveWindow(bed.reportBox().Window(), 316, 8, 474, 322, TRUE);
        ShowWindow(bed.reportBox().Window(), SW_SHOWNA);
        bed.Click(3);  // the newest report of the main window (the last scan's entry sorts first)
    }
    SetWindowPos(bed.Window(), nullptr, 0, 0, 798, 338, SWP_NOMOVE | SWP_NOZORDER);
    bed.Show();
    if (what == L"menu1" || what == L"menu1done" || what == L"menu2") {
        // menu1done: on the entry already acted on (the first row).
        const int32_t menuRow = what == L"menu1done" ? 1 : 2;
        // The right click sets the menu's entries; the menu then opens at the
        // clicked row from the message loop, once the window is on screen.
        std::optional<PopMenu> popped;
        bed.pops().SetMenuShower([&](FrmPops&, PopMenu menu, HWND) { popped = menu; });
        constexpr UINT_PTR kOpenMenu = 0x4D45;
        SetTimer(bed.Window(), kOpenMenu, 300, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (message.message == WM_TIMER && message.wParam == kOpenMenu && message.hwnd == bed.Window()) {
                KillTimer(bed.Window(), kOpenMenu);
                bed.Click(menuRow, 2);
                if (popped) {
                    RECT row{LVIR_LABEL, 0, 0, 0};
                    SendMessageW(bed.host().Window(), LVM_GETITEMRECT, menuRow - 1, reinterpret_cast<LPARAM>(&row));
                    POINT at{row.left + 60, row.bottom};
                    ClientToScreen(bed.host().Window(), &at);
                    std::thread capture(CaptureMenu);
                    capture.detach();
                    bed.pops().TrackAt(*popped, at, bed.Window());
                }
                continue;
            }
            DispatchMessageW(&message);
        }
        return 0;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
