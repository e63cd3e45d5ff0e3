// The drawing libraries register the way the installer registers them:
// regsvr32 from the Libraries folder with a relative name; every class is
// then created by its ProgID, and unregistering removes the keys again.
#include "tests/common/com_test_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace veltrane::testing;

namespace {

// Reads the default value of a key under HKEY_CLASSES_ROOT. A missing key, a value that is not a
// string or one too long for the 1024-character buffer comes back as an empty optional, which the
// tests read as "not registered".
std::optional<std::wstring> ClassesRootText(const std::wstring& key) {
    wchar_t value[1024] = {};
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

// An empty result means regsvr32 did not start. Because an empty optional is not equal to 0, a
// caller comparing with 0u sees that as a failure, just like a non-zero exit code.
std::optional<DWORD> RunRegsvr32(const std::wstring& arguments) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    ChildProcess regsvr(std::filesystem::path(system) / L"regsvr32.exe", arguments,
                        StagedLibrary(L"Libraries\\Graph.dll").parent_path());
    if (!regsvr.started()) return std::nullopt;
    return regsvr.WaitForExit(60000);
}

struct Library {
    const wchar_t* dll;
    const wchar_t* progId;
    // Null where just the presence of the CLSID is checked, not its value.
    const wchar_t* clsid;
};

const Library kLibraries[] = {
    {L"Graph.dll", L"Graph.PaintCanvas", L"{A0F0E19E-AC96-4428-95EB-9BC410133981}"},
    {L"Mirrask.dll", L"ResMgr.ResourceBag", L"{9739A2CB-797C-4CAE-8554-E0A8F809EEF9}"},
    {L"Common.dll", L"CommonFuncs.TooltipObject", L"{CCD98DC8-132F-4AB9-94A9-377414E6FF12}"},
    {L"Pallisk.dll", L"CControls.StdButton", nullptr},
};

}  // namespace

TEST(DrawingRegistrationTest, Regsvr32RegistersAndUnregistersEachLibrary) {
    ComApartment apartment;
    for (const Library& library : kLibraries) {
        ASSERT_EQ(RunRegsvr32(std::wstring(L"/s ") + library.dll), 0u) << library.dll;
    }
    for (const Library& library : kLibraries) {
        // Follows the same chain COM does: the ProgID key leads to the CLSID, whose InprocServer32
        // key names the DLL.
        const auto clsid = ClassesRootText(std::wstring(library.progId) + L"\\CLSID");
        ASSERT_TRUE(clsid) << library.progId;
        if (library.clsid) {
            EXPECT_EQ(*clsid, library.clsid);
        }
        const auto server = ClassesRootText(L"CLSID\\" + *clsid + L"\\InprocServer32");
        ASSERT_TRUE(server);
        // Searches for the file name inside the value, since the registered path may carry a
        // folder in front.
        EXPECT_NE(server->find(library.dll), std::wstring::npos) << *server;
        // The drawn button owns a canvas and a picture store: it can only be
        // made once the other libraries are registered too.
        LateBound object(library.progId);
        EXPECT_TRUE(object.created()) << library.progId << " " << std::hex << object.creation();
    }
    for (const Library& library : kLibraries) {
        EXPECT_EQ(RunRegsvr32(std::wstring(L"/u /s ") + library.dll), 0u) << library.dll;
        EXPECT_FALSE(ClassesRootText(std::wstring(library.progId) + L"\\CLSID")) << library.progId;
    }
}

TEST(DrawingRegistrationTest, ButtonCannotBeMadeWithoutItsDrawingObjects) {
    ComApartment apartment;
    ASSERT_EQ(RunRegsvr32(L"/s Pallisk.dll"), 0u);
    ASSERT_EQ(RunRegsvr32(L"/u /s Graph.dll"), 0u);
    LateBound button(L"CControls.StdButton");
    EXPECT_FALSE(button.created());
    // The button's own class was registered above, so this code has to come from a drawing object
    // it could not create.
    EXPECT_EQ(button.creation(), REGDB_E_CLASSNOTREG);
    RunRegsvr32(L"/u /s Pallisk.dll");
}
