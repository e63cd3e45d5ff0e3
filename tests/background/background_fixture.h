// What the background tests share: a private program folder with the stub
// engine as "Engine.dll" and the two databases, a private Windows folder,
// and waits that keep this thread's messages running.
#pragma once

#include "background/core/background_settings.h"
#include "tests/support/temp_folder.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace veltrane::testing {

// The test programs' folder (the stub engine is built there).
std::filesystem::path TestProgramsFolder();

class BackgroundProgramFolder {
public:
    // withDrovask also copies the built Drovask.exe in.
    explicit BackgroundProgramFolder(bool withDrovask = false);
    const std::filesystem::path& path() const { return folder_.path(); }
    std::wstring wpath() const { return folder_.wpath(); }
    // Process ids of the stub engines started for the drive code (97 = a),
    // read from their marks.
    std::set<DWORD> EngineMarks(int driveCode) const;

private:
    TempFolder folder_;
};

// A Windows folder with "Temp" and "System32\drivers\etc".
class PrivateWindowsFolder {
public:
    PrivateWindowsFolder();
    const std::filesystem::path& path() const { return folder_.path(); }
    std::wstring wpath() const { return folder_.wpath(); }
    std::filesystem::path hosts() const { return path() / "System32" / "drivers" / "etc" / "hosts"; }
    std::filesystem::path etc() const { return hosts().parent_path(); }

private:
    TempFolder folder_;
};

// Values a test sets by name, shared with the reader the form is given: the
// form's next read sees a value set after it loaded.
using SettingValues = std::shared_ptr<std::map<std::wstring, int32_t>>;
background::SettingReader SettingTableReader(SettingValues values);

// Lets messages run until the condition holds or the time is up; the
// condition's last value.
bool WaitWhilePumping(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

bool ProcessRunning(DWORD processId);
void KillProcess(DWORD processId);

}  // namespace veltrane::testing
