/*
 * Creates the malware type table and the threat actions on first use and shares them program-wide;
 * the actions hold the table by reference, so lists filled after a reload show the new texts.
 */
#include "app/core/threats/program_threats.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/reports/mod_reports.h"

namespace veltrane::app {

namespace {

std::wstring LanguageText(const std::wstring& key) { return Lang().GetText(key); }

}  // namespace

classification::MalwareTypeTable& ProgramMalwareTypes() {
    static classification::MalwareTypeTable types;
    return types;
}

void LoadMalwareTypeTable() {
    ProgramMalwareTypes().LoadMalwareTypeTable(
        [](std::wstring_view key) { return Lang().GetText(std::wstring(key)); });
}

std::wstring GetMalwareTypeAndRisk(const std::wstring& name, std::wstring& risk) {
    return ProgramMalwareTypes().GetMalwareTypeAndRisk(name, risk);
}

ThreatActions& ProgramThreatActions() {
    // The initialiser runs once, so the report writer is set before any caller gets the object.
    static ThreatActions& actions = []() -> ThreatActions& {
        static ThreatActions made(Config().malwareDb(), Config().programFolder(), &LanguageText,
                                  ProgramMalwareTypes());
        // The text is read at each call, after TakeActionOnThreats has rebuilt it.
        made.SetReportWriter([] { WriteScanReport(kMainReports, made.ThreatListText()); });
        return made;
    }();
    return actions;
}

}  // namespace veltrane::app
