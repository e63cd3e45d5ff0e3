// Stopping the background process and the engines before the signature
// database is replaced, and starting the background process again (it starts
// the engines itself). Once stopped, the background process is started again
// when the guard goes, whatever path the install took.
#pragma once

#include <string>

namespace veltrane::updater {

class ProtectionStop {
public:
    explicit ProtectionStop(std::wstring programFolder) : programFolder_(std::move(programFolder)) {}
    ~ProtectionStop() { RestartIfStopped(); }
    ProtectionStop(const ProtectionStop&) = delete;
    ProtectionStop& operator=(const ProtectionStop&) = delete;

    // Ends Drovask.exe, then every Engine.dll of the program folder, and
    // waits until they are gone. False when one of them would not end.
    bool Stop();
    void RestartIfStopped();

private:
    std::wstring programFolder_;
    bool stopped_ = false;
};

// "<folder>\Drovask.exe -Embedding", minimized, not waited for.
bool StartBackgroundProcess(const std::wstring& programFolder);

}  // namespace veltrane::updater
