// The threat part of ModScan as the program's windows call it: one type
// table in the active language, and one ThreatActions over the program's
// "trtexp.sys" whose actions on scan results write the scan report.
#pragma once

#include "suite/classification/malware_type_table.h"
#include "app/core/threats/threat_actions.h"

namespace veltrane::app {

classification::MalwareTypeTable& ProgramMalwareTypes();
// ModScan.LoadMalwareTypeTable: refills the type and risk texts from the
// active language; to be run each time the language texts are loaded.
void LoadMalwareTypeTable();
// ModScan.GetMalwareTypeAndRisk.
std::wstring GetMalwareTypeAndRisk(const std::wstring& name, std::wstring& risk);

ThreatActions& ProgramThreatActions();

}  // namespace veltrane::app
