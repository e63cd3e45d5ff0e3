/*
 * Keeps a numbered list of the languages the password opens and the texts of the active one.
 * LoadLanguages stores only paths and names; ActivateLanguage reads the chosen file afresh and
 * checks its lock again, as it may have changed since. Text lookups use the map in memory and do
 * not touch the disk.
 */
#include "outside/langstore/lang_store.h"

#include "outside/langstore/locale_files.h"
#include "outside/langstore/table_lock.h"

namespace veltrane::langstore {
namespace {

// Far above any real table; keeps a stray huge file from being read at all.
constexpr std::size_t kMaxTableBytes = 8u << 20;

// Brings a key to the form the tables use: "text_ok" becomes "TEXT_OK". A character outside ASCII,
// or a NUL, gives no key, since no table key can contain one.
std::optional<std::string> NarrowKey(std::wstring_view key) {
    std::string narrow;
    narrow.reserve(key.size());
    for (wchar_t c : key) {
        if (c >= L'a' && c <= L'z') {
            c = wchar_t(c - L'a' + L'A');
        }
        if (c <= 0 || c >= 0x80) {
            return std::nullopt;
        }
        narrow.push_back(char(c));
    }
    return narrow;
}

}  // namespace

void LangStore::SetLocalesFolder(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder.push_back(L'\\');
    }
    folder_ = std::move(folder);
}

void LangStore::SetPassword(std::wstring password) {
    password_ = std::move(password);
}

void LangStore::LoadLanguages() {
    // The old numbers lose their meaning with the list, so the active texts go too; after a reload
    // no language is active until ActivateLanguage succeeds.
    languages_.clear();
    active_.clear();
    activeNumber_ = 0;
    if (folder_.empty()) {
        return;
    }
    for (const std::wstring& file : ListLanguageFiles(folder_)) {
        const std::wstring path = folder_ + file;
        const auto bytes = ReadWholeFile(path, kMaxTableBytes);
        if (!bytes) {
            continue;
        }
        const auto header = ParseLanguageHeader(*bytes);
        if (header && TableLockMatches(header->lock, password_)) {
            // Numbers follow the accepted files only: if the second of three files is left out,
            // the third becomes language 2.
            languages_.push_back({path, header->name});
        }
    }
}

std::int32_t LangStore::GetLanguageCount() const {
    return static_cast<std::int32_t>(languages_.size());
}

std::wstring LangStore::GetLanguageName(std::int32_t number) const {
    if (number < 1 || number > GetLanguageCount()) {
        return {};
    }
    return languages_[static_cast<std::size_t>(number - 1)].name;
}

bool LangStore::ActivateLanguage(std::int32_t number) {
    if (number < 1 || number > GetLanguageCount()) {
        return false;
    }
    const auto bytes = ReadWholeFile(languages_[static_cast<std::size_t>(number - 1)].path, kMaxTableBytes);
    if (!bytes) {
        return false;
    }
    auto table = ParseLanguageTable(*bytes);
    if (!table || !TableLockMatches(table->header.lock, password_)) {
        return false;
    }
    // Texts and number change together, and only after every check has passed.
    active_ = std::move(table->texts);
    activeNumber_ = number;
    return true;
}

std::optional<std::wstring> LangStore::FindText(std::wstring_view key) const {
    const auto narrow = NarrowKey(key);
    if (!narrow) {
        return std::nullopt;
    }
    const auto found = active_.find(*narrow);
    if (found == active_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::wstring LangStore::GetText(std::wstring_view key) const {
    // An unknown key and a key with an empty text look alike here; FindText tells them apart.
    return FindText(key).value_or(std::wstring());
}

}  // namespace veltrane::langstore
