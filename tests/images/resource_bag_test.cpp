// The picture store as its users see it: created by ProgID, pictures handed
// out by number as shared streams over complete PNG files, raw resources by
// name, and a store that refuses to exist when a picture is missing.
#include "tests/images/registered_libraries.h"

#include "libs/comkit/bstr.h"
#include "tests/support/temp_folder.h"

#include "ResMgr.h"

#include <objidl.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace veltrane::testing;
using comkit::ComPtr;

namespace {

// Exercises the picture store through its COM interface, with the libraries registered by the base
// fixture. Pictures are fetched by number as streams and resources by name as byte arrays; the
// helpers turn both into plain vectors so that the two routes can be compared. The last test goes
// round the registration and loads an altered copy of the library by hand, to see creation fail.
constexpr std::array<BYTE, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Gives an empty vector for a null picture or one that is not a stream, so callers see a failure
// as missing bytes.
std::vector<BYTE> StreamBytes(IUnknown* picture) {
    ComPtr<IStream> stream;
    if (!picture || FAILED(picture->QueryInterface(IID_IStream, stream.PutVoid()))) return {};
    // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    LARGE_INTEGER start{};
    // The stream is shared between callers, so its position may be wherever the last reader left
    // it.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// Copies the content and leaves the array with the caller, who still has to destroy it. The bounds
// are inclusive: 0 to 2 means 3 bytes.
std::vector<BYTE> ArrayBytes(SAFEARRAY* array) {
    if (!array) return {};
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::vector<BYTE> bytes(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + (upper - lower + 1));
    SafeArrayUnaccessData(array);
    return bytes;
}

// Looks only at the signature and requires at least one byte after it; the rest of the picture is
// not decoded.
bool IsPng(const std::vector<BYTE>& bytes) {
    return bytes.size() > kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

class ResourceBagTest : public DrawingLibrariesTest {
protected:
    void SetUp() override {
        DrawingLibrariesTest::SetUp();
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag,
                                                  bag.PutVoid()));
    }
    // A number without a picture is no error: the call succeeds and the pointer stays empty.
    ComPtr<IUnknown> Picture(LONG id) {
        ComPtr<IUnknown> picture;
        EXPECT_HRESULT_SUCCEEDED(bag->GetResource(&id, picture.Put()));
        return picture;
    }
    // Loads a resource by name and type. A failed call yields an empty vector, so a caller that
    // must tell failure from empty content passes `result`.
    std::vector<BYTE> Resource(const wchar_t* name, const wchar_t* type, HRESULT* result = nullptr) {
        comkit::Bstr id(name), section(type);
        BSTR idSlot = id.Get(), sectionSlot = section.Get();
        SAFEARRAY* bytes = nullptr;
        // Starts at a value other than the expected 0, so the check below proves that the call
        // wrote it.
        LONG answer = -1;
        HRESULT hr = bag->LoadResource(&idSlot, &sectionSlot, &bytes, &answer);
        if (result) *result = hr;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(answer, 0);
        }
        std::vector<BYTE> copy = ArrayBytes(bytes);
        // The returned array belongs to the caller and is released once its bytes are copied.
        if (bytes) SafeArrayDestroy(bytes);
        return copy;
    }

    // Released with the fixture after each test, before the suite drops the libraries and the COM
    // apartment.
    ComPtr<_ResourceBag> bag;
};

}  // namespace

TEST_F(ResourceBagTest, EveryAssignedNumberIsACompletePngAndTheOthersAreEmpty) {
    int assigned = 0;
    // Runs one past both ends of the assigned range, and also tries 0.
    for (LONG id = -1; id <= 152; ++id) {
        ComPtr<IUnknown> picture = Picture(id);
        const bool expected = id >= 1 && id <= 151 && id != 145 && id != 148 && id != 150;
        EXPECT_EQ(static_cast<bool>(picture), expected) << "picture " << id;
        if (!picture) continue;
        ++assigned;
        EXPECT_TRUE(IsPng(StreamBytes(picture.Get()))) << "picture " << id;
    }
    // 151 numbers less the three gaps at 145, 148 and 150.
    EXPECT_EQ(assigned, 148);
}

TEST_F(ResourceBagTest, NumbersSelectTheirNamedPictures) {
    struct Case {
        LONG id;
        const wchar_t* name;
        const wchar_t* type;
    };
    // The constant and the resource name can differ: the radio button numbers lead to OPT_ACTIVE
    // and OPT_INACTIVE.
    const Case cases[] = {
        {STDBUTTON_OK, L"STDBUTTON_OK", L"STDBUTTON"},          {ELEMENT_NOTSAFE, L"ELEMENT_NOTSAFE", L"ELEMENTS"},
        {RADIOBUTTON_ON, L"OPT_ACTIVE", L"OPTIONBOX"},          {RADIOBUTTON_OFF, L"OPT_INACTIVE", L"OPTIONBOX"},
        {ELEMENT_HEADER, L"ELEMENT_HEADER", L"ELEMENTS"},       {CHECKBOX_ON, L"CHECKBOX_ON", L"CHECKBOX"},
        {BUTTON_U63, L"BUTTON_U63", L"BUTTONS"},                {SCROLL_DOWN, L"SCROLL_DOWN", L"SCROLLS"},
        {ELEMENT_REALTIME2, L"ELEMENT_REALTIME2", L"ELEMENTS"}, {MSGBOX_QUESTION, L"MSGBOX_QUESTION", L"MSGBOX"},
    };
    for (const Case& c : cases) {
        HRESULT loaded = E_FAIL;
        std::vector<BYTE> named = Resource(c.name, c.type, &loaded);
        // Needed before the comparison, since a failed load and a missing picture would both be
        // empty and so compare equal.
        ASSERT_HRESULT_SUCCEEDED(loaded) << c.name;
        EXPECT_EQ(StreamBytes(Picture(c.id).Get()), named) << c.name;
    }
}

TEST_F(ResourceBagTest, ResourceNamesMatchWithoutRegardToCase) {
    HRESULT loaded = E_FAIL;
    std::vector<BYTE> lower = Resource(L"element_header", L"elements", &loaded);
    ASSERT_HRESULT_SUCCEEDED(loaded);
    EXPECT_EQ(lower, Resource(L"ELEMENT_HEADER", L"ELEMENTS"));
}

TEST_F(ResourceBagTest, EveryCallerGetsTheSameStreamObject) {
    ComPtr<IUnknown> first = Picture(CHECKBOX_ON), second = Picture(CHECKBOX_ON);
    ASSERT_TRUE(first);
    // Both pointers are IUnknown, so equal addresses mean one and the same object.
    EXPECT_EQ(first.Get(), second.Get());
}

TEST_F(ResourceBagTest, MissingResourceFailsAndLeavesTheCallersArray) {
    // A real array goes in, so the test can tell whether a failed call frees, replaces or clears
    // what the caller passed.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
    comkit::Bstr name(L"NO_SUCH_PICTURE"), type(L"ELEMENTS");
    BSTR nameSlot = name.Get(), typeSlot = type.Get();
    LONG answer = 7;
    EXPECT_HRESULT_FAILED(bag->LoadResource(&nameSlot, &typeSlot, &bytes, &answer));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(ArrayBytes(bytes).size(), 3u);
    SafeArrayDestroy(bytes);
}

TEST_F(ResourceBagTest, PictureOutlivesTheStore) {
    ComPtr<IUnknown> kept = Picture(ELEMENT_SHIELD1);
    const std::vector<BYTE> before = StreamBytes(kept.Get());
    // Drops the test's reference to the store; from here on the picture is held by its own
    // reference alone.
    bag.Reset();
    EXPECT_TRUE(IsPng(before));
    EXPECT_EQ(StreamBytes(kept.Get()), before);
}

// A copy of the library with one picture renamed must refuse to make a
// store at all, with the resource error.
TEST_F(ResourceBagTest, CreationFailsWhenAPictureIsMissing) {
    TempFolder folder;
    const std::filesystem::path copy = folder.path() / L"MirraskWithoutOne.dll";
    std::filesystem::copy_file(StagedLibrary(L"Libraries\\Mirrask.dll"), copy);
    // The resource directory holds the name as counted UTF-16 text (a 16-bit
    // length first, which the library's own copy of the name lacks):
    // renaming it in place takes the picture out of the table's reach.
    {
        std::ifstream in(copy, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // ELEMENT_NOTSAFE has 15 characters, so the pattern is the length word followed by the
        // name, 32 bytes in all.
        const std::wstring name = std::wstring(1, static_cast<wchar_t>(15)) + L"ELEMENT_NOTSAFE";
        const std::string pattern(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t));
        const size_t at = bytes.find(pattern);
        ASSERT_NE(at, std::string::npos);
        // Changes the low byte of the last character, turning the final E into X. The length stays
        // the same, so nothing else in the file has to move.
        bytes[at + pattern.size() - 2] = 'X';
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    HMODULE module = LoadLibraryW(copy.c_str());
    ASSERT_NE(module, nullptr);
    // Confirms that the edit did what was meant: the one name is gone while another is still
    // found, so a later failure comes from the missing picture and not from a broken file.
    ASSERT_EQ(FindResourceW(module, L"ELEMENT_NOTSAFE", L"ELEMENTS"), nullptr);
    ASSERT_NE(FindResourceW(module, L"ELEMENT_HEADER", L"ELEMENTS"), nullptr);
    // Asks the copy for its class object directly, because CoCreateInstance would follow the
    // registration to the staged library.
    auto getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
        GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    {
        // The inner scope releases the factory before FreeLibrary; releasing it afterwards would
        // call into unloaded code.
        ComPtr<IClassFactory> factory;
        ASSERT_HRESULT_SUCCEEDED(getClassObject(CLSID_ResourceBag, IID_IClassFactory, factory.PutVoid()));
        ComPtr<IUnknown> made;
        const HRESULT created = factory->CreateInstance(nullptr, IID_IUnknown, made.PutVoid());
        EXPECT_EQ(created, HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
        EXPECT_FALSE(made);
    }
    // Has to come before `folder` goes out of scope, as Windows does not delete a library file
    // while it is loaded.
    FreeLibrary(module);
}
