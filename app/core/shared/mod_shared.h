// ModShared and ModUpdate as the windows call them: the routines of the
// shared text and window modules bound to the program's configuration,
// language texts and runners.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app {

// Level of the home page's status line: 1 threats are waiting, 2 fully
// protected, 0 anything else (set by GetProtectionStatusText).
int32_t StatusLevel();
// The elapsed scan time as shown (set by UpdateElapsedTime).
const std::wstring& ScanElapsedText();

// The present moment as a date value, and as the text stored in the
// "LAST_SCAN" and "LAST_UPDATE" rows.
double Now();
std::wstring NowText();

bool HasLastUpdate();
std::wstring GetLastUpdateText(bool& outOfDate);
std::wstring GetLastScanText(bool& neverScanned);
// The status sentence; the result tells whether the database is out of date.
bool GetProtectionStatusText(std::wstring& status, const std::wstring& pendingThreats);
std::wstring GetTimeAgoText(double date);
void UpdateElapsedTime(double scanElapsedTime);
std::wstring GetReportActionText(int32_t actionCode);
// Plays a sound of "\Media\Sounds\" when the AppSounds setting is on.
void PlayAppSound(const std::wstring& name);
// Starts the help viewer on the topic in the active language's help folder.
void OpenHelpPage(int32_t topic);

// ModUpdate: the pauses before the program closes for an update. The label
// is whatever shows the caption; the waits keep messages flowing.
bool PauseBeforeUpdate();
bool ShowUpdateClosing(const std::function<void(const std::wstring& caption)>& setLabelCaption);

}  // namespace veltrane::app
