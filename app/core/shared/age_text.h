// The home page's texts that depend on time: how long ago something
// happened, the elapsed scan time, the protection status line and the
// last-update and last-scan values. The language texts come through a lookup
// so that this stays portable and testable without a language store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::app {

using TextLookup = std::function<std::wstring(const std::wstring& key)>;

// "TEXT_AGO_DAY(S)", "..._HOUR(S)", "..._MINUTE(S)", "..._SECOND(S)" by the
// largest unit of the span (in days); plural texts get the number in place
// of "/RPL1/", singular texts are shown as they are.
std::wstring TimeAgoText(double elapsedDays, const TextLookup& text);

// "1h 2m 3s", with "Nd " in front once a whole day has passed.
std::wstring ElapsedTimeText(double elapsedDays);

// True when the span is longer than 15 days (exactly 15 days is not).
bool IsOutOfDate(double elapsedDays);

struct ProtectionStatus {
    std::wstring textKey;
    int32_t statusLevel = 0;  // 1 threats waiting, 2 fully protected, 0 anything else
    bool outOfDate = false;
};

// lastUpdate is the stored "LAST_UPDATE" text; now is the present date value.
ProtectionStatus ChooseProtectionStatus(const std::wstring& lastUpdate, double now,
                                        const std::wstring& pendingThreats, int32_t rtProtection,
                                        int32_t fullScanRun);

// The database line of the home page; outOfDate comes in from the status
// line and goes out True when no update was ever stored.
std::wstring LastUpdateText(const std::wstring& lastUpdate, double now, const std::wstring& databaseVerStr,
                            bool& outOfDate, const TextLookup& text);

// The last-scan value; neverScanned goes out True when no scan is stored.
std::wstring LastScanText(const std::wstring& lastScan, double now, bool& neverScanned, const TextLookup& text);

// The language key of a report's action code; empty for unknown codes.
std::wstring ReportActionKey(int32_t actionCode);
// Its text: 0 no action, 1 removed, 2 quarantined, anything else empty.
std::wstring ReportActionText(int32_t actionCode, const TextLookup& text);

// Stored dates shorter than 3 characters mean "none yet".
inline bool HasStoredDate(const std::wstring& stored) { return stored.size() >= 3; }

}  // namespace veltrane::app
