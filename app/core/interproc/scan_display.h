// What the engine message receiver shows on the window that started the
// scan. The main window (FrmMain) and the context-menu scan window (FrmRTP)
// implement it; a window ignores the members that do not apply to it.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::app {

class ScanDisplay {
public:
    virtual ~ScanDisplay() = default;

    // FrmMain.SetScanningObject: the object being scanned (at most 8192 characters).
    virtual void SetScanningObject(const std::wstring& text) = 0;
    // FrmMain.SetScanDone: the final message arrived while the scanning screen shows.
    virtual void SetScanDone() = 0;
    // FrmMain.SetThreatDetected / FrmRTP.SetThreatDetected: the detection bounce.
    virtual void SetThreatDetected() = 0;
    // The captions of FrmMain.LabScanned and FrmMain.LabDetected (decimal text).
    virtual void SetScanCountCaptions(const std::wstring& scanned, const std::wstring& detected) = 0;
    // ActiveFrame of the main window; 16 is the scanning screen.
    virtual int32_t ActiveFrame() const = 0;
    // FrmRTP.ProgrLoad: made visible with its range on the first byte count,
    // then given each progress value.
    virtual void ShowProgressBar(int32_t min, int32_t max, int32_t value) = 0;
    virtual void SetProgressValue(int32_t value) = 0;
};

// The main window's scanning screen.
constexpr int32_t kScanningScreen = 16;

}  // namespace veltrane::app
