// ModLang: the language step of start-up and every lookup of a window text.
// It opens the language store of the program folder's "\Locales\",
// activates the table of the Language setting, caches the main window's page
// texts, and lets the language chooser list and switch the languages.
#pragma once

#include "outside/langstore/lang_store.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace veltrane::app {

class ModLang {
public:
    using FatalErrorSink = std::function<void(int32_t code)>;
    // Shows the message box whose parameters were just set (SetMsgBoxParams)
    // with the given owner and returns the answer (button index + 1, 4 closed).
    using MessageBoxShow = std::function<int32_t(HWND owner)>;
    // Stores the chosen language as the Language setting.
    using LanguageWriter = std::function<void(int32_t language)>;

    explicit ModLang(std::wstring programFolder, FatalErrorSink fatalError = {}, MessageBoxShow showMessageBox = {},
                     LanguageWriter writeLanguage = {});
    ModLang(const ModLang&) = delete;
    ModLang& operator=(const ModLang&) = delete;

    void CreateLanguageObject();
    void ReleaseLanguageObject();

    // The language step: code 4 for an empty list, 5 when the table cannot be
    // activated, 3 when the store cannot be opened. A language number outside
    // the list falls back to 1 in memory only (the registry keeps its value).
    bool LoadLanguages(int32_t& cfgLanguage);

    // Clears the list and adds the names of languages 1 to the count, in
    // order. Any list with Clear() and AddItem(text) will do.
    template <class List>
    void FillLanguageList(List& list) const {
        list.Clear();
        for (int32_t n = 1; n <= LanguageCount(); ++n) list.AddItem(GetLanguageName(n));
    }

    // Activates language n, asking again while the store refuses and the
    // user says yes; on success confirms, stores n in cfgLanguage and the
    // Language setting. Does not refill the cached page texts.
    bool ChangeLanguage(int32_t n, HWND owner, int32_t& cfgLanguage);

    std::wstring GetText(const std::wstring& key) const;
    std::wstring GetLanguageName(int32_t n) const;
    int32_t LanguageCount() const;
    // Piece i of the key's text ("<#>"-separated); empty for a piece that is
    // not there.
    std::wstring GetTextPart(const std::wstring& key, int32_t piece) const;

    // Refills the cache of page texts, then runs the handler set here (the
    // threat type and risk texts follow the language the same way).
    void LoadTexts();
    void OnTextsLoaded(std::function<void()> handler) { textsLoaded_ = std::move(handler); }
    // The program's own message box, once its windows exist (the system's
    // box until then).
    void SetMessageBoxShow(MessageBoxShow show) { showMessageBox_ = std::move(show); }
    // A cached text: the whole text of the key, or one of its cached pieces.
    const std::wstring& LangText(const std::wstring& key) const;
    const std::wstring& LangText(const std::wstring& key, int32_t piece) const;

    bool IsCreated() const { return store_ != nullptr; }

private:
    void Fatal(int32_t code) const;
    int32_t AskWithMessageBox(HWND owner) const;

    std::wstring programFolder_;
    std::function<void()> textsLoaded_;
    FatalErrorSink fatalError_;
    MessageBoxShow showMessageBox_;
    LanguageWriter writeLanguage_;
    std::unique_ptr<langstore::LangStore> store_;
    std::map<std::wstring, std::wstring> cache_;
};

// The program's one language module (program folder of the running program,
// system boxes, settings written to the registry).
ModLang& Lang();

}  // namespace veltrane::app
