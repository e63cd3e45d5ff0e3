// BtnCob's persisted properties and setters: the sixteen keys read and
// written in their orders with their defaults, the key spelled
// "UseMaskCOlor", the looks' default colours, the toggle value.
#include "tests/button/btncob_fixture.h"

#include "libs/forms/property_bag.h"

#include <map>
#include <memory>
#include <vector>

using namespace veltrane::testing;

namespace {

// A property bag that records the order of reads and writes and the keys
// exactly as spelled.
class RecordingBag final : public IPropertyBag {
public:
    // Only IUnknown and IPropertyBag are answered; for other interfaces the out pointer is nulled
    // before E_NOINTERFACE, as COM callers expect. Success does not count a reference, because the
    // counts below are fixed.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
            *out = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The bag is a local variable in each test, so its lifetime is the scope and not a count.
    // AddRef and Release return constants and never delete, which means a control must not keep
    // the pointer after the test ends.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The name is logged before the lookup, so a key that is not stored still appears in the read
    // order. A missing key returns E_INVALIDARG and leaves the value untouched, which lets the
    // reader fall back on its default.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        reads.push_back(name);
        auto found = stored.find(name);
        if (found == stored.end()) return E_INVALIDARG;
        return VariantCopy(value, &found->second->get());
    }
    // The caller keeps ownership of its VARIANT, so a copy of its own is stored. Writing a key
    // twice logs it twice but keeps only the last value.
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override {
        writes.push_back(name);
        auto copy = std::make_shared<comkit::Variant>();
        VariantCopy(&copy->get(), value);
        stored[name] = copy;
        return S_OK;
    }

    // Wide strings compare by exact case, so two spellings of a key that differ in one capital are
    // two different entries here.
    std::vector<std::wstring> reads, writes;
    std::map<std::wstring, std::shared_ptr<comkit::Variant>> stored;
};

// The reading order is not the writing order: Font is read third but written fourth, and Enabled
// is read fifth but written third. The two lists are therefore checked separately.
const std::vector<std::wstring> kReadOrder = {
    L"ButtonStyle", L"ShowFocusRect", L"Font", L"BackColor", L"Enabled", L"Caption", L"Value", L"MousePointer",
    L"MouseIcon", L"Picture", L"MaskColor", L"UseMaskCOlor", L"CheckBoxMode", L"PictureAlign", L"CaptionAlign",
    L"ForeColor"};

TEST_F(BtnCobTest, AnEmptyBagGivesTheStoredDefaults) {
    RecordingBag bag;
    IHostedControl* control = button->Control();
    ASSERT_HRESULT_SUCCEEDED(control->ReadProperties(&bag));
    // Every key was missing from the bag, so the list also proves that one failed read does not
    // stop the ones after it.
    EXPECT_EQ(bag.reads, kReadOrder);
    EXPECT_EQ(GetLong(L"ButtonStyle"), 1);  // eFlat
    EXPECT_EQ(GetLong(L"ShowFocusRect"), 0);
    EXPECT_EQ(GetText(L"Caption"), L"veskbutton1");
    EXPECT_EQ(GetLong(L"CaptionAlign"), 1);
    EXPECT_EQ(GetLong(L"PictureAlign"), 1);
    EXPECT_EQ(GetLong(L"MaskColor"), 0xE0E0E0);
    // GetSysColor returns an unsigned COLORREF, so the signed long is cast before comparing.
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"BackColor")), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"ForeColor")), GetSysColor(COLOR_BTNTEXT));

    // Written back: every value equals its default, so only the font (its
    // own default is the form's) may be stored.
    RecordingBag out;
    ASSERT_HRESULT_SUCCEEDED(control->WriteProperties(&out));
    // The loop also passes when nothing was written, so it permits the font without requiring it.
    for (const std::wstring& key : out.writes) EXPECT_EQ(key, L"Font");
}

TEST_F(BtnCobTest, WrittenInTheirOrderAndReadBackAlike) {
    // The order of these calls matters. Setting the style can replace the colours and
    // ShowFocusRect, so it comes first; Value is dropped unless CheckBoxMode is already on, so
    // that goes before Value.
    Put(L"ButtonStyle", comkit::LongValue(3));
    Put(L"ShowFocusRect", comkit::BoolValue(true));
    Put(L"Enabled", comkit::BoolValue(false));
    Put(L"BackColor", comkit::LongValue(RGB(1, 2, 3)));
    PutText(L"Caption", L"Sc&an");
    Put(L"ForeColor", comkit::LongValue(RGB(4, 5, 6)));
    Put(L"CheckBoxMode", comkit::BoolValue(true));
    Put(L"Value", comkit::BoolValue(true));
    Put(L"MousePointer", comkit::LongValue(11));
    Put(L"PictureAlign", comkit::LongValue(5));
    Put(L"UseMaskColor", comkit::BoolValue(true));
    Put(L"MaskColor", comkit::LongValue(RGB(7, 8, 9)));
    Put(L"CaptionAlign", comkit::LongValue(2));
    RecordingBag bag;
    ASSERT_HRESULT_SUCCEEDED(button->Control()->WriteProperties(&bag));
    // Fourteen of the sixteen keys appear. MouseIcon and Picture are absent, and this test sets
    // neither.
    EXPECT_EQ(bag.writes, (std::vector<std::wstring>{L"ButtonStyle", L"ShowFocusRect", L"Enabled", L"Font",
                                                     L"BackColor", L"Caption", L"ForeColor", L"CheckBoxMode",
                                                     L"Value", L"MousePointer", L"PictureAlign", L"UseMaskCOlor",
                                                     L"MaskColor", L"CaptionAlign"}));
    // A second button reads from the same bag, so the values travel through the stored form only
    // and not through shared state.
    forms::HostedControl* copy = Add(L"Copy", 0, 20, 60, 100, 30);
    ASSERT_HRESULT_SUCCEEDED(copy->Control()->ReadProperties(&bag));
    // Properties are asked for by their property names, hence UseMaskColor here although the
    // stored key above ends in COlor. ForeColor is left out because painting overwrites it.
    for (const wchar_t* key : {L"ButtonStyle", L"ShowFocusRect", L"Enabled", L"BackColor", L"CheckBoxMode", L"Value",
                               L"MousePointer", L"PictureAlign", L"UseMaskColor", L"MaskColor", L"CaptionAlign"}) {
        EXPECT_EQ(GetLong(key, copy), GetLong(key)) << key;
    }
    EXPECT_EQ(GetText(L"Caption", copy), L"Sc&an");
    // The soft toolbar look stores white as ForeColor at every paint.
    EXPECT_EQ(GetLong(L"ForeColor"), 0xFFFFFF);
}

TEST_F(BtnCobTest, TheMaskKeyIsSpelledAsStoredAndTheNoticeNamesTheProperty) {
    form.events.clear();
    RecordingBag keep;
    button->Control()->WriteProperties(&keep);  // a save clears the changed keys
    Put(L"UseMaskColor", comkit::BoolValue(true));
    EXPECT_TRUE(button->ChangedKeys().count(L"UseMaskColor"));
    EXPECT_FALSE(button->ChangedKeys().count(L"UseMaskCOlor"));
    RecordingBag bag;
    button->Control()->WriteProperties(&bag);
    EXPECT_TRUE(bag.stored.count(L"UseMaskCOlor"));
    EXPECT_FALSE(bag.stored.count(L"UseMaskColor"));
}

TEST_F(BtnCobTest, ANewButtonIsStandardInTahomaNamedAfterItsPlace) {
    EXPECT_EQ(GetLong(L"ButtonStyle"), 0);
    EXPECT_NE(GetLong(L"ShowFocusRect"), 0);
    // VARIANT_TRUE is -1 and not 1, so booleans that are on are checked as nonzero.
    EXPECT_NE(GetLong(L"UseMaskColor"), 0);
    EXPECT_EQ(GetText(L"Caption"), L"Cmd(0)");
    comkit::Variant font = Get(L"Font");
    comkit::ComPtr<IFont> typed;
    // The type is asserted first, because pdispVal may only be used when the variant really holds
    // a dispatch pointer.
    ASSERT_EQ(font.get().vt, VT_DISPATCH);
    font.get().pdispVal->QueryInterface(IID_IFont, typed.PutVoid());
    ASSERT_TRUE(typed);
    // The face asked for (the system may draw it with a substitute).
    HFONT handle = nullptr;
    // The handle stays the property of the font object, so the test does not delete it.
    ASSERT_HRESULT_SUCCEEDED(typed->get_hFont(&handle));
    LOGFONTW asked{};
    ASSERT_TRUE(GetObjectW(handle, sizeof(asked), &asked));
    EXPECT_STREQ(asked.lfFaceName, L"Tahoma");
}

TEST_F(BtnCobTest, EachLookBringsItsColours) {
    Put(L"ButtonStyle", comkit::LongValue(5));  // eShadowOffset
    EXPECT_EQ(GetLong(L"ForeColor"), 0xFFFFFF);
    // A COLORREF is laid out as blue, green, red from the high byte down, so 0xAA6D00 is RGB(0,
    // 109, 170).
    EXPECT_EQ(GetLong(L"BackColor"), 0xAA6D00);
    Put(L"ButtonStyle", comkit::LongValue(0));
    EXPECT_EQ(static_cast<COLORREF>(GetLong(L"ForeColor")), GetSysColor(COLOR_BTNTEXT));
    EXPECT_NE(GetLong(L"ShowFocusRect"), 0);
    // The colour is set after the change to style 0, since a style that brings its own colours
    // would replace it. Style 13 then keeps it but still switches ShowFocusRect off.
    Put(L"BackColor", comkit::LongValue(RGB(9, 9, 9)));
    Put(L"ButtonStyle", comkit::LongValue(13));  // eVector keeps the colour
    EXPECT_EQ(GetLong(L"BackColor"), RGB(9, 9, 9));
    EXPECT_EQ(GetLong(L"ShowFocusRect"), 0);
}

TEST_F(BtnCobTest, ValueIsKeptInToggleModeOnly) {
    // The vector look fills its face with one flat colour, so a single face colour tells whether
    // the button is drawn up or down.
    UseVectorLook();
    Put(L"Value", comkit::BoolValue(true));
    EXPECT_EQ(GetLong(L"Value"), 0);
    EXPECT_EQ(Face(), AsRgb(kVectorFace));
    Put(L"CheckBoxMode", comkit::BoolValue(true));
    // Value has to be put again: the first attempt was made with the mode off and was not kept.
    Put(L"Value", comkit::BoolValue(true));
    EXPECT_NE(GetLong(L"Value"), 0);
    EXPECT_EQ(Face(), Rgb(192, 192, 192));  // toggled on draws down
    // Leaving toggle mode is enough to bring the normal face back, without Value being put to
    // false first.
    Put(L"CheckBoxMode", comkit::BoolValue(false));
    EXPECT_EQ(Face(), AsRgb(kVectorFace));
}

TEST_F(BtnCobTest, AutoSizeSetsTheWidthFromTheCaptionAtOnceAndTheMinimumHolds) {
    PutText(L"Caption", L"A longer caption");
    RECT before{};
    GetClientRect(Window(), &before);
    Put(L"AutoSize", comkit::BoolValue(true));
    RECT wide{};
    GetClientRect(Window(), &wide);
    // The container's Width follows at once, in twips.
    EXPECT_EQ(button->Placement().right, forms::PixelsToTwipsX(wide.right));
    Put(L"AutoSize2", comkit::BoolValue(true));
    RECT narrow{};
    GetClientRect(Window(), &narrow);
    EXPECT_EQ(wide.right - narrow.right, 22);  // + 30 against + 8
    // 220 twips is the least either way.
    button->Move(0, 0, 100, 100);
    RECT least{};
    GetClientRect(Window(), &least);
    EXPECT_EQ(least.right, forms::TwipsToPixelsX(220));
    EXPECT_EQ(least.bottom, forms::TwipsToPixelsY(220));
}

}  // namespace
