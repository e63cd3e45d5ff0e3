/*
 * Takes spans in days or stored dates, splits the time into units and picks language keys by the
 * result. ChooseProtectionStatus works out whether the database is out of date, and LastUpdateText
 * relies on that flag instead of testing the age again. Stored text is checked with HasStoredDate
 * before its age is shown, so a missing date gets its own sentence.
 */
#include "app/core/shared/age_text.h"

#include "suite/config/settings.h"
#include "suite/text/date_value.h"
#include "suite/text/list_text.h"
#include "suite/text/numeric_text.h"

namespace veltrane::app {

namespace {

// Only exactly 1 takes the singular, so a count of 0 is shown with the plural text.
std::wstring Counted(const TextLookup& text, const wchar_t* singular, const wchar_t* plural, int64_t n) {
    if (n == 1) return text(singular);
    return ReplacePlaceholder(text(plural), std::to_wstring(n));
}

// An unreadable stored date is treated as a span of none rather than failing.
double AgeOf(const std::wstring& stored, double now) {
    const auto date = ParseDateText(stored);
    return date ? now - *date : 0.0;
}

}  // namespace

std::wstring TimeAgoText(double elapsedDays, const TextLookup& text) {
    // The first unit that reaches 1 wins and the smaller ones are dropped, not rounded: 1.5 days
    // reads as one day.
    const Duration d = SplitDuration(elapsedDays);
    if (d.days >= 1) return Counted(text, L"TEXT_AGO_DAY", L"TEXT_AGO_DAYS", d.days);
    if (d.hours >= 1) return Counted(text, L"TEXT_AGO_HOUR", L"TEXT_AGO_HOURS", d.hours);
    if (d.minutes >= 1) return Counted(text, L"TEXT_AGO_MINUTE", L"TEXT_AGO_MINUTES", d.minutes);
    return Counted(text, L"TEXT_AGO_SECOND", L"TEXT_AGO_SECONDS", d.seconds);
}

// Hours, minutes and seconds appear even when zero, so half a day gives "12h 0m 0s".
std::wstring ElapsedTimeText(double elapsedDays) {
    const Duration d = SplitDuration(elapsedDays);
    std::wstring out;
    if (d.days >= 1) out = std::to_wstring(d.days) + L"d ";
    return out + std::to_wstring(d.hours) + L"h " + std::to_wstring(d.minutes) + L"m " + std::to_wstring(d.seconds) +
           L"s";
}

// The limit is 1,296,000 seconds; the comparison is strict, so 1,296,001 is over it.
bool IsOutOfDate(double elapsedDays) { return SplitDuration(elapsedDays).totalSeconds > 15 * 86400; }

ProtectionStatus ChooseProtectionStatus(const std::wstring& lastUpdate, double now,
                                        const std::wstring& pendingThreats, int32_t rtProtection,
                                        int32_t fullScanRun) {
    ProtectionStatus s;
    // Set before the early return for threats, so the flag is right for the database line in that
    // case too. Without a stored date it stays false, which is why the chain below tests for a
    // missing date separately.
    if (HasStoredDate(lastUpdate)) s.outOfDate = IsOutOfDate(AgeOf(lastUpdate, now));
    if (suite::LeadingNumber(pendingThreats) >= 1) {
        s.statusLevel = 1;
        s.textKey = L"TEXT_INFECTED_D";
        return s;
    }
    // Protection counts as the background process runs it: on for a stored 1
    // only. The full-scan flag is read the same way, so the three sentences
    // cover every pair but both on, and only that pair reaches protected.
    const bool protection = SwitchOn(rtProtection), fullScan = SwitchOn(fullScanRun);
    // The order sets the priority: with both switches on and an update 20 days old, the
    // out-of-date text is chosen and the level stays 0.
    if (!protection && !fullScan)
        s.textKey = L"TEXT_RTP_0_FS_0";
    else if (protection && !fullScan)
        s.textKey = L"TEXT_RTP_1_FS_0";
    else if (!protection && fullScan)
        s.textKey = L"TEXT_RTP_0_FS_1";
    else if (s.outOfDate)
        s.textKey = L"TEXT_DB_OUT_OF_DATE";
    else if (!HasStoredDate(lastUpdate))
        s.textKey = L"TEXT_DB_UPDATE_REQUIRED";
    else {
        s.textKey = L"TEXT_SUB_PROTECTED";
        s.statusLevel = 2;
    }
    return s;
}

std::wstring LastUpdateText(const std::wstring& lastUpdate, double now, const std::wstring& databaseVerStr,
                            bool& outOfDate, const TextLookup& text) {
    // A missing date overrides the flag passed in; otherwise the flag is left as the caller set
    // it.
    if (!HasStoredDate(lastUpdate)) {
        outOfDate = true;
        return text(L"TEXT_DB_DEFAULT_ACT_REQ");
    }
    if (outOfDate) return text(L"TEXT_LAST_UPDATE_OUTOFDATE_STR");
    return databaseVerStr + L" " +
           ReplacePlaceholder(text(L"TEXT_LAST_UPDATE_STR"), TimeAgoText(AgeOf(lastUpdate, now), text));
}

std::wstring LastScanText(const std::wstring& lastScan, double now, bool& neverScanned, const TextLookup& text) {
    if (!HasStoredDate(lastScan)) {
        neverScanned = true;
        return text(L"TEXT_NEVER_SCANNED");
    }
    // Written on both paths, so the caller's earlier value does not matter.
    neverScanned = false;
    return TimeAgoText(AgeOf(lastScan, now), text);
}

std::wstring ReportActionKey(int32_t actionCode) {
    switch (actionCode) {
        case 0: return L"TEXT_REPORT_NO_ACTION";
        case 1: return L"TEXT_REPORT_REMOVED";
        case 2: return L"TEXT_REPORT_QUA";
        default: return {};
    }
}

std::wstring ReportActionText(int32_t actionCode, const TextLookup& text) {
    const std::wstring key = ReportActionKey(actionCode);
    // An unknown code has an empty key, which is not passed to the lookup.
    return key.empty() ? std::wstring() : text(key);
}

}  // namespace veltrane::app
