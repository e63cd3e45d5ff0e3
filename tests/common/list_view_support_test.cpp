// cImageList and cListView as a program uses them: created by ProgID,
// called late-bound, a real list view of the common controls underneath.
#include "tests/common/common_library_fixture.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/event_argument.h"

#include "CommonFuncs.h"

#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace veltrane::testing;

namespace {

// The property gives the handle as a Long. The cast through LONG_PTR widens it to pointer size
// with its sign.
HIMAGELIST ListOf(LateBound& list) {
    return reinterpret_cast<HIMAGELIST>(static_cast<LONG_PTR>(LongOf(list.Get(L"Handle"))));
}

// SysImageIndex is a property with an argument.
LONG SysImageIndex(LateBound& list, const wchar_t* path) {
    comkit::Bstr text(path);
    comkit::Variant result;
    EXPECT_HRESULT_SUCCEEDED(
        comkit::LateInvoke(list.get(), L"SysImageIndex", DISPATCH_PROPERTYGET, {BstrArgument(text.Get())}, &result.get()));
    return LongOf(result);
}

// The way back from ListOf: a handle is narrowed to the Long that the late-bound members take.
LONG IconHandle(HICON icon) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(icon)); }

class ImageListTest : public CommonLibraryTest {
protected:
    // InitImageList with the size passed by reference; returns what the
    // caller's variable holds afterwards.
    LONG Init(LateBound& list, IC_SIZE_STRUCT type, LONG size, bool system = false) {
        // The reference points to this function's own copy of size, so what the class writes shows
        // only in the return value.
        list.Call(L"InitImageList", {LongArgument(type), comkit::LongRef(&size), BoolArgument(system)});
        EXPECT_HRESULT_SUCCEEDED(list.lastResult());
        return size;
    }
};

TEST_F(ImageListTest, SizeIsClampedAndWrittenBackToTheCaller) {
    struct Case { LONG asked; LONG expected; };
    // Sizes are held within 16 to 256: 8 becomes 16 and 300 becomes 256. SMALL_ICON_SET does not
    // limit the size, as 48 and 256 pass unchanged.
    for (const Case c : {Case{8, 16}, Case{16, 16}, Case{48, 48}, Case{256, 256}, Case{300, 256}}) {
        LateBound list(L"CommonFuncs.cImageList");
        ASSERT_TRUE(list.created());
        EXPECT_EQ(Init(list, SMALL_ICON_SET, c.asked), c.expected) << c.asked;
        EXPECT_EQ(LongOf(list.Get(L"IconSize")), c.expected);
        EXPECT_EQ(LongOf(list.Get(L"IconType")), SMALL_ICON_SET);
        int cx = 0, cy = 0;
        // Asks the image list itself, so a clamped IconSize over a list made in another size would
        // be noticed.
        ASSERT_TRUE(ImageList_GetIconSize(ListOf(list), &cx, &cy));
        EXPECT_EQ(cx, c.expected);
        EXPECT_EQ(cy, c.expected);
    }
    // With the size argument left out, the large set falls back to 32.
    LateBound absent(L"CommonFuncs.cImageList");
    absent.Call(L"InitImageList", {LongArgument(LARGE_ICON_SET)});
    ASSERT_HRESULT_SUCCEEDED(absent.lastResult());
    EXPECT_EQ(LongOf(absent.Get(L"IconSize")), 32);
}

TEST_F(ImageListTest, OwnListTakesIconsAndCountsThem) {
    LateBound list(L"CommonFuncs.cImageList");
    Init(list, SMALL_ICON_SET, 16);
    EXPECT_FALSE(BoolOf(list.Get(L"IsSystemImageList")));
    // Only a system list knows shell icon indexes; a list of its own answers -1 even for a path.
    EXPECT_EQ(SysImageIndex(list, L"C:\\windows\\notepad.exe"), -1);
    // A stock icon loaded this way is shared by the system and needs no DestroyIcon.
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    list.Call(L"AddIcon", {LongArgument(IconHandle(icon))});
    list.Call(L"AddIcon", {LongArgument(IconHandle(icon))});
    list.Call(L"ReplaceIcon", {LongArgument(IconHandle(icon))});  // -1 appends
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 3);
    // Index 0 names an existing image, which is replaced in place, so the count stays at 3.
    list.Call(L"ReplaceIcon", {LongArgument(IconHandle(icon)), LongArgument(0)});
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 3);
    // A negative count is ignored without an error. A smaller one, as below, cuts the list down to
    // it.
    EXPECT_HRESULT_SUCCEEDED(list.Put(L"ImageCount", LongArgument(-1)));
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 3);
    EXPECT_HRESULT_SUCCEEDED(list.Put(L"ImageCount", LongArgument(1)));
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 1);
    // Closing empties the list but keeps its handle, while unloading gives the handle up as well.
    // After that, AddIcon has nothing to add to and the count stays 0.
    list.Call(L"CloseImageList");
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 0);
    EXPECT_NE(ListOf(list), nullptr);
    list.Call(L"UnloadImageList");
    EXPECT_EQ(LongOf(list.Get(L"Handle")), 0);
    list.Call(L"AddIcon", {LongArgument(IconHandle(icon))});
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 0);
}

TEST_F(ImageListTest, SystemListIsBorrowedAndNeverEmptiedOrDestroyed) {
    SHFILEINFOW info{};
    // With SHGFI_SYSICONINDEX the return value is the handle of the shell's small image list. The
    // process shares that list, so no one here may destroy or change it.
    auto shared = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (!shared) GTEST_FAIL() << "the shell gives no system image list here";
    const int before = ImageList_GetImageCount(shared);
    // The list has to hold something, or emptying it by mistake would not show in the comparison
    // at the end.
    ASSERT_GT(before, 0);
    // Processes then detections: the small list is loaded, unloaded and
    // loaded again, and closed, as the list's modes change.
    for (int mode = 0; mode < 2; ++mode) {
        LateBound list(L"CommonFuncs.cImageList");
        Init(list, SMALL_ICON_SET, 16, true);
        EXPECT_TRUE(BoolOf(list.Get(L"IsSystemImageList")));
        EXPECT_EQ(ListOf(list), shared);
        // ImageCount reports 0 for a borrowed list, although the list itself holds images.
        EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 0);
        // Must not reach the shared list; the count after the loop shows whether it did.
        list.Call(L"AddIcon", {LongArgument(IconHandle(LoadIconW(nullptr, IDI_APPLICATION)))});
        SHFILEINFOW file{};
        ASSERT_TRUE(SHGetFileInfoW(L"C:\\windows\\notepad.exe", 0, &file, sizeof(file), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        // The index has to match what the shell gives for the same path and flags, because it
        // points into the shell's own list.
        EXPECT_EQ(SysImageIndex(list, L"C:\\windows\\notepad.exe"), file.iIcon);
        list.Call(L"CloseImageList");
        list.Call(L"UnloadImageList");
        EXPECT_EQ(LongOf(list.Get(L"Handle")), 0);
        // Unloading also forgets that the list was borrowed, so the object can be initialised
        // again in either way.
        EXPECT_FALSE(BoolOf(list.Get(L"IsSystemImageList")));
        Init(list, SMALL_ICON_SET, 16, true);
    }  // released while holding it
    EXPECT_EQ(ImageList_GetImageCount(shared), before);
}

TEST_F(ImageListTest, ListIconsAreResourcesOfTheLibrary) {
    // The list's six icons, loaded by name at the size asked for; a name the
    // library does not have adds nothing, and the system list takes none.
    struct Case {
        std::vector<const wchar_t*> names;
        LONG size;
        LONG images;
    } cases[] = {
        {{L"MALICON", L"AOKICON", L"SELICON"}, 24, 3},
        {{L"AVSICON", L"RTPICON", L"EXPICON"}, 24, 3},
        {{L"MALICON", L"NOSUCHICON", L"EXPICON"}, 16, 2},
    };
    for (const Case& c : cases) {
        LateBound list(L"CommonFuncs.cImageList");
        Init(list, SMALL_ICON_SET, c.size);
        for (const wchar_t* name : c.names) {
            comkit::Bstr id(name);
            list.Call(L"AddIconFromResourceEx", {BstrArgument(id.Get()), LongArgument(c.size), LongArgument(c.size)});
            // A resource name that is not found still returns success, so only the image count
            // reveals it: three names with one unknown give 2.
            EXPECT_HRESULT_SUCCEEDED(list.lastResult());
        }
        EXPECT_EQ(LongOf(list.Get(L"ImageCount")), c.images) << c.names.front();
    }
    LateBound system(L"CommonFuncs.cImageList");
    Init(system, SMALL_ICON_SET, 16, true);
    // Counted on the handle itself, because ImageCount reads 0 for a system list whatever it
    // holds.
    const int before = ImageList_GetImageCount(ListOf(system));
    comkit::Bstr id(L"MALICON");
    system.Call(L"AddIconFromResourceEx", {BstrArgument(id.Get()), LongArgument(16), LongArgument(16)});
    EXPECT_EQ(ImageList_GetImageCount(ListOf(system)), before);
}

TEST_F(ImageListTest, SecondInitReleasesTheOwnListItHeld) {
    LateBound list(L"CommonFuncs.cImageList");
    Init(list, LARGE_ICON_SET, 32);
    HIMAGELIST first = ListOf(list);
    ASSERT_NE(first, nullptr);
    list.Call(L"AddIcon", {LongArgument(IconHandle(LoadIconW(nullptr, IDI_APPLICATION)))});
    ASSERT_EQ(ImageList_GetImageCount(first), 1);
    // The second call comes without CloseImageList or UnloadImageList, so the object alone has to
    // give up the first list.
    Init(list, LARGE_ICON_SET, 48);
    EXPECT_NE(ListOf(list), nullptr);
    // The new list is empty, so the zero expected from the old handle holds even if the system
    // gave both lists the same handle value.
    EXPECT_EQ(LongOf(list.Get(L"ImageCount")), 0);
    // The image-list functions check the handle they get: a destroyed list
    // reads as having no images, though the first list held one.
    EXPECT_EQ(ImageList_GetImageCount(first), 0) << "the first list was leaked";
}

// A real list view in a plain top-level window.
class ListViewTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        // Registers the list view's window class; without it the creation of the view below could
        // fail.
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        // A STATIC window needs no class of its own. It has no WS_VISIBLE, so nothing shows on the
        // screen while the tests run.
        frame = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        view = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, frame, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        // Report view lays its items out in columns, so at least one is needed before rows can
        // appear.
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 200;
        SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    // The hook goes while the window still exists, so it can take itself off. Destroying the frame
    // then destroys the list view, its child. The sink is null in tests that hear no events.
    void TearDown() override {
        if (sink) sink->Disconnect();
        hook.Release();
        DestroyWindow(frame);
    }
    void Attach() {
        // Window handles have only 32 significant bits, even in 64-bit programs, so one fits in a
        // Long.
        hook.Call(L"SubClassListView", {LongArgument(static_cast<LONG>(reinterpret_cast<LONG_PTR>(view)))});
        ASSERT_HRESULT_SUCCEEDED(hook.lastResult());
    }
    // Reads from the control itself, whose items count from 0, while the members of the hook count
    // from 1. Item 1 of the hook is item 0 here.
    int ImageOf(int item) {
        LVITEMW entry{};
        entry.mask = LVIF_IMAGE;
        entry.iItem = item;
        SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        return entry.iImage;
    }
    // Text longer than 63 characters comes back cut to the buffer.
    std::wstring TextOfItem(int item) {
        wchar_t text[64] = {};
        LVITEMW entry{};
        entry.iSubItem = 0;
        entry.pszText = text;
        entry.cchTextMax = 64;
        SendMessageW(view, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&entry));
        return text;
    }
    void Insert(LONG index, const wchar_t* text, LONG image) {
        comkit::Bstr value(text);
        // The member is looked up by this text at run time, so its spelling has to stay exactly as
        // the library has it.
        hook.Call(L"InsetListItem", {LongArgument(index), BstrArgument(value.Get()), LongArgument(image)});
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    LateBound hook{L"CommonFuncs.cListView"};
    comkit::ComPtr<EventSink> sink;
};

TEST_F(ListViewTest, AttachGivesStylesAndTheTwoImageLists) {
    ASSERT_TRUE(hook.created());
    // These are the image-list objects the hook already holds. They are initialised before Attach,
    // so that attaching finds handles to give to the list view.
    LateBound small(comkit::ComPtr<IDispatch>(hook.Get(L"cSmallIcons").get().pdispVal));
    LateBound large(comkit::ComPtr<IDispatch>(hook.Get(L"cLargeIcons").get().pdispVal));
    ASSERT_TRUE(small.created() && large.created());
    LONG sixteen = 16, thirtyTwo = 32;
    small.Call(L"InitImageList", {LongArgument(SMALL_ICON_SET), comkit::LongRef(&sixteen)});
    large.Call(L"InitImageList", {LongArgument(LARGE_ICON_SET), comkit::LongRef(&thirtyTwo)});
    Attach();
    // With this style the list view leaves its image lists alone when it is destroyed. Without it,
    // the view would destroy lists that the cImageList objects still own.
    EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & LVS_SHAREIMAGELISTS);
    const LRESULT extended = SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    // The mask leaves other extended styles out of the comparison.
    EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP), LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), ListOf(small));
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), ListOf(large));
    // A list set by reference replaces the object's own.
    LateBound replacement(L"CommonFuncs.cImageList");
    LONG size = 24;
    replacement.Call(L"InitImageList", {LongArgument(SMALL_ICON_SET), comkit::LongRef(&size)});
    ASSERT_HRESULT_SUCCEEDED(comkit::LatePutRef(hook.get(), L"cSmallIcons", replacement.get()));
    // The new object sits in the property now; this call hands its handle to the list view.
    hook.Call(L"SetLVImageLists");
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), ListOf(replacement));
}

TEST_F(ListViewTest, ItemsAndIconsUseOneBasedIndexesAndRefuseBadOnes) {
    Attach();
    Insert(1, L"first", 2);
    Insert(2, L"second", 0);
    // Both calls are dropped silently: the first for index 0, the second for image -1, as 3 would
    // be the next valid position. The count therefore stays 2.
    Insert(0, L"never", 1);
    Insert(3, L"never", -1);
    ASSERT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TextOfItem(0), L"first");
    EXPECT_EQ(TextOfItem(1), L"second");
    // The control keeps the image index as given, although no image list has been filled in this
    // test.
    EXPECT_EQ(ImageOf(0), 2);
    // Item 0 and icon -1 are each refused, so the image set on insertion remains.
    hook.Call(L"SetListIcon", {LongArgument(0), LongArgument(3)});
    hook.Call(L"SetListIcon", {LongArgument(1), LongArgument(-1)});
    EXPECT_EQ(ImageOf(0), 2);
    hook.Call(L"SetListIcon", {LongArgument(1), LongArgument(3)});
    EXPECT_EQ(ImageOf(0), 3);
    hook.Call(L"ClearListView");
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, MsgLoopSeesMessagesAndASkipAnswersOne) {
    // A message in the application's private range, which the list view does not answer by itself:
    // once the hook is off, the same message returns 0.
    constexpr UINT kProbe = WM_APP + 7;
    std::vector<LONG> seen;
    sink = EventSink::Make(DIID___cListView);
    ASSERT_EQ(sink->Connect(hook.get()), S_OK);
    // Argument 0 is the message number and argument 1 the skip flag, both by reference. The
    // handler captures the local list, so the sink is disconnected before the test ends.
    sink->SetHandler([&](DISPID id, DISPPARAMS* params) {
        ASSERT_EQ(id, 1);
        const LONG message = forms::EventArgument(*params, 0).Long();
        seen.push_back(message);
        if (message == static_cast<LONG>(kProbe)) {
            EXPECT_EQ(forms::EventArgument(*params, 1).SetBool(true), S_OK);
        }
        // Rewritten: the list view answers the count instead.
        if (message == static_cast<LONG>(kProbe + 1)) {
            EXPECT_EQ(forms::EventArgument(*params, 0).SetLong(LVM_GETITEMCOUNT), S_OK);
        }
    });
    // Twice on one window: one hook in the chain, so one event per message.
    Attach();
    Attach();
    Insert(1, L"only", 0);
    // Inserting the item may have raised events of its own.
    seen.clear();
    // A skipped message never reaches the control and is answered with 1.
    EXPECT_EQ(SendMessageW(view, kProbe, 0, 0), 1);
    // This 1 is the item count, for the single item inserted above, because the number was
    // rewritten on its way to the control.
    EXPECT_EQ(SendMessageW(view, kProbe + 1, 0, 0), 1);
    // Counted by number and not by the size of the log, since other messages may pass through the
    // hook as well. The log keeps the number as it arrived, before any rewriting.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<LONG>(kProbe)), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<LONG>(kProbe + 1)), 1);
    hook.Call(L"UnsubClassListView");
    seen.clear();
    EXPECT_EQ(SendMessageW(view, kProbe, 0, 0), 0);
    EXPECT_TRUE(seen.empty());
    // Released while attached: the list view's own procedure is back.
    Attach();
    sink->Disconnect();
    // Leaves the pointer null, so TearDown does not disconnect a second time.
    sink.Reset();
    hook.Release();
    // The item is still there and the window still answers, so the release took the hook out of
    // the chain.
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 1);
}

}  // namespace
