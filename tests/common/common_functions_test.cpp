// The Common class as programs use it: created by ProgID, called late-bound.
#include "tests/common/common_library_fixture.h"
#include "libs/comkit/thread_timer.h"
#include "tests/support/temp_folder.h"

#include "CommonFuncs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace veltrane::testing;
using comkit::Bstr;

namespace {

// The object is created anew for each test. A fatal failure in the base SetUp leaves only that
// function, so the created() check here still runs and prints the creation HRESULT in hex.
class CommonFunctionsTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        ASSERT_TRUE(common.created()) << std::hex << common.creation();
    }

    // Calls a member that takes one text by reference.
    std::wstring TextCall(const wchar_t* member, const std::wstring& argument) {
        // The Bstr owns the text and the slot only copies its pointer. The callee gets the slot's
        // address, so both have to stay alive until Call returns.
        Bstr text(argument);
        BSTR slot = text.Get();
        return TextOf(common.Call(member, {ByRef(&slot)}));
    }

    // Built with the fixture object, after SetUpTestSuite has registered the library and before
    // SetUp runs, so the ProgID can already be looked up.
    LateBound common{L"CommonFuncs.Common"};
};

struct TextCase {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST_F(CommonFunctionsTest, GetFileNameAndGetFileExtension) {
    // The cut is made at the last backslash, which stays in the result. Without a backslash the
    // result is empty, not the whole name.
    for (const TextCase& c : {TextCase{L"C:\\a\\b.txt", L"\\b.txt"}, TextCase{L"b.txt", L""},
                              TextCase{L"C:\\a\\", L"\\"}, TextCase{L"", L""}}) {
        EXPECT_EQ(TextCall(L"GetFileName", c.input), c.expected) << c.input;
    }
    // The last dot of the whole text counts, even one in a folder name, so C:\Tools.old\readme
    // gives .old\readme. The result is lower-cased: a.TXT gives .txt.
    for (const TextCase& c : {TextCase{L"README", L""}, TextCase{L"a.TXT", L".txt"}, TextCase{L"Setup.EXE", L".exe"},
                              TextCase{L"C:\\Tools.old\\readme", L".old\\readme"}, TextCase{L"", L""}}) {
        EXPECT_EQ(TextCall(L"GetFileExtension", c.input), c.expected) << c.input;
    }
}

TEST_F(CommonFunctionsTest, ArgumentsPassedByValueWorkToo) {
    Bstr path(L"C:\\x\\Y.DOCX");
    EXPECT_EQ(TextOf(common.Call(L"GetFileExtension", {BstrArgument(path.Get())})), L".docx");
}

TEST_F(CommonFunctionsTest, IsFileExists) {
    TempFolder temp;
    temp.WriteFile(L"driver.sys", "x");
    const std::wstring folder = temp.wpath();
    struct Case {
        std::wstring path;
        bool exists;
    };
    // A folder counts as existing, but not when written with a trailing backslash. A wildcard is
    // true as soon as something matches, here driver.sys for *.sys.
    const std::vector<Case> cases{
        {L"C:\\windows", true},       {L"C:\\windows\\", false},           {L"", false},
        {folder + L"\\*.sys", true},  {folder + L"\\*.none", false},       {folder + L"\\driver.sys", true},
        {folder + L"\\missing.sys", false},
    };
    for (const Case& c : cases) {
        Bstr text(c.path);
        BSTR slot = text.Get();
        comkit::Variant result = common.Call(L"IsFileExists", {ByRef(&slot)});
        // Late-bound callers also see the type of the VARIANT, so a number in place of VT_BOOL
        // would fail here.
        EXPECT_EQ(V_VT(&result.get()), VT_BOOL);
        EXPECT_EQ(BoolOf(result), c.exists) << c.path;
    }
}

TEST_F(CommonFunctionsTest, AppPathAndExeNameDescribeTheRunningProgram) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring full = self;
    // The expected texts come from the process's own path. Cutting at slash + 1 leaves the
    // backslash with the folder and out of the file name.
    const size_t slash = full.rfind(L'\\');

    EXPECT_EQ(TextOf(common.Call(L"AppPath")), full.substr(0, slash + 1));

    // The slot starts with a real BSTR, which the call replaces by the file name. The test owns
    // whatever the slot holds afterwards and frees that.
    BSTR name = SysAllocString(L"unchanged");
    EXPECT_EQ(TextOf(common.Call(L"AppPath", {ByRef(&name)})), full.substr(0, slash + 1));
    EXPECT_EQ(Bstr::ToString(name), full.substr(slash + 1));
    SysFreeString(name);

    // The name is fixed, so building the test program under another name breaks this line.
    EXPECT_EQ(TextOf(common.Call(L"ExeName")), L"common_test.exe");
}

TEST_F(CommonFunctionsTest, EnvironTreatsOneCharacterValuesAsMissing) {
    SetEnvironmentVariableW(L"VELTRANE_ONE", L"x");
    SetEnvironmentVariableW(L"VELTRANE_TWO", L"xy");
    // A null value deletes the variable, so one inherited from the parent process cannot change
    // the result.
    SetEnvironmentVariableW(L"VELTRANE_NONE", nullptr);
    EXPECT_EQ(TextCall(L"Environ", L"VELTRANE_ONE"), L"");
    EXPECT_EQ(TextCall(L"Environ", L"VELTRANE_TWO"), L"xy");
    EXPECT_EQ(TextCall(L"Environ", L"VELTRANE_NONE"), L"");
    // No expansion of its own: the name is taken literally.
    EXPECT_EQ(TextCall(L"Environ", L"%VELTRANE_TWO%"), L"");
}

// A UTF-16 name as a byte array, the way a file-search record holds it.
class ByteArray {
public:
    explicit ByteArray(std::wstring_view text) {
        // Two bytes per character, as wchar_t has 16 bits on Windows. No terminator is added;
        // there is one only if the text itself contains it.
        array_ = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size() * 2));
        void* data = nullptr;
        // Access locks the array. It has to be unlocked again, because SafeArrayDestroy refuses a
        // locked one.
        SafeArrayAccessData(array_, &data);
        memcpy(data, text.data(), text.size() * 2);
        SafeArrayUnaccessData(array_);
    }
    ~ByteArray() { SafeArrayDestroy(array_); }
    VARIANT Argument() {
        VARIANT v;
        VariantInit(&v);
        // With VT_BYREF the variant holds the address of array_ and owns nothing, so the ByteArray
        // has to outlive the call.
        V_VT(&v) = VT_ARRAY | VT_UI1 | VT_BYREF;
        V_ARRAYREF(&v) = &array_;
        return v;
    }

private:
    SAFEARRAY* array_;
};

TEST_F(CommonFunctionsTest, GetFileExtensionExReadsTheNameUpToItsZeroCharacter) {
    struct Case {
        std::wstring bytes;
        bool result;
        const wchar_t* extension;
    };
    // Lengths are given by hand because a plain literal would end at its first zero: abc.Doc, the
    // zero and garbage make 7 + 1 + 7 = 15 characters.
    const std::vector<Case> cases{
        {std::wstring(L"abc.Doc\0garbage", 15), true, L".doc"},
        {std::wstring(L"abc\0", 4), false, L""},            // found, but no extension
        {L"abc.Doc", false, L"before"},                      // no terminator: untouched
        {std::wstring(L"\0abc.doc", 8), false, L"before"},   // empty name: untouched
    };
    for (const Case& c : cases) {
        ByteArray bytes(c.bytes);
        // The marker text tells an argument left alone from one set to empty, which the false
        // results below would otherwise not separate.
        BSTR extension = SysAllocString(L"before");
        comkit::Variant result = common.Call(L"GetFileExtensionEx", {bytes.Argument(), ByRef(&extension)});
        EXPECT_HRESULT_SUCCEEDED(common.lastResult());
        EXPECT_EQ(BoolOf(result), c.result);
        EXPECT_EQ(Bstr::ToString(extension), c.extension);
        SysFreeString(extension);
    }
}

TEST_F(CommonFunctionsTest, RunProgramReturnsTheShellResult) {
    Bstr program(L"cmd.exe");
    BSTR slot = program.Get();
    Bstr parameters(L"/c exit 0");
    comkit::Variant started =
        common.Call(L"RunProgram", {ByRef(&slot), BstrArgument(parameters.Get()), LongArgument(SW_HIDE)});
    // As with ShellExecute, a value above 32 means the program was started and anything up to 32
    // is an error code.
    EXPECT_GT(LongOf(started), 32);

    Bstr missing(L"C:\\no\\such\\program.exe");
    BSTR missingSlot = missing.Get();
    comkit::Variant failed = common.Call(L"RunProgram", {ByRef(&missingSlot)});
    EXPECT_EQ(V_VT(&failed.get()), VT_I4);
    EXPECT_LE(LongOf(failed), 32);
}

TEST_F(CommonFunctionsTest, UnknownMembersAreReportedByName) {
    common.Call(L"NoSuchMember");
    // The name lookup itself fails, so no member is invoked.
    EXPECT_EQ(common.lastResult(), DISP_E_UNKNOWNNAME);
}

// Closes this thread's dialog as the user's Cancel button would.
BOOL CALLBACK CancelDialog(HWND window, LPARAM cancelled) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // #32770 is the window class of standard dialogs. TRUE goes on to the next window of the
    // thread, FALSE further down ends the search.
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    // Posted, not sent: the dialog handles the command in its own loop once the timer callback has
    // returned.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    *reinterpret_cast<bool*>(cancelled) = true;
    return FALSE;
}

TEST_F(CommonFunctionsTest, FolderBrowseCancelledGivesTheEmptyText) {
    for (bool newFolderButton : {true, false}) {
        bool cancelled = false;
        comkit::ThreadTimer canceller;
        // The picker's modal loop runs this thread's timers.
        canceller.Start(100, [&] { EnumThreadWindows(GetCurrentThreadId(), &CancelDialog, reinterpret_cast<LPARAM>(&cancelled)); });
        Bstr caption(L"Pick a folder");
        comkit::Variant chosen = common.Call(
            L"FolderBrowse", {LongArgument(0), BstrArgument(caption.Get()), BoolArgument(newFolderButton)});
        canceller.Stop();
        // Proves that a dialog really was shown and cancelled. An empty text alone could also come
        // from a call that never opened one.
        EXPECT_TRUE(cancelled);
        EXPECT_HRESULT_SUCCEEDED(common.lastResult());
        EXPECT_EQ(TextOf(chosen), L"");
    }
}

TEST_F(CommonFunctionsTest, OpenFolderAlwaysGivesZero) {
    Bstr missing(L"C:\\no\\such\\folder");
    BSTR slot = missing.Get();
    comkit::Variant result = common.Call(L"OpenFolder", {ByRef(&slot)});
    EXPECT_HRESULT_SUCCEEDED(common.lastResult());
    // The missing folder shows neither in the HRESULT nor in the result, so a caller cannot learn
    // of it from this member.
    EXPECT_EQ(LongOf(result), 0);
}

TEST_F(CommonFunctionsTest, EarlyBoundClientsCallThroughTheGeneratedHeader) {
    comkit::ComPtr<_Common> direct;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_Common, nullptr, CLSCTX_INPROC_SERVER, IID__Common, direct.PutVoid()));
    Bstr path(L"C:\\a\\b.TXT");
    BSTR slot = path.Get();
    Bstr name;
    // Called through the interface, the member returns an HRESULT and hands its text back through
    // the last parameter, which the Bstr then owns.
    ASSERT_HRESULT_SUCCEEDED(direct->GetFileName(&slot, name.Put()));
    EXPECT_EQ(name.Text(), L"\\b.TXT");
    Bstr extension;
    ASSERT_HRESULT_SUCCEEDED(direct->GetFileExtension(&slot, extension.Put()));
    EXPECT_EQ(extension.Text(), L".txt");
}

}  // namespace
