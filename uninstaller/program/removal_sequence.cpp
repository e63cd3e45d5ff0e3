#include "uninstaller/program/removal_sequence.h"

#include "suite/siteblock/site_block.h"
#include "suite/files/engine_work_folders.h"
#include "libs/win32/message_pump.h"
#include "suite/processes/process_control.h"
#include "uninstaller/program/com_registration_sweep.h"
#include "uninstaller/program/component_unregister.h"

namespace veltrane::uninstall {
namespace {

// Each pass ends what runs; a later pass catches a program that one of the
// others started again meanwhile (the updater starts the background process).
constexpr int kStopPasses = 3;

std::vector<std::wstring> StopSuitePrograms(const std::wstring& product, const app::DeviceTable& drives, DWORD waitMs) {
    std::vector<std::wstring> left;
    for (int pass = 0; pass < kStopPasses; ++pass) {
        left.clear();
        size_t found = 0;
        for (const wchar_t* file : SuiteProgramFiles()) {
            const std::wstring path = product + L"\\" + file;
            const app::EndProcessesResult ended = app::KillProcessByPath(path, drives, waitMs);
            found += ended.found;
            if (!ended.allGone) left.push_back(path);
            win32::DoEvents();
        }
        if (found == 0) break;
    }
    return left;
}

// As the background process does with both lists switched off: the block
// goes in one atomic replacement. The backup then holds the file as it was
// with the block, which is ours to remove; a backup is kept when the file
// could not be rewritten.
void RemoveHostsBlock(const std::wstring& windowsFolder, RestartRemoval& later) {
    siteblock::SiteBlocker blocker(windowsFolder, nullptr, nullptr);
    const siteblock::SiteBlockResult result = blocker.ApplySiteBlock(false, false);
    if (result == siteblock::SiteBlockResult::Written || result == siteblock::SiteBlockResult::Unchanged)
        ForceDeleteFile(blocker.BackupPath(), later);
    siteblock::FlushDnsCache();
}

void RemoveComponents(const std::wstring& product, RestartRemoval& later) {
    for (const wchar_t* library : ComponentLibraries()) {
        const std::wstring path = product + L"\\" + library;
        // Libraries the installation did not lay down are skipped quietly.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        static_cast<void>(UnregisterComponent(path));
        win32::DoEvents();
        ForceDeleteFile(path, later);
    }
    // Whatever a library could not take away itself (missing, no export,
    // hanging) still points into the product folder: it goes here.
    static_cast<void>(RemoveComRegistrationsIn(product));
}

void RemoveFilesAndFolders(const UninstallPaths& paths, RestartRemoval& later) {
    ForceDeleteFolder(paths.productFolder, later);
    // Names of the suite's own in the system's Temp: each goes as a file or
    // as a folder tree, whichever stands there.
    if (!paths.windowsFolder.empty())
        for (const std::wstring& leftover : TemporaryLeftovers(paths.windowsFolder))
            ForceDeleteFolder(leftover, later);
    win32::DoEvents();

    // The Start Menu folder holds the two shortcuts "Veltrane.lnk" and
    // "Uninstall.lnk"; older installations made it in the Start Menu itself,
    // today's in its Programs folder. The Desktop holds one shortcut file.
    for (const std::wstring* folder : {&paths.commonStartMenu, &paths.commonPrograms})
        if (!folder->empty()) ForceDeleteFolder(*folder + L"\\Veltrane", later);
    if (!paths.commonDesktop.empty()) ForceDeleteFile(paths.commonDesktop + L"\\Veltrane.lnk", later);
    win32::DoEvents();
}

}  // namespace

const std::vector<const wchar_t*>& SuiteProgramFiles() {
    static const std::vector<const wchar_t*> files{L"Drovask.exe", L"Engine.dll", L"Veltrane.exe", L"Update.exe",
                                                   L"Quenlit.dll"};
    return files;
}

const std::vector<const wchar_t*>& ComponentLibraries() {
    static const std::vector<const wchar_t*> libraries{
        L"Libraries\\Common.dll",  L"Libraries\\Kaldur.dll",  L"Libraries\\Graph.dll",   L"Libraries\\Pelvine.dll",
        L"Libraries\\Sorrath.dll", L"Libraries\\Orbrin.dll",  L"Libraries\\Tessarn.dll", L"Libraries\\Mirrask.dll",
        L"Libraries\\comctl32.dll", L"System\\Nuvrex.dll",    L"System\\Registry.dll",   L"System\\System.dll",
        L"System\\Oskeld.dll",     L"System\\Trammik.dll",    L"System\\Vombrel.dll",
        // Last: the drawn controls, which the other libraries' pages use.
        L"Libraries\\Pallisk.dll",
    };
    return libraries;
}

std::vector<std::wstring> TemporaryLeftovers(const std::wstring& windowsFolder) {
    const std::wstring temp = windowsFolder + L"\\Temp\\";
    std::vector<std::wstring> leftovers{
        temp + L"___avtmpfile.buff",
        temp + L"___avscanstruct.sys",        // the main program's scan request
        temp + L"__qo_system_tmpuse_c",       // the updater's work folder
    };
    // The engines' archive work folders, one per kind of scan and per drive.
    for (std::wstring folder : files::EngineWorkFolders(windowsFolder)) {
        while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
        leftovers.push_back(folder);
    }
    return leftovers;
}

RemovalOutcome RunRemoval(const RemovalOptions& options, const app::DeviceTable& drives, RestartRemoval& later) {
    RemovalOutcome outcome;
    const UninstallPaths& paths = options.paths;
    if (paths.productFolder.empty()) return outcome;

    outcome.programsLeft = StopSuitePrograms(paths.productFolder, drives, options.programEndWaitMs);
    Sleep(2000);
    if (!paths.windowsFolder.empty()) RemoveHostsBlock(paths.windowsFolder, later);
    RemoveComponents(paths.productFolder, later);
    Sleep(2000);
    RemoveFilesAndFolders(paths, later);
    Sleep(1000);
    outcome.keysLeft = CleanRegistry(options.startCommand).keysLeft;
    Sleep(1000);
    outcome.filesLeft = later.unscheduled();
    outcome.partial = later.anyLeft() || !outcome.programsLeft.empty();
    return outcome;
}

}  // namespace veltrane::uninstall
