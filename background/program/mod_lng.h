// The background process's language texts: the language store of the
// program folder's "\Locales\", shared with the main program. Without a
// usable store the process runs on without texts.
#pragma once

#include "outside/langstore/lang_store.h"

#include <cstdint>
#include <memory>
#include <string>

namespace veltrane::background {

class ModLng {
public:
    explicit ModLng(std::wstring programFolder) : programFolder_(std::move(programFolder)) {}

    void CreateLanguageObject();
    void ReleaseLanguageObject();
    // Sets up a new store and activates the language; a number outside the
    // list becomes 1 in memory (the setting itself is not written).
    bool LoadLanguages(int32_t& language);
    // Empty without a store or for an unknown key.
    std::wstring GetText(const std::wstring& key) const;
    bool IsCreated() const { return store_ != nullptr; }

private:
    std::wstring programFolder_;
    std::unique_ptr<langstore::LangStore> store_;
};

}  // namespace veltrane::background
