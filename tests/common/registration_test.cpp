// Self-registration of Common.dll the way the installer does it: regsvr32
// from the library's own folder with a relative name.
#include "tests/common/com_test_support.h"
#include "tests/support/child_process.h"

#include "CommonFuncs.h"

#include <gtest/gtest.h>

#include <optional>

using namespace veltrane::testing;

namespace {

// Runs regsvr32 as a child process and judges its work from outside: registry text, objects
// created by ProgID and the system's type library lookup. The first test walks kClasses once after
// registering and again after unregistering; the second repeats the removal. Both change registry
// state that outlives the process, so the order of their regsvr32 calls matters. The third reads
// the type library from the DLL itself and needs no registration.
std::optional<std::wstring> ClassesRootText(const std::wstring& key) {
    wchar_t value[1024] = {};
    DWORD bytes = sizeof(value);
    // The null value name reads the key's default value. A missing key, a value that is not text
    // or text too long for the buffer gives nullopt, so an empty value still counts as present.
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

std::optional<DWORD> RunRegsvr32(const std::wstring& arguments) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const auto dll = StagedLibrary(L"Libraries\\Common.dll");
    ChildProcess regsvr(std::filesystem::path(system) / L"regsvr32.exe", arguments, dll.parent_path());
    if (!regsvr.started()) return std::nullopt;
    return regsvr.WaitForExit(60000);
}

bool TypeLibraryRegistered() {
    BSTR path = nullptr;
    HRESULT found = QueryPathOfRegTypeLib(LIBID_CommonFuncs, 1, 0, LOCALE_NEUTRAL, &path);
    // SysFreeString accepts null, so a failed lookup needs no branch.
    SysFreeString(path);
    return SUCCEEDED(found);
}

const wchar_t* const kClasses[][2] = {
    {L"CommonFuncs.Common", L"{4D3CEB10-8796-4E7D-AC8B-249A8575CE88}"},
    {L"CommonFuncs.TimerClass", L"{6EEFDE1B-EE0F-429D-AFDB-39A2E21C658C}"},
    {L"CommonFuncs.cImageList", L"{162159A6-D3F2-421E-92BF-77607B57DCAF}"},
    {L"CommonFuncs.cListView", L"{387587DE-5021-46AE-86C1-FE4CED8659E5}"},
};

TEST(CommonRegistrationTest, Regsvr32RegistersAndUnregistersEveryClass) {
    ComApartment apartment;
    ASSERT_EQ(RunRegsvr32(L"/s Common.dll"), 0u);
    const std::wstring dll = StagedLibrary(L"Libraries\\Common.dll").wstring();
    for (const auto& [progId, clsid] : kClasses) {
        EXPECT_EQ(ClassesRootText(std::wstring(progId) + L"\\CLSID"), clsid);
        const std::wstring classKey = std::wstring(L"CLSID\\") + clsid;
        const auto server = ClassesRootText(classKey + L"\\InprocServer32");
        // An assert, because the next line dereferences the optional.
        ASSERT_TRUE(server);
        // Windows paths ignore case, so the two spellings may differ in it.
        EXPECT_EQ(_wcsicmp(server->c_str(), dll.c_str()), 0) << *server;
        EXPECT_EQ(ClassesRootText(classKey + L"\\ProgID"), progId);
        EXPECT_EQ(ClassesRootText(classKey + L"\\TypeLib"), L"{7C359613-8FFE-4E50-9A1B-E137D1E6728C}");
        // Lives for one pass of the loop, so the object is released before regsvr32 unregisters
        // its class.
        LateBound object(progId);
        EXPECT_TRUE(object.created()) << progId;
    }
    EXPECT_TRUE(TypeLibraryRegistered());

    ASSERT_EQ(RunRegsvr32(L"/u /s Common.dll"), 0u);
    for (const auto& [progId, clsid] : kClasses) {
        EXPECT_FALSE(ClassesRootText(std::wstring(progId) + L"\\CLSID")) << progId;
        EXPECT_FALSE(ClassesRootText(std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32")) << progId;
        CLSID unused{};
        EXPECT_HRESULT_FAILED(CLSIDFromProgID(progId, &unused));
    }
    EXPECT_FALSE(TypeLibraryRegistered());
}

TEST(CommonRegistrationTest, UnregisteringTwiceIsNoError) {
    ASSERT_EQ(RunRegsvr32(L"/s Common.dll"), 0u);
    EXPECT_EQ(RunRegsvr32(L"/u /s Common.dll"), 0u);
    EXPECT_EQ(RunRegsvr32(L"/u /s Common.dll"), 0u);
}

TEST(CommonRegistrationTest, TheEmbeddedTypeLibraryDescribesTheClasses) {
    comkit::ComPtr<ITypeLib> library;
    const auto dll = StagedLibrary(L"Libraries\\Common.dll");
    // REGKIND_NONE loads the library without writing to the registry, so this test neither needs
    // nor leaves a registration.
    ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(dll.c_str(), REGKIND_NONE, library.Put()));
    comkit::Bstr name;
    // Index -1 asks for the library's own name rather than a type's.
    ASSERT_HRESULT_SUCCEEDED(library->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr));
    EXPECT_EQ(name.Text(), L"CommonFuncs");
    for (const GUID* id : {&CLSID_Common, &CLSID_TimerClass, &IID__Common, &IID__TimerClass, &DIID___TimerClass}) {
        comkit::ComPtr<ITypeInfo> info;
        EXPECT_HRESULT_SUCCEEDED(library->GetTypeInfoOfGuid(*id, info.Put()));
    }
}

}  // namespace
