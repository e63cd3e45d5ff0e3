#pragma once

#include "outside/langstore/language_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::langstore {

// The language tables of the program folder's "\Locales\": every "*.lang"
// file whose lock matches the store password is one language, numbered from 1
// in file-name order. Calling order: SetLocalesFolder, SetPassword,
// LoadLanguages, GetLanguageCount, ActivateLanguage, then GetText.
class LangStore {
public:
    void SetLocalesFolder(std::wstring folder);
    void SetPassword(std::wstring password);

    // Lists the languages (reads only the tables' headers). Tables that are
    // damaged or locked with another password are left out.
    void LoadLanguages();
    std::int32_t GetLanguageCount() const;
    // Empty for a number outside 1..count.
    std::wstring GetLanguageName(std::int32_t number) const;

    // Reads the whole table of that language and makes it the active one.
    // On failure (bad number, table gone or damaged since it was listed) the
    // previously active table stays active.
    bool ActivateLanguage(std::int32_t number);
    // 0 while no table is active.
    std::int32_t ActiveLanguage() const { return activeNumber_; }

    // The active table's text of the key; empty when no table is active or
    // the key is unknown. Keys are matched without regard to case.
    std::wstring GetText(std::wstring_view key) const;
    std::optional<std::wstring> FindText(std::wstring_view key) const;

private:
    struct Listed {
        std::wstring path;
        std::wstring name;
    };

    std::wstring folder_;
    std::wstring password_;
    std::vector<Listed> languages_;
    LanguageTexts active_;
    std::int32_t activeNumber_ = 0;
};

}  // namespace veltrane::langstore
