// The COM class Common: stateless file, path, environment and shell helpers.
#pragma once

#include "libs/comkit/dual_object.h"

#include "CommonFuncs.h"

namespace veltrane::common {

// Each method returns E_POINTER for a null result pointer before doing any work. Strings handed
// out through result belong to the caller, as usual for BSTR out parameters.
class CommonObject final : public comkit::DualObject<_Common> {
public:
    HRESULT STDMETHODCALLTYPE IsFileExists(BSTR* sSource, VARIANT_BOOL* result) override;
    // rExeName is optional and is written only if its variant type can take a string.
    HRESULT STDMETHODCALLTYPE AppPath(VARIANT* rExeName, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE ExeName(BSTR* result) override;
    HRESULT STDMETHODCALLTYPE Environ(BSTR* rExpression, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR* rPath, BSTR* result) override;
    HRESULT STDMETHODCALLTYPE GetFileExtension(BSTR* rFile, BSTR* result) override;
    // rPath is a one-dimensional byte array; result tells whether an extension was found.
    HRESULT STDMETHODCALLTYPE GetFileExtensionEx(SAFEARRAY** rPath, BSTR* rExtention, VARIANT_BOOL* result) override;
    HRESULT STDMETHODCALLTYPE OpenFolder(BSTR* rFolder, VARIANT_BOOL InANewWindow, LONG* result) override;
    // result carries the ShellExecute code, where values above 32 mean success.
    HRESULT STDMETHODCALLTYPE RunProgram(BSTR* rFile, BSTR rParams, LONG rOpenStyle, BSTR rAction, LONG rHwnd,
                                         LONG* result) override;
    HRESULT STDMETHODCALLTYPE FolderBrowse(LONG rsHWND, BSTR rsCaption, VARIANT_BOOL NewFolderButton,
                                           VARIANT_BOOL rsIncludeFiles, BSTR* result) override;
};

}  // namespace veltrane::common
