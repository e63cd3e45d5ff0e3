/*
 * Holds one file-wide handle to the request file and sends scan requests through it. Opening has
 * to come first: without a handle a write returns false at once. A write builds the request,
 * encodes it to bytes and replaces the old content from the start of the file.
 */
#include "app/core/scan/scan_params_file.h"

#include "app/core/config/scan_params_seam.h"
#include "libs/win32/scoped_handles.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/scan/windows_ansi_codec.h"
#include "libs/win32/program_paths.h"
#include "app/core/shared/timed_wait.h"

#include <windows.h>

namespace veltrane::app {

namespace {

win32::ScopedHandle g_file;
ScanRequestError g_lastError = ScanRequestError::None;

}  // namespace

std::wstring ScanParamsFilePath() { return win32::WindowsFolder() + L"\\Temp\\___avscanstruct.sys"; }

bool OpenScanParamsFile() {
    g_file.Close();
    // Shared so the engine can read it while this program keeps it open.
    g_file.Reset(CreateFileW(ScanParamsFilePath().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(g_file);
}

bool CloseScanParamsFile() {
    // Read before Close empties the handle. The delete comes after the close because the file was
    // opened without delete sharing.
    const bool wasOpen = static_cast<bool>(g_file);
    g_file.Close();
    PumpPendingMessages();
    if (wasOpen) DeleteFileW(ScanParamsFilePath().c_str());
    return true;
}

bool IsScanParamsFileOpen() { return static_cast<bool>(g_file); }

bool WriteScanParams(const ScanParams& params) {
    // Cleared first, so only a refusal by BuildScanRequest leaves a reason behind.
    g_lastError = ScanRequestError::None;
    if (!g_file) return false;
    const BuiltScanRequest built = BuildScanRequest(params, WindowsAnsiCodec());
    if (!built.request) {
        g_lastError = built.error;
        return false;
    }
    const auto bytes = EncodeScanRequest(*built.request);
    DWORD written = 0;
    // OPEN_ALWAYS keeps existing content, so SetEndOfFile must cut off whatever a longer earlier
    // file left after these bytes.
    return SetFilePointer(g_file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
           WriteFile(g_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && SetEndOfFile(g_file.get()) && FlushFileBuffers(g_file.get());
}

bool WriteScanParams() { return WriteScanParams(CurrentScan().params); }

ScanRequestError LastScanRequestError() { return g_lastError; }

void ConnectScanParamsFile() { SetScanParamsFileSteps(&OpenScanParamsFile, &CloseScanParamsFile); }

}  // namespace veltrane::app
