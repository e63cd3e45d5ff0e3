// AppResourceBag: the main program's one picture store (Mirrask.dll's
// ResourceBag), created on first use and shared by every window that shows
// the suite's numbered pictures.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <windows.h>

namespace veltrane::app {

// The picture of a numbered id (1 to 151). Fails with the reason when the
// store cannot be created or has no such picture; the store is created on
// the first call and kept.
[[nodiscard]] HRESULT GetAppPicture(LONG id, comkit::ComPtr<IUnknown>& picture);

// Lets go of the store (before the program leaves its COM apartment). A
// later call of GetAppPicture creates it again.
void ReleaseAppResourceBag();

}  // namespace veltrane::app
