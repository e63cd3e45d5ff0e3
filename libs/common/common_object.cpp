/*
 * Answers file, path, environment and shell requests from automation callers and keeps nothing
 * between calls. Incoming text is copied into a std::wstring, goes through the path helpers as
 * char16_t text where it has to be split, and returns as a BSTR. The helpers in the unnamed
 * namespace carry out these conversions for the methods after them. A failing platform call
 * usually still yields S_OK with an empty or false result, whereas a null result pointer is
 * refused with E_POINTER.
 */
#include "libs/common/common_object.h"

#include "libs/comkit/bstr.h"
#include "libs/common/path_text.h"

#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include <memory>
#include <vector>

namespace veltrane::common {
namespace {

using comkit::AssignBstr;
using comkit::Bstr;

// Copies unit by unit without converting: wchar_t is a 16-bit UTF-16 unit on Windows, so ToU16 and
// ToWide lose nothing in either direction.
std::u16string ToU16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A null slot reads as empty text, which lets methods accept a null input pointer without a check
// of their own.
std::wstring TextOf(const BSTR* slot) { return slot ? Bstr::ToString(*slot) : std::wstring(); }

// Window handles cross the automation boundary as 32-bit numbers; the
// platform keeps them sign-extended on 64-bit systems.
HWND WindowFromLong(LONG value) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)); }

// On truncation the platform returns the full buffer size, so only a length below the size proves
// that the path is complete. The buffer doubles until then: 260, 520, 1040 characters. A return of
// 0 is a failure and gives an empty path.
std::wstring ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ExtensionOf(std::wstring_view file) { return LowerCase(ToWide(LastDotPart(ToU16(file)))); }

// The [in, out, optional] variant of AppPath: written back only when the
// caller passed a string variable (by reference) or a string value.
void WriteBackText(VARIANT* slot, const std::wstring& text) {
    // A null slot, or one of a type not handled here, is left untouched; an omitted optional
    // argument therefore costs the caller no error.
    if (!slot) return;
    if (V_VT(slot) == (VT_BSTR | VT_BYREF) && V_BSTRREF(slot)) {
        AssignBstr(V_BSTRREF(slot), text);
    } else if (V_VT(slot) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(slot)) {
        // The caller passed a Variant variable, which may hold any type. Clearing it first
        // releases the old content; the new string then belongs to that variable.
        VARIANT* target = V_VARIANTREF(slot);
        VariantClear(target);
        V_VT(target) = VT_BSTR;
        V_BSTR(target) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (V_VT(slot) == VT_BSTR) {
        AssignBstr(&V_BSTR(slot), text);
    }
}

// The shell allocates item lists with the COM task allocator, so they must go back through
// CoTaskMemFree and not delete.
struct ItemIdList {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

}  // namespace

// Searches instead of opening, so a file locked by another process is still found. Directories
// match too, and so does a wildcard pattern with at least one hit.
HRESULT CommonObject::IsFileExists(BSTR* sSource, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(TextOf(sSource).c_str(), &found);
    const bool exists = search != INVALID_HANDLE_VALUE;
    // Only a successful search owns a handle to close.
    if (exists) FindClose(search);
    *result = comkit::ToVariantBool(exists);
    return S_OK;
}

// Returns the folder of the running executable, not of this DLL, because ProgramPath asks for the
// null module. The file name goes to rExeName as a second result when the split finds one.
HRESULT CommonObject::AppPath(VARIANT* rExeName, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    ProgramPathParts parts = SplitProgramPath(ToU16(ProgramPath()));
    if (parts.fileName) WriteBackText(rExeName, ToWide(*parts.fileName));
    return AssignBstr(result, ToWide(parts.folder));
}

HRESULT CommonObject::ExeName(BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    ProgramPathParts parts = SplitProgramPath(ToU16(ProgramPath()));
    return AssignBstr(result, parts.fileName ? ToWide(*parts.fileName) : std::wstring());
}

HRESULT CommonObject::Environ(BSTR* rExpression, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    const std::wstring name = TextOf(rExpression);
    std::wstring value;
    // The first call returns the size including the terminator, the second the length without it:
    // "abc" gives 4, then 3. If the value grows in between, the second result is no longer below
    // needed and the variable reads as empty.
    DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed > 0) {
        std::vector<wchar_t> buffer(needed);
        DWORD length = GetEnvironmentVariableW(name.c_str(), buffer.data(), needed);
        if (length > 0 && length < needed) value.assign(buffer.data(), length);
    }
    // One-character values count as absent, as the suite has always read them.
    if (value.size() < 2) value.clear();
    return AssignBstr(result, value);
}

HRESULT CommonObject::GetFileName(BSTR* rPath, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return AssignBstr(result, ToWide(FileNamePart(ToU16(TextOf(rPath)))));
}

HRESULT CommonObject::GetFileExtension(BSTR* rFile, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    return AssignBstr(result, ExtensionOf(TextOf(rFile)));
}

// Takes a file name held in a byte array. Unusable input is answered with S_OK and false, and
// rExtention stays as it was. A name without an extension also gives false, but rExtention is then
// overwritten with the empty text.
HRESULT CommonObject::GetFileExtensionEx(SAFEARRAY** rPath, BSTR* rExtention, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    SAFEARRAY* array = rPath ? *rPath : nullptr;
    // The bytes are read as one flat run, which holds only for a single dimension of one-byte
    // elements.
    if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return S_OK;
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return S_OK;
    if (upper < lower) return S_OK;
    // Bounds are inclusive and need not start at 0: 1 to 260 gives 260 bytes. Widening before the
    // subtraction keeps a negative lower bound from overflowing LONG.
    const size_t count = static_cast<size_t>(upper) - static_cast<size_t>(lower) + 1;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return S_OK;
    std::optional<std::u16string> name =
        NameBeforeTerminator(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), count));
    // The name is already an own copy, so the array is unlocked before the first return that
    // follows the access.
    SafeArrayUnaccessData(array);
    if (!name || !rExtention) return S_OK;
    const std::wstring extension = ExtensionOf(ToWide(*name));
    if (FAILED(AssignBstr(rExtention, extension))) return S_OK;
    *result = comkit::ToVariantBool(!extension.empty());
    return S_OK;
}

HRESULT CommonObject::OpenFolder(BSTR* rFolder, VARIANT_BOOL InANewWindow, LONG* result) {
    if (!result) return E_POINTER;
    *result = 0;
    comkit::ComPtr<IShellDispatch> shell;
    if (FAILED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellDispatch,
                                shell.PutVoid()))) {
        return S_OK;
    }
    // The shell methods take the folder as a VARIANT, so the path is wrapped as a BSTR first.
    comkit::Variant folder;
    V_VT(&folder) = VT_BSTR;
    V_BSTR(&folder) = SysAllocString(TextOf(rFolder).c_str());
    if (InANewWindow != VARIANT_FALSE) {
        shell->Explore(folder.get());
    } else {
        shell->Open(folder.get());
    }
    return S_OK;
}

// The HRESULT stays S_OK even when nothing starts; callers must look at result. ShellExecute
// reports success as a value above 32 and errors as 32 or less, for example 2 for a file that was
// not found.
HRESULT CommonObject::RunProgram(BSTR* rFile, BSTR rParams, LONG rOpenStyle, BSTR rAction, LONG rHwnd, LONG* result) {
    if (!result) return E_POINTER;
    const std::wstring file = TextOf(rFile);
    const std::wstring parameters = Bstr::ToString(rParams);
    const std::wstring verb = Bstr::ToString(rAction);
    // An empty verb becomes null, which selects the default action of the file type.
    HINSTANCE outcome = ShellExecuteW(WindowFromLong(rHwnd), verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, rOpenStyle);
    *result = static_cast<LONG>(reinterpret_cast<INT_PTR>(outcome));
    return S_OK;
}

HRESULT CommonObject::FolderBrowse(LONG rsHWND, BSTR rsCaption, VARIANT_BOOL NewFolderButton,
                                   VARIANT_BOOL rsIncludeFiles, BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // The dialog structure keeps only a pointer to this text, so the string has to live until the
    // dialog closes.
    const std::wstring caption = Bstr::ToString(rsCaption);
    BROWSEINFOW info{};
    info.hwndOwner = WindowFromLong(rsHWND);
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    if (NewFolderButton != VARIANT_FALSE) info.ulFlags |= BIF_NEWDIALOGSTYLE;
    if (rsIncludeFiles != VARIANT_FALSE) info.ulFlags |= BIF_BROWSEINCLUDEFILES;
    std::unique_ptr<ITEMIDLIST, ItemIdList> chosen(SHBrowseForFolderW(&info));
    std::wstring path;
    // Null means that the user cancelled; the caller then receives an empty string. An item
    // without a file system path gives the same.
    if (chosen) {
        std::vector<wchar_t> buffer(32768);
        if (SHGetPathFromIDListW(chosen.get(), buffer.data())) path = buffer.data();
        // Callers can append a file name directly: "C:\Data" becomes "C:\Data\", while the root
        // "C:\" already ends that way and stays.
        if (!path.empty() && path.back() != L'\\') path += L'\\';
    }
    return AssignBstr(result, path);
}

}  // namespace veltrane::common
