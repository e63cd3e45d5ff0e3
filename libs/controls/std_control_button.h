// The caption button StdControlButton: the small button of a window's caption
// bar (three make a ControlBox). The twin of StdButton without tooltip, back
// colour and word breaking: it shows a centred picture or a caption, its draw
// colour is also its background, it has a mouse pointer, and losing the
// focus keeps its look.
#pragma once

#include "libs/controls/captioned_button.h"

#include "CControls.h"

namespace veltrane::controls {

class StdControlButton final : public CaptionedButton<_StdControlButton, StdControlButton> {
public:
    StdControlButton();

    HRESULT STDMETHODCALLTYPE InitProperties() override;
    HRESULT STDMETHODCALLTYPE ReadProperties(IPropertyBag* bag) override;

    HRESULT STDMETHODCALLTYPE put_MousePointer(LONG value) override { return Put(L"MousePointer", value); }
    HRESULT STDMETHODCALLTYPE get_MousePointer(LONG* value) override { return Get(L"MousePointer", value); }

private:
    friend class CaptionedButton<_StdControlButton, StdControlButton>;
    template <class>
    friend class PropertyTable;
    static const PropertyTable<StdControlButton>& Table();

    void Redraw(int state) override;
};

}  // namespace veltrane::controls
