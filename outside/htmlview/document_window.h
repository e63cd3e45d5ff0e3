// The viewer's document window: shows the current page, scrolls it by wheel,
// scroll bar and keys, follows a left click on a link to a page of the same
// folder, and offers Back and Reload on its context menu and on Backspace
// and F5. Navigations run from its message queue, after the call that asked
// for them has returned, and report to the listener in the browser's order.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/htmlview/core/page_layout.h"
#include "outside/htmlview/page_loader.h"
#include "outside/htmlview/page_painter.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::htmlview {

class NavigationListener {
public:
    // A queued navigation is due: the listener keeps itself alive and calls
    // RunPendingNavigation (events may release the last reference).
    virtual void NavigationDue() = 0;
    // True cancels: the page shown before stays.
    virtual bool NavigateError(const std::wstring& location, HRESULT status) = 0;
    virtual void NavigateComplete(const std::wstring& location) = 0;
    virtual void DocumentComplete(const std::wstring& location) = 0;

protected:
    ~NavigationListener() = default;
};

// Context menu commands.
enum MenuCommand : UINT { kCommandBack = 1, kCommandReload = 2 };

class DocumentWindow {
public:
    // Null with the reason in `error` when the window cannot be made.
    static std::unique_ptr<DocumentWindow> Create(HWND parent, NavigationListener& listener, HRESULT& error);
    // Only Create makes a window for it.
    explicit DocumentWindow(NavigationListener& listener) : listener_(listener) {}
    ~DocumentWindow();
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    HWND Handle() const { return window_.get(); }

    enum class History { Add, Keep };
    // Queues a navigation; a later one before it runs replaces it.
    void Navigate(std::wstring location, History history);
    void RunPendingNavigation();
    bool Back();
    void Reload();

    const std::wstring& Location() const { return current_ ? current_->location : empty_; }
    int ScrollPosition() const { return scrollY_; }

private:
    struct Request {
        std::wstring location;
        History history;
        bool keepScroll;
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void Show(LoadedPage page, bool keepScroll);
    void TakeFocusFromHost();
    void LayOut();
    int ClientWidth() const;
    int ClientHeight() const;
    int LargestScroll() const;
    void UpdateScrollBar();
    void ScrollTo(int y);
    void OnScrollBar(WORD request);
    void OnPaint();
    void PaintInto(HDC dc, const RECT& client);
    int LinkUnder(LPARAM point) const;
    void FollowLink(int link);
    void ShowContextMenu(LPARAM point);

    NavigationListener& listener_;
    HWND hwnd_ = nullptr;  // known from WM_NCCREATE on, before window_ takes it
    win32::ScopedWindow window_;
    PagePainter painter_;
    std::optional<LoadedPage> current_;
    std::unique_ptr<PagePictures> pictures_;
    PageLayout layout_;
    int scrollY_ = 0;
    int pressedLink_ = kNoLink;
    std::optional<Request> pending_;
    std::vector<std::wstring> history_;
    std::wstring empty_;
};

}  // namespace veltrane::htmlview
