// AppCommon: the main program's one Common object (Common.dll's folder
// browser and program runner), created on first use and shared by every
// window that needs it. It is let go, with the program's picture store, by
// ReleaseAppComObjects before the program leaves its COM apartment: a
// static released by the runtime after that calls into an unloaded library.
#pragma once

#include "libs/comkit/com_ptr.h"

#include "CommonFuncs.h"

#include <string>

namespace veltrane::app {

// The program's Common object (created on the first call and kept); the
// reason when it cannot be created.
[[nodiscard]] HRESULT GetAppCommon(comkit::ComPtr<_Common>& common);

// The folder browser of the program's Common object (folders only, no
// new-folder button), owned by `owner`: the chosen folder, empty when the
// user cancelled; the reason when it cannot be shown.
[[nodiscard]] HRESULT BrowseForFolder(HWND owner, const std::wstring& caption, std::wstring& folder);

// Lets go of the program's shared COM objects: the Common object and the
// picture store (AppResourceBag). Later calls create them again.
void ReleaseAppComObjects();

}  // namespace veltrane::app
