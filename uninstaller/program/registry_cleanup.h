// What the suite leaves in the system's configuration: its two scheduled
// tasks, the Explorer context-menu entries for files and folders, the
// product's keys, the installer's key and the system's uninstall entry.
// A key is deleted only when nothing else is kept below it: a key that still
// holds other subkeys (someone else's) stays.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veltrane::uninstall {

// Starts one command line hidden, without waiting (the task commands).
using CommandStarter = std::function<void(const std::wstring& commandLine)>;

// The task commands as they are started.
std::vector<std::wstring> TaskDeletionCommands();

struct RegistryKeyStep {
    unsigned hive;         // 0x80000000 classes root, 0x80000002 local machine
    const wchar_t* key;
};

// The keys in the order they go: each key's known subkeys before the key.
const std::vector<RegistryKeyStep>& RegistryKeySteps();

struct RegistryCleanupResult {
    std::vector<std::wstring> keysLeft;  // keys that still exist afterwards
};

// Starts the two task commands, then deletes the keys.
RegistryCleanupResult CleanRegistry(const CommandStarter& startCommand);

// The real starter: "schtasks" from the system folder, hidden window.
void StartHidden(const std::wstring& commandLine);

}  // namespace veltrane::uninstall
