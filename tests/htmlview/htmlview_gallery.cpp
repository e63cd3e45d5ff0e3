// Shows one page in the viewer in a plain window of the help panel's visible
// size, for looking at the rendering: htmlview_gallery <page or folder>.
#include "outside/htmlview/html_view.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"
#include "libs/comkit/late_binding.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    HWND frame = CreateWindowExW(0, L"STATIC", L"Page viewer", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 20, 405, 760,
                                 nullptr, nullptr, nullptr, nullptr);
    IDispatch* raw = nullptr;
    HWND document = nullptr;
    if (!frame || FAILED(veltrane::htmlview::CreateHtmlView(frame, &raw, &document))) return 2;
    comkit::ComPtr<IDispatch> view = comkit::ComPtr<IDispatch>::Adopt(raw);
    comkit::Bstr address(arguments);
    if (FAILED(comkit::LateInvoke(view.Get(), L"Navigate2", DISPATCH_METHOD, {comkit::TextValue(address.Get())})))
        return 3;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    view.Reset();
    CoUninitialize();
    return 0;
}
