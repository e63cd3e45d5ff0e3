/*
 * Opens the language store, activates one language and answers text lookups, either straight from
 * the store or from a cache of chosen texts. LoadLanguages has to run first: until the store
 * exists, lookups give empty text and ChangeLanguage returns false. GetText follows the active
 * language at once, while LangText gives what LoadTexts last copied, so after a switch the two
 * differ until LoadTexts runs again. Fatal errors, message boxes and the saving of the setting go
 * through replaceable functions, each with a built-in fallback.
 */
#include "app/core/lang/mod_lang.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/cached_text_keys.h"
#include "app/core/shared/fatal_error_box.h"
#include "app/core/shared/message_box_params.h"
#include "libs/win32/program_paths.h"
#include "outside/langstore/store_password.h"
#include "outside/langstore/text_parts.h"

#include <exception>

namespace veltrane::app {

namespace {

constexpr uint32_t kAccentQuestion = 0x80FFFF;  // light yellow: a question with a retry
constexpr uint32_t kAccentSuccess = 0xFF00;     // green

// Piece 2 of key "A" is cached as "A<#>2" and a whole text under its bare key, so both kinds share
// one map.
std::wstring CacheKey(const std::wstring& key, int32_t piece) { return key + L"<#>" + std::to_wstring(piece); }

// Until the skinned message box is hosted, the system box asks the question.
int32_t SystemMessageBox(HWND owner) {
    const MessageBoxParams& p = CurrentMessageBox();
    // The system box has its own captions, so button2 only decides between Yes/No and a single OK.
    const bool twoButtons = !p.button2.empty();
    const int answer = MessageBoxW(owner, p.text.c_str(), p.title.c_str(),
                                   twoButtons ? MB_YESNO | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION);
    // A box that could not be shown returns 0 and so ends as 4, the answer for a closed box.
    switch (answer) {
        case IDYES:
        case IDOK: return 1;
        case IDNO: return 2;
        default: return 4;
    }
}

}  // namespace

ModLang::ModLang(std::wstring programFolder, FatalErrorSink fatalError, MessageBoxShow showMessageBox,
                 LanguageWriter writeLanguage)
    : programFolder_(std::move(programFolder)),
      fatalError_(std::move(fatalError)),
      showMessageBox_(std::move(showMessageBox)),
      writeLanguage_(std::move(writeLanguage)) {}

void ModLang::Fatal(int32_t code) const {
    if (fatalError_)
        fatalError_(code);
    else
        ShowFatalError(code);
}

void ModLang::CreateLanguageObject() { store_ = std::make_unique<langstore::LangStore>(); }
void ModLang::ReleaseLanguageObject() { store_.reset(); }

bool ModLang::LoadLanguages(int32_t& cfgLanguage) {
    try {
        CreateLanguageObject();
        store_->SetLocalesFolder(programFolder_ + L"\\Locales\\");
        store_->SetPassword(langstore::kLanguageStorePassword);
        store_->LoadLanguages();
        const int32_t count = store_->GetLanguageCount();
        if (count < 1) {
            Fatal(4);
            return false;
        }
        // With 3 languages, a setting of 0 or 7 becomes 1 here, in the caller's variable.
        if (cfgLanguage > count || cfgLanguage < 1) cfgLanguage = 1;
        if (!store_->ActivateLanguage(cfgLanguage)) {
            Fatal(5);
            return false;
        }
        // Must follow the activation, because the cache is filled from the active language.
        LoadTexts();
        return true;
    } catch (const std::exception&) {
        // Exceptions from filling the cache or from the texts-loaded handler also end here, not
        // only those from opening the store.
        Fatal(3);
        return false;
    }
}

int32_t ModLang::AskWithMessageBox(HWND owner) const {
    return showMessageBox_ ? showMessageBox_(owner) : SystemMessageBox(owner);
}

bool ModLang::ChangeLanguage(int32_t n, HWND owner, int32_t& cfgLanguage) {
    if (!store_) return false;
    // The confirmation is worded in the language that was active before.
    const std::wstring okTitle = GetTextPart(L"TDESC_LANGUAGE_SET_OK", 0);
    const std::wstring okText = GetTextPart(L"TDESC_LANGUAGE_SET_OK", 1);
    const std::wstring okButton = GetText(L"BUTTON_OK");
    while (!store_->ActivateLanguage(n)) {
        SetMsgBoxParams(GetTextPart(L"TDESC_LANGUAGE_SET_FAILED", 0), GetTextPart(L"TDESC_LANGUAGE_SET_FAILED", 1),
                        kAccentQuestion, GetText(L"BUTTON_YES_LANG"), GetText(L"BUTTON_NO_LANG"), L"");
        // An answer other than 1 gives up and leaves cfgLanguage and the stored setting as they
        // were.
        if (AskWithMessageBox(owner) != 1) return false;
    }
    SetMsgBoxParams(okTitle, okText, kAccentSuccess, okButton, L"", L"");
    AskWithMessageBox(owner);
    cfgLanguage = n;
    if (writeLanguage_)
        writeLanguage_(n);
    else
        WriteSetting(L"Language", n);
    return true;
}

std::wstring ModLang::GetText(const std::wstring& key) const { return store_ ? store_->GetText(key) : std::wstring(); }

std::wstring ModLang::GetLanguageName(int32_t n) const {
    return store_ ? store_->GetLanguageName(n) : std::wstring();
}

int32_t ModLang::LanguageCount() const { return store_ ? store_->GetLanguageCount() : 0; }

std::wstring ModLang::GetTextPart(const std::wstring& key, int32_t piece) const {
    return langstore::TextPart(GetText(key), piece);
}

void ModLang::LoadTexts() {
    // This also ends the life of every reference LangText has handed out from the cache, so
    // callers must not keep them across a reload.
    cache_.clear();
    for (const CachedTextKey& entry : kCachedTextKeys) {
        if (entry.pieceCount == 0) {
            cache_[entry.key] = GetText(entry.key);
            continue;
        }
        // Only the pieces listed in the entry are cached; LangText gives empty text for others.
        for (int32_t i = 0; i < entry.pieceCount; ++i)
            cache_[CacheKey(entry.key, entry.pieces[static_cast<size_t>(i)])] =
                GetTextPart(entry.key, entry.pieces[static_cast<size_t>(i)]);
    }
    // Runs last so that the handler already finds the new texts in the cache.
    if (textsLoaded_) textsLoaded_();
}

const std::wstring& ModLang::LangText(const std::wstring& key) const {
    static const std::wstring empty;
    const auto it = cache_.find(key);
    // An unknown key gives a shared empty string and adds nothing to the cache.
    return it == cache_.end() ? empty : it->second;
}

const std::wstring& ModLang::LangText(const std::wstring& key, int32_t piece) const {
    return LangText(CacheKey(key, piece));
}

ModLang& Lang() {
    static ModLang lang(win32::ProgramFolder());
    return lang;
}

}  // namespace veltrane::app
