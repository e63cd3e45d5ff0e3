// What the push button StdButton and its caption-bar twin StdControlButton
// share: the members of a button with a caption and a picture, their gets
// and puts (through the derived class's property table), the auto-size rule
// with SizeChanged, and the minimum size of 20 x 10 pixels. The derived
// class names its table, its paint and its own further members.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/mod_controls.h"
#include "libs/controls/property_table.h"

#include "CControls.h"

#include <string>

namespace veltrane::controls {

// Derived passes itself as the second argument and supplies the static Table(). Properties travel
// by string key, so a key used in an accessor here has to match the key in that table; the
// compiler does not check it.
template <class Interface, class Derived>
class CaptionedButton : public comkit::DualObject<Interface, DrawnControl, comkit::EventSource> {
public:
    // Counting up from 1 makes kSizeChanged 3 and kKeyUp 9. These numbers are the ids handed to
    // Fire, so a name inserted in the middle would renumber the events after it for existing
    // handlers.
    enum Event : DISPID {
        kClick = 1, kDblClick, kSizeChanged, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp
    };

    static HRESULT CreateInstance(REFIID iid, void** out) { return DrawnControl::CreateInstance<Derived>(iid, out); }

    HRESULT STDMETHODCALLTYPE WriteProperties(IPropertyBag* bag) override { return Table().Write(Self(), bag); }

    HRESULT STDMETHODCALLTYPE get_Handle(LONG* value) override { return this->Window(value); }
    HRESULT STDMETHODCALLTYPE put_Caption(BSTR value) override { return Put(L"Caption", value); }
    HRESULT STDMETHODCALLTYPE get_Caption(BSTR* value) override { return Get(L"Caption", value); }
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR value) override { return Put(L"ForeColor", value); }
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* value) override { return Get(L"ForeColor", value); }
    HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* value) override { return Put(L"Font", value); }
    HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** value) override { return Get(L"Font", value); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override { return Put(L"Enabled", value); }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override { return Get(L"Enabled", value); }
    // The key is HandCur, shorter than the member's name, and no field of this class holds the
    // value.
    HRESULT STDMETHODCALLTYPE put_HandCursor(VARIANT_BOOL value) override { return Put(L"HandCur", value); }
    HRESULT STDMETHODCALLTYPE get_HandCursor(VARIANT_BOOL* value) override { return Get(L"HandCur", value); }
    HRESULT STDMETHODCALLTYPE get_ButtonIcon(LONG* value) override { return Get(L"ButtonIcon", value); }
    HRESULT STDMETHODCALLTYPE put_ButtonIcon(LONG value) override { return Put(L"ButtonIcon", value); }
    HRESULT STDMETHODCALLTYPE put_ButtonActive(VARIANT_BOOL value) override { return Put(L"ButtonActive", value); }
    HRESULT STDMETHODCALLTYPE get_ButtonActive(VARIANT_BOOL* value) override { return Get(L"ButtonActive", value); }
    HRESULT STDMETHODCALLTYPE put_DrawIconBack(VARIANT_BOOL value) override { return Put(L"DrawIconBack", value); }
    HRESULT STDMETHODCALLTYPE get_DrawIconBack(VARIANT_BOOL* value) override { return Get(L"DrawIconBack", value); }
    // Whatever the new value: switching auto-size off still sizes once.
    HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL value) override { return Put(L"AutoSize", value); }
    HRESULT STDMETHODCALLTYPE get_AutoSize(VARIANT_BOOL* value) override { return Get(L"AutoSize", value); }
    HRESULT STDMETHODCALLTYPE put_DefaultSize(LONG value) override { return Put(L"DefaultSize", value); }
    HRESULT STDMETHODCALLTYPE get_DefaultSize(LONG* value) override { return Get(L"DefaultSize", value); }
    HRESULT STDMETHODCALLTYPE put_TextAlign(TextAlignEnum value) override { return Put(L"TextAlign", value); }
    HRESULT STDMETHODCALLTYPE get_TextAlign(TextAlignEnum* value) override { return Get(L"TextAlign", value); }
    HRESULT STDMETHODCALLTYPE put_DrawColor(OLE_COLOR value) override { return Put(L"DrawColor", value); }
    HRESULT STDMETHODCALLTYPE get_DrawColor(OLE_COLOR* value) override { return Get(L"DrawColor", value); }

protected:
    // kSizeChanged is left out of the standard events because it does not come from mouse or
    // keyboard input: AdjustSize fires it itself.
    CaptionedButton() {
        this->SetButtonLike(true);
        this->SetStandardEvents({kClick, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp});
        this->Owns(kOwnsCanvas | kOwnsPictures);
    }

    // Derived must declare its own Table(), reachable from here. Without one, the name would
    // resolve to this function again and the call would recurse without end.
    static const PropertyTable<Derived>& Table() { return Derived::Table(); }
    // The cast is unchecked and holds only because Derived is the class that inherits from this
    // very instantiation.
    Derived& Self() { return static_cast<Derived&>(*this); }
    // In is deduced from the accessor's argument, so strings, flags, colours and fonts share one
    // path, and the table's HRESULT goes back to the caller unchanged.
    template <class In>
    HRESULT Put(const wchar_t* key, In value) {
        return Table().Put(Self(), key, value);
    }
    // The out pointer goes to the table as it came; no accessor tests it first.
    template <class Out>
    HRESULT Get(const wchar_t* key, Out* value) {
        return Table().Get(Self(), key, value);
    }

    // Links the two bases: an event raised on the drawing side leaves through the event source's
    // Fire.
    void RaiseEvent(DISPID id, DISPPARAMS& arguments) override { this->Fire(id, arguments); }
    // A true return from KeepMinimumSize skips the repaint for this call.
    void Resized() override {
        if (!this->KeepMinimumSize(20, 10)) this->Redraw(kNormal);
    }
    // Sizes first and fires afterwards, so a SizeChanged handler runs once the size call is done.
    // The old and new sizes are not compared: the event fires even if nothing moved.
    void AdjustSize() {
        this->SizeToCaption(caption_, buttonActive_, defaultSize_);
        this->Fire(kSizeChanged);
    }
    // For changes that matter to the size only in auto-size mode. AdjustSize does not look at
    // autoSize_ itself, so calling it directly sizes and fires with the flag off too.
    void AdjustSizeIfAuto() {
        if (autoSize_) AdjustSize();
    }
    // Has to run after a change of drawColor_, because drawSplit_ is a separate copy that does not
    // follow by itself.
    void SplitDrawColour() { drawSplit_ = SplitColor(drawColor_); }

    comkit::ComPtr<IFontDisp> font_;
    std::wstring caption_;
    OLE_COLOR foreColor_ = 0;
    OLE_COLOR drawColor_ = 0;
    SplitColour drawSplit_;
    // A plain LONG although the accessors pass TextAlignEnum, so the type does not limit the value
    // to the enum's names.
    LONG textAlign_ = 0;
    bool enabled_ = true;
    LONG buttonIcon_ = 1;
    bool buttonActive_ = false;
    bool drawIconBack_ = false;
    bool autoSize_ = false;
    // Reaches the size only when AdjustSize hands it to SizeToCaption.
    LONG defaultSize_ = 100;
};

}  // namespace veltrane::controls
