#include "uninstaller/program/com_registration_sweep.h"

#include "outside/regaccess/reg_access.h"

#include <windows.h>

#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::uninstall {
namespace {

std::wstring Folded(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c == L'/') c = L'\\';
    }
    return text;
}

std::wstring ServerFile(std::wstring path) {
    if (!path.empty() && path.front() == L'"') {
        const size_t close = path.find(L'"', 1);
        return path.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return path;
}

bool SameText(const std::wstring& a, const std::wstring& b) { return Folded(a) == Folded(b); }

bool IsAbsolute(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool share = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    return drive || share;
}

// The path as the system resolves it ("." and ".." taken away), folded; empty
// for a relative path, which names no fixed file.
std::wstring Resolved(const std::wstring& path) {
    if (!IsAbsolute(path)) return {};
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return Folded(full);
}

// A type library version key's name and the "Version" an interface gives:
// "1.0" and "1.00" are the same; numbers are hexadecimal.
std::wstring VersionKey(const std::wstring& version) {
    const size_t dot = version.find(L'.');
    if (dot == std::wstring::npos) return Folded(version);
    const unsigned long major = std::wcstoul(version.substr(0, dot).c_str(), nullptr, 16);
    const unsigned long minor = std::wcstoul(version.substr(dot + 1).c_str(), nullptr, 16);
    return std::to_wstring(major) + L"." + std::to_wstring(minor);
}

// The subkeys of a key that each name one registered file (as their
// default value), split by whose they are: a subkey naming no file inside
// the folder, or none at all, counts as someone else's.
struct RegisteredFiles {
    std::vector<std::wstring> ours;  // full key paths
    bool foreign = false;

    void Add(const RegisteredFiles& more) {
        ours.insert(ours.end(), more.ours.begin(), more.ours.end());
        foreign = foreign || more.foreign;
    }
};

// A class names its files in its server subkeys; its other subkeys (ProgID,
// TypeLib, Version...) name no file.
bool ClassServerKeys(const std::wstring& name) {
    return SameText(name, L"InprocServer32") || SameText(name, L"LocalServer32");
}

// A type library locale holds one file per platform, and nothing else.
bool EveryKey(const std::wstring&) { return true; }

RegisteredFiles FilesRegisteredUnder(const RegAccess& registry, const std::wstring& key, const std::wstring& folder,
                                     bool (*namesFile)(const std::wstring&)) {
    RegisteredFiles files;
    for (const std::wstring& name : registry.SubkeyNames(kHiveClassesRoot, key)) {
        if (!namesFile(name)) continue;
        const std::wstring fileKey = key + L"\\" + name;
        const auto path = registry.ReadText(kHiveClassesRoot, fileKey, L"");
        if (path && ServerLiesIn(*path, folder))
            files.ours.push_back(fileKey);
        else
            files.foreign = true;
    }
    return files;
}

}  // namespace

bool ServerLiesIn(const std::wstring& serverPath, const std::wstring& folder) {
    std::wstring inside = Resolved(folder);
    while (!inside.empty() && inside.back() == L'\\') inside.pop_back();
    if (inside.empty()) return false;
    inside += L'\\';
    const std::wstring file = Resolved(ServerFile(serverPath));
    return file.size() > inside.size() && file.compare(0, inside.size(), inside) == 0;
}

ComSweepResult RemoveComRegistrationsIn(const std::wstring& folder) {
    const RegAccess registry;
    ComSweepResult result;
    if (folder.empty()) return result;

    for (const std::wstring& clsid : registry.SubkeyNames(kHiveClassesRoot, L"CLSID")) {
        const std::wstring key = L"CLSID\\" + clsid;
        const RegisteredFiles servers = FilesRegisteredUnder(registry, key, folder, ClassServerKeys);
        if (servers.ours.empty()) continue;
        // Another product's server in the same class keeps the class, and
        // the ProgIDs that name it: only the suite's servers go.
        if (servers.foreign) {
            for (const std::wstring& server : servers.ours) static_cast<void>(registry.DeleteKey(kHiveClassesRoot, server));
            continue;
        }
        // A ProgID goes only while it still names this class.
        for (const wchar_t* name : {L"\\ProgID", L"\\VersionIndependentProgID"}) {
            const auto progId = registry.ReadText(kHiveClassesRoot, key + name, L"");
            if (!progId || progId->empty()) continue;
            const auto itsClass = registry.ReadText(kHiveClassesRoot, *progId + L"\\CLSID", L"");
            if (itsClass && SameText(*itsClass, clsid)) registry.DeleteKey(kHiveClassesRoot, *progId);
        }
        if (registry.DeleteKey(kHiveClassesRoot, key)) ++result.classes;
    }

    // Each library version removed, as (library, version); an interface goes
    // only when it names one of them.
    std::set<std::pair<std::wstring, std::wstring>> removedVersions;
    std::set<std::wstring> removedLibraries;
    for (const std::wstring& library : registry.SubkeyNames(kHiveClassesRoot, L"TypeLib")) {
        const std::wstring libraryKey = L"TypeLib\\" + library;
        for (const std::wstring& version : registry.SubkeyNames(kHiveClassesRoot, libraryKey)) {
            const std::wstring versionKey = libraryKey + L"\\" + version;
            RegisteredFiles files;
            for (const std::wstring& locale : registry.SubkeyNames(kHiveClassesRoot, versionKey)) {
                const std::wstring localeKey = versionKey + L"\\" + locale;
                files.Add(FilesRegisteredUnder(registry, localeKey, folder, EveryKey));
            }
            if (files.ours.empty()) continue;
            // Another product's file for a platform of the same version keeps
            // the version (and the interfaces it describes): only the suite's
            // platform entries go, and a locale they leave empty.
            if (files.foreign) {
                for (const std::wstring& file : files.ours) {
                    static_cast<void>(registry.DeleteKey(kHiveClassesRoot, file));
                    static_cast<void>(
                        registry.DeleteKeyIfNoSubkeys(kHiveClassesRoot, file.substr(0, file.find_last_of(L'\\'))));
                }
                continue;
            }
            if (registry.DeleteKey(kHiveClassesRoot, versionKey)) {
                removedLibraries.insert(Folded(library));
                removedVersions.emplace(Folded(library), VersionKey(version));
            }
        }
        if (removedLibraries.count(Folded(library))) {
            ++result.typeLibraries;
            // Other versions of the library that live elsewhere keep the key.
            registry.DeleteKeyIfNoSubkeys(kHiveClassesRoot, libraryKey);
        }
    }

    if (removedLibraries.empty()) return result;
    for (const std::wstring& iid : registry.SubkeyNames(kHiveClassesRoot, L"Interface")) {
        const std::wstring key = L"Interface\\" + iid;
        const auto library = registry.ReadText(kHiveClassesRoot, key + L"\\TypeLib", L"");
        if (!library) continue;
        const auto version = registry.ReadText(kHiveClassesRoot, key + L"\\TypeLib", L"Version");
        // Without a version it is ours only when no version of its library is left.
        const bool ours = version ? removedVersions.count({Folded(*library), VersionKey(*version)}) > 0
                                  : removedLibraries.count(Folded(*library)) > 0 &&
                                        registry.SubkeyNames(kHiveClassesRoot, L"TypeLib\\" + *library).empty();
        if (ours && registry.DeleteKey(kHiveClassesRoot, key)) ++result.interfaces;
    }
    return result;
}

}  // namespace veltrane::uninstall
