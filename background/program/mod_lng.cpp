/*
 * Builds a language store for the program folder and answers text lookups from it, giving empty
 * texts while no store exists.
 */
#include "background/program/mod_lng.h"

#include "outside/langstore/store_password.h"

namespace veltrane::background {

void ModLng::CreateLanguageObject() { store_ = std::make_unique<langstore::LangStore>(); }

void ModLng::ReleaseLanguageObject() { store_.reset(); }

bool ModLng::LoadLanguages(int32_t& language) {
    CreateLanguageObject();
    store_->SetLocalesFolder(programFolder_ + L"\\Locales\\");
    store_->SetPassword(langstore::kLanguageStorePassword);
    store_->LoadLanguages();
    const int32_t count = store_->GetLanguageCount();
    // An empty list ends here with the store already created, so IsCreated() is true although no
    // language was activated.
    if (count < 1) return false;
    if (language < 1 || language > count) language = 1;
    return store_->ActivateLanguage(language);
}

std::wstring ModLng::GetText(const std::wstring& key) const { return store_ ? store_->GetText(key) : std::wstring(); }

}  // namespace veltrane::background
