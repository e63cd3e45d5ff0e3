// The COM registrations whose server lies in the product folder: class ids
// with their ProgIDs, type libraries and the interfaces they describe. The
// uninstaller removes them after the libraries' own unregistration, so a
// library that could not unregister itself (missing, without the export,
// hanging) leaves no class behind that points at a deleted file. Only
// entries whose file lies inside the folder are touched: a class or a type
// library version goes whole only when every file it registers (each server,
// each locale's platform file) lies there; one that also registers another
// product's file loses only the suite's server or platform entries.
#pragma once

#include <cstddef>
#include <string>

namespace veltrane::uninstall {

struct ComSweepResult {
    size_t classes = 0;
    size_t typeLibraries = 0;
    size_t interfaces = 0;
};

ComSweepResult RemoveComRegistrationsIn(const std::wstring& folder);

// True when the registered server path (quoted or not, with arguments or
// not) names a file inside the folder, case ignored.
bool ServerLiesIn(const std::wstring& serverPath, const std::wstring& folder);

}  // namespace veltrane::uninstall
