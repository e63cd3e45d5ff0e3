#include "app/dialogs/frm_lang.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "libs/forms/placement.h"

namespace veltrane::app::dialogs {
namespace {

// The list: 10 pixels from the left, 40 from the top, clear of the band.
constexpr int kListLeft = 10;
constexpr int kListTop = 40;
constexpr int kListWidthLess = 20;
constexpr int kListHeightLess = 123;

DialogFrameLook LangFrame() {
    DialogFrameLook frame;  // the header picture, the model band
    frame.topBandDoubleClick = true;
    return frame;
}

// The language module fills any list with Clear() and AddItem(text).
struct LanguageListFill {
    forms::ListBox& box;
    bool filled = true;
    void Clear() { box.Clear(); }
    void AddItem(const std::wstring& name) { filled = box.AddItem(name) && filled; }
};

}  // namespace

LangServices ProgramLangServices() {
    LangServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.fillLanguages = [](forms::ListBox& list) {
        LanguageListFill fill{list};
        Lang().FillLanguageList(fill);
        return fill.filled;
    };
    services.activeLanguage = [] { return Config().settings().CfgLanguage; };
    services.changeLanguage = [](int32_t n, HWND owner) {
        return Lang().ChangeLanguage(n, owner, Config().settings().CfgLanguage);
    };
    return services;
}

FrmLang::FrmLang(LangServices services) : DialogForm(LangFrame()), services_(std::move(services)) {}

void FrmLang::DialogLoad() {
    AddCaptionedButton(1, services_.text(L"BUTTON_SET_LANG"), [this] { Apply(false); });
    AddCaptionedButton(2, services_.text(L"BUTTON_GOBACK_LANG"), [this] { CloseDialog(); });

    selection_ = 0;
    if (!list1_.Create(Window(), {kListLeft, kListTop, kListLeft + 1, kListTop + 1}))
        KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));
    list1_.onMouseDown = [this](const forms::MouseArgs&) { selection_ = list1_.SelectedIndex(); };
    list1_.onDblClick = [this] { Apply(true); };
    if (!services_.fillLanguages(list1_)) KeepFrameResult(E_OUTOFMEMORY);
    if (list1_.ListCount() > 0) {
        const int32_t active = services_.activeLanguage();
        // A number past the list leaves nothing selected (the index is -1).
        if (!list1_.SetSelectedIndex(active < 1 ? 0 : active - 1)) (void)list1_.SetSelectedIndex(-1);
        selection_ = list1_.SelectedIndex();
    }
    list1_.SetVisible(true);
}

void FrmLang::DialogUnload() { list1_.Destroy(); }

void FrmLang::DialogResize() {
    list1_.Move({kListLeft, kListTop, static_cast<double>(ScaleWidth() - kListWidthLess),
                 static_cast<double>(ScaleHeight() - kListHeightLess)});
    PlaceButtonRow({1, 2});
}

void FrmLang::Apply(bool fromDoubleClick) {
    if (list1_.ListCount() == 0) {
        if (!fromDoubleClick) CloseDialog();
        return;
    }
    if (selection_ < 0) return;  // no entry chosen
    // The number is computed, the selection stays the 0-based index: a
    // second apply after a declined retry asks for the same language again.
    const int32_t language = selection_ + 1;
    if (language == services_.activeLanguage()) {
        CloseDialog();
        return;
    }
    if (services_.changeLanguage(language, Window())) CloseDialog();
}

}  // namespace veltrane::app::dialogs
