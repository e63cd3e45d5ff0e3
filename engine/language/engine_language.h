#pragma once

#include "suite/classification/malware_type_table.h"
#include "outside/langstore/lang_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace veltrane::engine {

// The engine's language texts: its one language store, loaded only when a
// window or a report needs texts, and the threat type and risk table filled
// from the active language.
class EngineLanguage {
public:
    void CreateLanguageObject();
    void ReleaseLanguageObject();

    // Opens installFolder & "\Locales\" and activates the 1-based language of
    // the setting; a setting of 0 or beyond the number of languages takes the
    // first language for this run only. False when no language is listed or
    // activation fails; the type and risk table is filled only on success.
    bool LoadEngineLanguage(const std::wstring& installFolder, std::int32_t languageSetting);

    // The active language's text of the key; empty while no language is
    // loaded (the store is never asked then).
    std::wstring GetText(std::wstring_view key) const;

    // Fills the type and risk table from the active language.
    void GetMalwareTypeInfo();
    // Type text of the threat name; risk receives the risk text.
    std::wstring GetRiskLevel(std::wstring_view threatName, std::wstring& risk) const;

    // For the report writers: lookups through this object, and its table.
    classification::TextLookup Lookup() const;
    const classification::MalwareTypeTable& TypeTable() const { return types_; }

private:
    std::unique_ptr<langstore::LangStore> store_;
    classification::MalwareTypeTable types_;
};

}  // namespace veltrane::engine
