#include "uninstaller/program/com_registration_sweep.h"

#include "outside/regaccess/reg_access.h"

#include <set>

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

}  // namespace

bool ServerLiesIn(const std::wstring& serverPath, const std::wstring& folder) {
    if (folder.empty()) return false;
    std::wstring inside = Folded(folder);
    while (!inside.empty() && inside.back() == L'\\') inside.pop_back();
    inside += L'\\';
    const std::wstring file = Folded(ServerFile(serverPath));
    return file.size() > inside.size() && file.compare(0, inside.size(), inside) == 0;
}

ComSweepResult RemoveComRegistrationsIn(const std::wstring& folder) {
    const RegAccess registry;
    ComSweepResult result;
    if (folder.empty()) return result;

    for (const std::wstring& clsid : registry.SubkeyNames(kHiveClassesRoot, L"CLSID")) {
        const std::wstring key = L"CLSID\\" + clsid;
        bool ours = false;
        for (const wchar_t* server : {L"\\InprocServer32", L"\\LocalServer32"}) {
            const auto path = registry.ReadText(kHiveClassesRoot, key + server, L"");
            ours = ours || (path && ServerLiesIn(*path, folder));
        }
        if (!ours) continue;
        // A ProgID goes only while it still names this class.
        for (const wchar_t* name : {L"\\ProgID", L"\\VersionIndependentProgID"}) {
            const auto progId = registry.ReadText(kHiveClassesRoot, key + name, L"");
            if (!progId || progId->empty()) continue;
            const auto itsClass = registry.ReadText(kHiveClassesRoot, *progId + L"\\CLSID", L"");
            if (itsClass && SameText(*itsClass, clsid)) registry.DeleteKey(kHiveClassesRoot, *progId);
        }
        if (registry.DeleteKey(kHiveClassesRoot, key)) ++result.classes;
    }

    std::set<std::wstring> removedLibraries;
    for (const std::wstring& library : registry.SubkeyNames(kHiveClassesRoot, L"TypeLib")) {
        const std::wstring libraryKey = L"TypeLib\\" + library;
        for (const std::wstring& version : registry.SubkeyNames(kHiveClassesRoot, libraryKey)) {
            const std::wstring versionKey = libraryKey + L"\\" + version;
            bool ours = false;
            for (const std::wstring& locale : registry.SubkeyNames(kHiveClassesRoot, versionKey))
                for (const wchar_t* platform : {L"\\win32", L"\\win64"}) {
                    const auto path =
                        registry.ReadText(kHiveClassesRoot, versionKey + L"\\" + locale + platform, L"");
                    ours = ours || (path && ServerLiesIn(*path, folder));
                }
            if (ours && registry.DeleteKey(kHiveClassesRoot, versionKey)) removedLibraries.insert(Folded(library));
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
        if (library && removedLibraries.count(Folded(*library)) && registry.DeleteKey(kHiveClassesRoot, key))
            ++result.interfaces;
    }
    return result;
}

}  // namespace veltrane::uninstall
