// Helpers for tests of the COM component libraries: an apartment, a library
// registered for the length of a test, late-bound calls by name and an event
// sink that records what it hears. Other component libraries' tests link
// veltrane_com_test_support as well.
#pragma once

#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"
#include "libs/comkit/event_sink.h"

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// The staged component library, e.g. L"Libraries\\Common.dll".
std::filesystem::path StagedLibrary(const wchar_t* relative);

// Loads the library and runs its DllRegisterServer; unregisters and unloads
// it again when the object goes away.
class RegisteredLibrary {
public:
    explicit RegisteredLibrary(const std::filesystem::path& dll);
    ~RegisteredLibrary();
    RegisteredLibrary(const RegisteredLibrary&) = delete;
    RegisteredLibrary& operator=(const RegisteredLibrary&) = delete;

    HRESULT registration() const { return registered_; }
    // The library's own DllCanUnloadNow: S_OK once no object or lock is left.
    HRESULT CanUnloadNow() const;

private:
    HMODULE module_ = nullptr;
    HRESULT registered_ = E_FAIL;
};

// Several staged libraries registered together (e.g. L"Libraries\\Graph.dll")
// for as long as the object lives, unregistered in the reverse order.
class RegisteredLibraries {
public:
    explicit RegisteredLibraries(std::initializer_list<const wchar_t*> relativePaths);
    RegisteredLibraries(const RegisteredLibraries&) = delete;
    RegisteredLibraries& operator=(const RegisteredLibraries&) = delete;
    ~RegisteredLibraries();

    // S_OK, or the first library's failure.
    HRESULT registration() const;

private:
    std::vector<std::unique_ptr<RegisteredLibrary>> libraries_;
};

// The libraries the main program's windows are built from: the host and its
// timers, drawing, pictures and the controls.
class WindowLibraries : public RegisteredLibraries {
public:
    WindowLibraries();
};

// An object created by ProgID, called by member name through IDispatch.
class LateBound {
public:
    explicit LateBound(const wchar_t* progId);
    explicit LateBound(comkit::ComPtr<IDispatch> object) : object_(std::move(object)) {}

    bool created() const { return static_cast<bool>(object_); }
    IDispatch* get() const { return object_.Get(); }
    HRESULT creation() const { return creation_; }

    // Arguments in their natural order; a VT_BYREF argument lets the member
    // write back. The HRESULT of Invoke goes to lastResult().
    comkit::Variant Call(const wchar_t* member, std::vector<VARIANT> arguments = {});
    comkit::Variant Get(const wchar_t* property);
    HRESULT Put(const wchar_t* property, VARIANT value);
    HRESULT lastResult() const { return lastResult_; }
    void Release() { object_.Reset(); }

private:
    HRESULT Invoke(const wchar_t* member, WORD flags, std::vector<VARIANT>& arguments, VARIANT* result);

    comkit::ComPtr<IDispatch> object_;
    HRESULT creation_ = E_FAIL;
    HRESULT lastResult_ = S_OK;
};

// Plain argument values for LateBound (the callee never owns them: BSTRs
// made here are freed by the BstrArgument holder).
VARIANT LongArgument(LONG value);
VARIANT BoolArgument(bool value);
VARIANT BstrArgument(BSTR value);
VARIANT ByRef(BSTR* slot);

std::wstring TextOf(const comkit::Variant& value);
LONG LongOf(const comkit::Variant& value);
bool BoolOf(const comkit::Variant& value);

// The event sink of the programs, counting what it hears.
using comkit::EventSink;

// Pumps this thread's messages until the condition holds or the time-out
// passes; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);

}  // namespace veltrane::testing
