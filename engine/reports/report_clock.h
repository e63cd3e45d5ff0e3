#pragma once

#include "engine/reports/report_text.h"

#include <windows.h>

#include <string>

namespace veltrane::engine {

// Where a report writer takes "now" from: the local time in the program,
// a fixed moment in tests.
class ReportClock {
public:
    virtual ~ReportClock() = default;
    virtual ReportMoment Now() const = 0;
};

class SystemReportClock final : public ReportClock {
public:
    ReportMoment Now() const override;
};

// The moment in the locale's general date format: short date, a blank and the
// long time; a moment of exactly midnight shows the date alone.
std::wstring FormatGeneralDate(const ReportMoment& moment, LCID locale);

}  // namespace veltrane::engine
