// The program's shared COM objects: one Common object for every caller, and
// the release the program makes before it leaves its COM apartment lets go
// of it and of the picture store, so no object of either library is left
// for the runtime's static destructors.
#include "app/core/shared/app_common_object.h"
#include "app/core/shared/app_resource_bag.h"
#include "tests/common/com_test_support.h"

#include <gtest/gtest.h>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

TEST(AppComObjects, OneCommonObjectAndBothLetGoBeforeTheApartmentEnds) {
    vt::ComApartment apartment;
    vt::RegisteredLibrary common(vt::StagedLibrary(L"Libraries\\Common.dll"));
    vt::RegisteredLibrary pictures(vt::StagedLibrary(L"Libraries\\Mirrask.dll"));
    ASSERT_HRESULT_SUCCEEDED(common.registration());
    ASSERT_HRESULT_SUCCEEDED(pictures.registration());
    {
        comkit::ComPtr<_Common> first, second;
        ASSERT_HRESULT_SUCCEEDED(GetAppCommon(first));
        ASSERT_HRESULT_SUCCEEDED(GetAppCommon(second));
        EXPECT_EQ(first.Get(), second.Get());
        comkit::ComPtr<IUnknown> header;
        ASSERT_HRESULT_SUCCEEDED(GetAppPicture(58, header));
    }
    EXPECT_EQ(common.CanUnloadNow(), S_FALSE) << "kept for the next caller";
    EXPECT_EQ(pictures.CanUnloadNow(), S_FALSE);

    ReleaseAppComObjects();
    EXPECT_EQ(common.CanUnloadNow(), S_OK);
    EXPECT_EQ(pictures.CanUnloadNow(), S_OK);

    // A later caller gets a new one.
    comkit::ComPtr<_Common> again;
    ASSERT_HRESULT_SUCCEEDED(GetAppCommon(again));
    again.Reset();
    ReleaseAppComObjects();
    EXPECT_EQ(common.CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace veltrane::app
