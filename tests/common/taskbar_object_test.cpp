// TaskBarObject: every member passes the platform taskbar list's status
// code through unchanged (compared with the same call made directly), and
// after UnloadTaskBarObject every member answers 0 without reaching the
// released list.
#include "tests/common/common_library_fixture.h"

#include <shobjidl.h>

#include <gtest/gtest.h>

using namespace veltrane::testing;

namespace {

// Drives a late-bound TaskBarObject and a directly created ITaskbarList3 against the same visible
// window and compares their status codes. SetUp makes the window and the direct list; the
// pass-through test calls the list first and then the object with matching values. TearDown lets
// go of the object before it destroys the window. The expected codes come from the running system,
// so only the answers after unloading are fixed numbers.
class TaskBarObjectTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        ASSERT_TRUE(taskbar.created()) << std::hex << taskbar.creation();
        window = CreateWindowExW(WS_EX_APPWINDOW, L"STATIC", L"Taskbar test", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        // The same list, called directly, for the expected codes.
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                       direct.PutVoid())))
            direct->HrInit();
    }
    void TearDown() override {
        taskbar.Release();
        // A failed assert in SetUp skips the test body but not TearDown, so the window may still
        // be null here.
        if (window) DestroyWindow(window);
    }
    // Window handles carry only 32 significant bits, even in a 64-bit process, so the narrowing
    // loses nothing.
    LONG Handle() const { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

    LateBound taskbar{L"CommonFuncs.TaskBarObject"};
    comkit::ComPtr<ITaskbarList3> direct;
    HWND window = nullptr;
};

TEST_F(TaskBarObjectTest, MembersPassThePlatformCodesThrough) {
    // If SetUp could not create the direct list, the expected code is 0, here and in the
    // comparisons below.
    const LONG expectState = direct ? direct->SetProgressState(window, TBPF_NORMAL) : 0;
    // The 2 is the numeric value of TBPF_NORMAL.
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressState", {LongArgument(Handle()), LongArgument(2)})), expectState);
    const LONG expectValue = direct ? direct->SetProgressValue(window, 50, 100) : 0;
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressValue", {LongArgument(Handle()), LongArgument(50), LongArgument(100)})),
              expectValue);
    // -1 travels as 4294967295, not as a negative count.
    const LONG expectLarge = direct ? direct->SetProgressValue(window, 4294967295ull, 100) : 0;
    // Sign extension to 64 bits would turn -1 into 18446744073709551615 instead.
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressValue", {LongArgument(Handle()), LongArgument(-1), LongArgument(100)})),
              expectLarge);
    const LONG expectOverlay = direct ? direct->SetOverlayIcon(window, nullptr, L"") : 0;
    EXPECT_EQ(LongOf(taskbar.Call(L"SetOverlayIcon", {LongArgument(Handle()), LongArgument(0)})), expectOverlay);
    RECT clip{0, 0, 50, 40};
    const LONG expectClip = direct ? direct->SetThumbnailClip(window, &clip) : 0;
    EXPECT_EQ(LongOf(taskbar.Call(L"SetThumbnailClip", {LongArgument(Handle()), LongArgument(0), LongArgument(0),
                                                        LongArgument(50), LongArgument(40)})),
              expectClip);
    comkit::Bstr tip(L"Scanning");
    // ByRef takes the address of a BSTR variable. The slot only borrows the string, which tip
    // still owns, so both must outlive the call.
    BSTR tipSlot = tip.Get();
    const LONG expectTip = direct ? direct->SetThumbnailTooltip(window, L"Scanning") : 0;
    EXPECT_EQ(LongOf(taskbar.Call(L"SetThumbnailTooltip", {LongArgument(Handle()), ByRef(&tipSlot)})), expectTip);
    const LONG expectNone = direct ? direct->SetProgressState(window, TBPF_NOPROGRESS) : 0;
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressState", {LongArgument(Handle()), LongArgument(0)})), expectNone);
}

TEST_F(TaskBarObjectTest, AfterUnloadEveryMemberAnswersZero) {
    EXPECT_EQ(LongOf(taskbar.Call(L"UnloadTaskBarObject")), 0);
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressState", {LongArgument(Handle()), LongArgument(2)})), 0);
    EXPECT_EQ(LongOf(taskbar.Call(L"SetProgressValue", {LongArgument(Handle()), LongArgument(1), LongArgument(2)})), 0);
    EXPECT_EQ(LongOf(taskbar.Call(L"SetOverlayIcon", {LongArgument(Handle()), LongArgument(0)})), 0);
    EXPECT_EQ(LongOf(taskbar.Call(L"SetThumbnailClip", {LongArgument(Handle()), LongArgument(0), LongArgument(0),
                                                        LongArgument(1), LongArgument(1)})),
              0);
    // A second unload is harmless too.
    EXPECT_EQ(LongOf(taskbar.Call(L"UnloadTaskBarObject")), 0);
    // CanUnloadNow answers S_OK only when no object of the library is left, so the test's own
    // reference has to go first.
    taskbar.Release();
    EXPECT_EQ(library().CanUnloadNow(), S_OK);
}

}  // namespace
