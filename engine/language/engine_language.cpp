/*
 * Loads the language store, activates one language and fills the threat type table through the
 * same GetText lookup that other callers use. Texts come from the store on each call, whereas
 * GetRiskLevel answers from the table.
 */
#include "engine/language/engine_language.h"

#include "outside/langstore/store_password.h"

namespace veltrane::engine {

void EngineLanguage::CreateLanguageObject() {
    store_ = std::make_unique<langstore::LangStore>();
}

void EngineLanguage::ReleaseLanguageObject() {
    // Only the store goes; types_ is left as it was.
    store_.reset();
}

bool EngineLanguage::LoadEngineLanguage(const std::wstring& installFolder, std::int32_t languageSetting) {
    try {
        CreateLanguageObject();
        store_->SetLocalesFolder(installFolder + L"\\Locales\\");
        store_->SetPassword(langstore::kLanguageStorePassword);
        store_->LoadLanguages();
        const std::int32_t count = store_->GetLanguageCount();
        if (count < 1) {
            return false;
        }
        // With 3 languages, a setting of 3 is kept, while 0 or 5 becomes 1.
        const std::int32_t language = (languageSetting < 1 || languageSetting > count) ? 1 : languageSetting;
        if (!store_->ActivateLanguage(language)) {
            return false;
        }
        // Has to follow activation, because the table is filled with texts of the active language.
        GetMalwareTypeInfo();
        return true;
    } catch (...) {
        // A store that cannot even be set up (out of memory) is a failed load.
        return false;
    }
}

std::wstring EngineLanguage::GetText(std::wstring_view key) const {
    return store_ ? store_->GetText(key) : std::wstring();
}

void EngineLanguage::GetMalwareTypeInfo() {
    types_.LoadMalwareTypeTable(Lookup());
}

std::wstring EngineLanguage::GetRiskLevel(std::wstring_view threatName, std::wstring& risk) const {
    return types_.GetMalwareTypeAndRisk(threatName, risk);
}

classification::TextLookup EngineLanguage::Lookup() const {
    // The lookup captures this object by pointer, so it must not be called after the object is
    // gone.
    return [this](std::wstring_view key) { return GetText(key); };
}

}  // namespace veltrane::engine
