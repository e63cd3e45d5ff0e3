/*
 * Holds one string, empty until first set; a reference kept from ScanLocation shows later changes
 * too.
 */
#include "app/core/shared/scan_location.h"

namespace veltrane::app {
namespace {

std::wstring& Stored() {
    static std::wstring location;
    return location;
}

}  // namespace

const std::wstring& ScanLocation() { return Stored(); }

void SetScanLocation(std::wstring location) { Stored() = std::move(location); }

}  // namespace veltrane::app
