// A ScanDisplay that records what the receiver shows, for the tests.
#pragma once

#include "app/core/interproc/scan_display.h"

#include <functional>
#include <string>
#include <vector>

namespace veltrane::testing {

class RecordingDisplay : public app::ScanDisplay {
public:
    void SetScanningObject(const std::wstring& text) override {
        objects.push_back(text);
        if (onObject) onObject(text);
    }
    void SetScanDone() override { ++scanDone; }
    void SetThreatDetected() override {
        ++threats;
        if (onThreat) onThreat();
    }
    void SetScanCountCaptions(const std::wstring& scanned, const std::wstring& detected) override {
        scannedCaption = scanned;
        detectedCaption = detected;
        if (onCounts) onCounts();
    }
    int32_t ActiveFrame() const override { return activeFrame; }
    void ShowProgressBar(int32_t min, int32_t max, int32_t value) override {
        barShown = true;
        barMin = min;
        barMax = max;
        barValue = value;
    }
    void SetProgressValue(int32_t value) override { barValue = value; }

    std::vector<std::wstring> objects;
    std::function<void(const std::wstring&)> onObject;
    // Called on each threat message, before the engine gets its reply.
    std::function<void()> onThreat;
    // Called on each count the window shows (the engine's counters among
    // them), before the engine gets its reply.
    std::function<void()> onCounts;
    int scanDone = 0, threats = 0;
    std::wstring scannedCaption, detectedCaption;
    int32_t activeFrame = app::kScanningScreen;
    bool barShown = false;
    int32_t barMin = -1, barMax = -1, barValue = -1;
};

}  // namespace veltrane::testing
