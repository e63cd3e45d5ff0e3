#include "outside/zelvor/caller/zelvor_library.h"

namespace veltrane::zelvor {

namespace {

struct ListContext {
    const std::function<bool(const wchar_t*)>* onName;
    bool failed = false;
};

// Called from inside the DLL: nothing may leave it as an exception.
int ZELVOR_CALL ForwardName(const wchar_t* name, void* opaque) {
    auto& context = *static_cast<ListContext*>(opaque);
    try {
        return (*context.onName)(name) ? 0 : 1;
    } catch (...) {
        context.failed = true;
        return 1;
    }
}

}  // namespace

std::optional<ZelvorLibrary> ZelvorLibrary::Load(const std::wstring& programFolder) {
    std::wstring path = programFolder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += L"Libraries\\Zelvor.dll";
    ZelvorLibrary library;
    library.module_ = win32::ScopedModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const HMODULE module = library.module_.get();
    if (!module) return std::nullopt;
    library.validate_ = reinterpret_cast<ValidateFn>(GetProcAddress(module, "Wiz_Validate"));
    library.unzip_ = reinterpret_cast<UnzipFn>(GetProcAddress(module, "Wiz_SingleEntryUnzip"));
    library.unzipLimited_ = reinterpret_cast<UnzipLimitedFn>(GetProcAddress(module, "Wiz_SingleEntryUnzipLimited"));
    library.scanMembers_ = reinterpret_cast<ScanMembersFn>(GetProcAddress(module, "Zelvor_ScanMembers"));
    library.listMembers_ = reinterpret_cast<ListMembersFn>(GetProcAddress(module, "Zelvor_ListMembers"));
    if (!library.validate_ || !library.unzip_ || !library.scanMembers_) return std::nullopt;
    return library;
}

int ZelvorLibrary::Unzip(const std::vector<std::string>& include, DCL& options, USERFUNCTIONS& callbacks,
                         const ZelvorLimits* limits) const {
    // The DLL takes lists of 100 text slots; the first empty slot ends a list.
    std::vector<char*> includeSlots(100, nullptr);
    std::vector<char*> excludeSlots(100, nullptr);
    std::vector<std::string> names(include.begin(), include.end());
    if (names.size() > 99) names.resize(99);
    for (size_t i = 0; i < names.size(); ++i) includeSlots[i] = names[i].data();
    const int includeCount = static_cast<int>(names.size());
    if (limits && unzipLimited_)
        return unzipLimited_(includeCount, includeSlots.data(), 0, excludeSlots.data(), &options, &callbacks, limits);
    return unzip_(includeCount, includeSlots.data(), 0, excludeSlots.data(), &options, &callbacks);
}

int ZelvorLibrary::ListMembers(const std::wstring& archive,
                               const std::function<bool(const wchar_t* name)>& onName) const {
    if (!listMembers_) return ZELVOR_BAD_PARAMETER;
    ListContext context{&onName};
    const int code = listMembers_(archive.c_str(), &ForwardName, &context);
    return context.failed ? ZELVOR_FAILED : code;
}

}  // namespace veltrane::zelvor
