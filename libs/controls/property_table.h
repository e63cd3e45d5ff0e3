// A control's persisted properties as one table row each: the key, the
// member that holds the value, the value of a newly placed control, the key's
// default in the property bag, and what a write does besides storing. The
// one table drives InitProperties, ReadProperties, WriteProperties and every
// get and put, so a key is named once:
//
//     const PropertyTable<StdFoo>& StdFoo::Table() {
//         static const PropertyTable<StdFoo> table{
//             {L"Caption", &StdFoo::caption_, kAmbientName, kAmbientName, kRedraw},
//             {L"Level", &StdFoo::level_, Number(5), kNoDefault, kRedraw, &StdFoo::LevelChanged},
//         };
//         return table;
//     }
//     HRESULT StdFoo::put_Caption(BSTR v) { return Table().Put(*this, L"Caption", v); }
//     HRESULT StdFoo::get_Caption(BSTR* v) { return Table().Get(*this, L"Caption", v); }
//
// Rows are read and written in table order. A put stores the value, reports
// the key to the site (PropertyChanged), hands it to the surface where the
// row says so, runs the row's own step, and redraws the normal state when
// the row has kRedraw.
#pragma once

#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"
#include "libs/controls/drawn_control.h"
#include "libs/controls/property_io.h"
#include "libs/forms/font_object.h"

#include <ocidl.h>
#include <olectl.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace veltrane::controls {

// Where an initial value or a key default comes from.
struct Preset {
    enum class Kind { None, Number, Text, AmbientName, AmbientFore, AmbientBack, AmbientFont, SystemColour };
    Kind kind = Kind::None;
    LONG number = 0;
    const wchar_t* text = L"";
};
constexpr Preset Number(LONG value) { return {Preset::Kind::Number, value, L""}; }
constexpr Preset Flag(bool value) { return Number(value ? 1 : 0); }
constexpr Preset Text(const wchar_t* value) { return {Preset::Kind::Text, 0, value}; }
// A colour as RGB at the moment it is needed (a system colour translated then).
constexpr Preset SystemColour(OLE_COLOR colour) {
    return {Preset::Kind::SystemColour, static_cast<LONG>(colour), L""};
}
inline constexpr Preset kAmbientName{Preset::Kind::AmbientName};
inline constexpr Preset kAmbientFore{Preset::Kind::AmbientFore};
inline constexpr Preset kAmbientBack{Preset::Kind::AmbientBack};
inline constexpr Preset kAmbientFont{Preset::Kind::AmbientFont};
// As a key default: the key is always stored and reads as empty when absent.
// As an initial value: empty (0, False, "", the ambient font for a font).
// A picture's default is always none: none is not stored, an absent key reads as none.
inline constexpr Preset kNoDefault{};

// What a write does besides storing the value and reporting the key.
enum PropertyEffect : unsigned {
    kRedraw = 1,           // Redraw(kNormal) at the end
    kToSurfaceEnabled = 2,  // the surface's Enabled, ForeColor, BackColor, Font
    kToSurfaceFore = 4,
    kToSurfaceBack = 8,
    kToSurfaceFont = 16,
    kToSurfaceCursor = 32,  // HandCursor or MousePointer: ApplyCursor
    kUnreported = 64,       // no PropertyChanged (values that are not persisted)
};

template <class Control>
struct PropertyRow {
    using Field = std::variant<std::wstring Control::*, LONG Control::*, bool Control::*, OLE_COLOR Control::*,
                               comkit::ComPtr<IFontDisp> Control::*, comkit::ComPtr<IPictureDisp> Control::*>;
    const wchar_t* key;
    Field field;
    Preset initial;
    Preset keyDefault;
    unsigned effects = 0;
    void (Control::*after)() = nullptr;  // the row's own step, before the redraw
};

template <class Control>
class PropertyTable {
public:
    using Row = PropertyRow<Control>;
    PropertyTable(std::initializer_list<Row> rows) : rows_(rows) {}
    // Keys written in an order of their own (every row's key once).
    PropertyTable(std::initializer_list<Row> rows, std::initializer_list<const wchar_t*> writeOrder)
        : rows_(rows), writeOrder_(writeOrder) {}

    // A newly placed control: every member from its initial value, then the
    // surface hand-off. Nothing is reported; the control redraws itself.
    void Init(Control& control) const {
        for (const Row& row : rows_) {
            std::visit([&](auto member) { InitField(control, control.*member, row.initial); }, row.field);
        }
        HandToSurface(control);
    }

    // A stored control: every key with its default, then the surface hand-off.
    HRESULT Read(Control& control, IPropertyBag* bag) const {
        if (!bag) return E_POINTER;
        PropertyReader read(bag);
        for (const Row& row : rows_) {
            std::visit([&](auto member) { ReadField(control, read, row, control.*member); }, row.field);
        }
        HandToSurface(control);
        return S_OK;
    }

    // Every key, in table order (or the write order); a value equal to its
    // key default is left out.
    HRESULT Write(Control& control, IPropertyBag* bag) const {
        if (!bag) return E_POINTER;
        PropertyWriter write(bag);
        auto writeRow = [&](const Row& row) {
            return std::visit([&](auto member) { return WriteField(control, write, row, control.*member); },
                              row.field);
        };
        if (writeOrder_.empty()) {
            for (const Row& row : rows_) {
                if (const HRESULT written = writeRow(row); FAILED(written)) return written;
            }
            return S_OK;
        }
        for (const wchar_t* key : writeOrder_) {
            const Row* row = Find(key);
            if (!row) return E_UNEXPECTED;
            if (const HRESULT written = writeRow(*row); FAILED(written)) return written;
        }
        return S_OK;
    }

    template <class In>
    HRESULT Put(Control& control, const wchar_t* key, In value) const {
        const Row* row = Find(key);
        if (!row) return DISP_E_MEMBERNOTFOUND;
        const HRESULT stored = std::visit([&](auto member) { return Store(control.*member, value); }, row->field);
        if (FAILED(stored)) return stored;
        DrawnControl& base = control;
        if (!(row->effects & kUnreported)) base.ReportChanged(row->key);
        HandRowToSurface(control, *row);
        if (row->after) (control.*(row->after))();
        if (row->effects & kRedraw) base.Redraw(kNormal);
        return S_OK;
    }

    template <class Out>
    HRESULT Get(Control& control, const wchar_t* key, Out* out) const {
        if (!out) return E_POINTER;
        const Row* row = Find(key);
        if (!row) return DISP_E_MEMBERNOTFOUND;
        return std::visit([&](auto member) { return Load(control, control.*member, out); }, row->field);
    }

    // Enabled, fore and back colour, font and cursor of every row that
    // names them, handed to the surface (after Init and Read).
    void HandToSurface(Control& control) const {
        for (const Row& row : rows_) HandRowToSurface(control, row);
    }

private:
    const Row* Find(const wchar_t* key) const {
        for (const Row& row : rows_) {
            if (_wcsicmp(row.key, key) == 0) return &row;
        }
        return nullptr;
    }

    static std::optional<std::wstring> TextOf(const DrawnControl& control, const Preset& preset) {
        switch (preset.kind) {
        case Preset::Kind::Text: return std::wstring(preset.text);
        case Preset::Kind::AmbientName: return control.AmbientDisplayName();
        case Preset::Kind::None: return std::nullopt;
        default: return std::to_wstring(NumberOf(control, preset).value_or(0));
        }
    }

    static std::optional<LONG> NumberOf(const DrawnControl& control, const Preset& preset) {
        switch (preset.kind) {
        case Preset::Kind::Number: return preset.number;
        case Preset::Kind::AmbientFore: return static_cast<LONG>(control.AmbientForeColor());
        case Preset::Kind::AmbientBack: return static_cast<LONG>(control.AmbientBackColor());
        case Preset::Kind::SystemColour: {
            COLORREF rgb = 0;
            if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(preset.number), nullptr, &rgb))) return -1;
            return static_cast<LONG>(rgb);
        }
        default: return std::nullopt;
        }
    }

    template <class Slot>
    static void InitField(Control& control, Slot& slot, const Preset& preset) {
        const DrawnControl& base = control;
        if constexpr (std::is_same_v<Slot, std::wstring>) {
            slot = TextOf(base, preset).value_or(std::wstring());
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
            slot = base.AmbientFont();
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
            slot.Reset();
        } else if constexpr (std::is_same_v<Slot, bool>) {
            slot = NumberOf(base, preset).value_or(0) != 0;
        } else {
            slot = static_cast<Slot>(NumberOf(base, preset).value_or(0));
        }
    }

    template <class Slot>
    static void ReadField(Control& control, PropertyReader& read, const Row& row, Slot& slot) {
        const DrawnControl& base = control;
        if constexpr (std::is_same_v<Slot, std::wstring>) {
            slot = read.Text(row.key, TextOf(base, row.keyDefault));
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
            const comkit::ComPtr<IFontDisp> fallback = base.AmbientFont();
            slot = read.Font(row.key, fallback.Get());
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
            slot = read.Picture(row.key);
        } else if constexpr (std::is_same_v<Slot, bool>) {
            const std::optional<LONG> fallback = NumberOf(base, row.keyDefault);
            slot = read.Bool(row.key, fallback ? std::optional<bool>(*fallback != 0) : std::nullopt);
        } else {
            slot = static_cast<Slot>(read.Long(row.key, NumberOf(base, row.keyDefault)));
        }
    }

    template <class Slot>
    static HRESULT WriteField(Control& control, PropertyWriter& write, const Row& row, const Slot& slot) {
        const DrawnControl& base = control;
        if constexpr (std::is_same_v<Slot, std::wstring>) {
            return write.Text(row.key, slot, TextOf(base, row.keyDefault));
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
            if (row.keyDefault.kind == Preset::Kind::None) return write.Font(row.key, slot.Get(), nullptr);
            const comkit::ComPtr<IFontDisp> fallback = base.AmbientFont();
            return write.Font(row.key, slot.Get(), fallback.Get());
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
            return write.Picture(row.key, slot.Get());
        } else if constexpr (std::is_same_v<Slot, bool>) {
            const std::optional<LONG> fallback = NumberOf(base, row.keyDefault);
            return write.Bool(row.key, slot, fallback ? std::optional<bool>(*fallback != 0) : std::nullopt);
        } else {
            return write.Long(row.key, static_cast<LONG>(slot), NumberOf(base, row.keyDefault));
        }
    }

    template <class Slot, class In>
    static HRESULT Store(Slot& slot, In value) {
        if constexpr (std::is_same_v<Slot, std::wstring>) {
            if constexpr (std::is_same_v<In, BSTR>) {
                slot = comkit::Bstr::ToString(value);
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
            if constexpr (std::is_same_v<In, IFontDisp*>) {
                if (!value) return E_INVALIDARG;
                slot = comkit::ComPtr<IFontDisp>(value);
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
            if constexpr (std::is_same_v<In, IPictureDisp*>) {
                slot = comkit::ComPtr<IPictureDisp>(value);  // none is allowed
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, bool>) {
            if constexpr (std::is_same_v<In, VARIANT_BOOL>) {
                slot = value != VARIANT_FALSE;
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_integral_v<In> || std::is_enum_v<In>) {
            slot = static_cast<Slot>(value);
            return S_OK;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
    }

    template <class Slot, class Out>
    static HRESULT Load(Control& control, Slot& slot, Out* out) {
        if constexpr (std::is_same_v<Slot, std::wstring>) {
            if constexpr (std::is_same_v<Out, BSTR>) {
                return comkit::AssignBstr(out, slot);
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
            if constexpr (std::is_same_v<Out, IFontDisp*>) {
                DrawnControl& base = control;
                if (!slot) {
                    // No font yet: the container's, kept from now on.
                    slot = base.AmbientFont();
                    base.Surface().SetFont(slot.Get());
                }
                *out = comkit::ComPtr<IFontDisp>(slot).Detach();
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
            if constexpr (std::is_same_v<Out, IPictureDisp*>) {
                *out = comkit::ComPtr<IPictureDisp>(slot).Detach();
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_same_v<Slot, bool>) {
            if constexpr (std::is_same_v<Out, VARIANT_BOOL>) {
                *out = comkit::ToVariantBool(slot);
                return S_OK;
            } else {
                return DISP_E_TYPEMISMATCH;
            }
        } else if constexpr (std::is_integral_v<Out> || std::is_enum_v<Out>) {
            *out = static_cast<Out>(slot);
            return S_OK;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
    }

    static void HandRowToSurface(Control& control, const Row& row) {
        DrawnControl& base = control;
        ControlSurface& surface = base.Surface();
        std::visit(
            [&](auto member) {
                auto& slot = control.*member;
                using Slot = std::remove_reference_t<decltype(slot)>;
                if constexpr (std::is_same_v<Slot, bool>) {
                    if (row.effects & kToSurfaceEnabled) surface.SetEnabled(slot);
                } else if constexpr (std::is_same_v<Slot, comkit::ComPtr<IFontDisp>>) {
                    if (row.effects & kToSurfaceFont) surface.SetFont(slot.Get());
                } else if constexpr (!std::is_same_v<Slot, std::wstring> &&
                                     !std::is_same_v<Slot, comkit::ComPtr<IPictureDisp>>) {
                    if (row.effects & kToSurfaceFore) surface.SetForeColor(static_cast<OLE_COLOR>(slot));
                    if (row.effects & kToSurfaceBack) surface.SetBackColor(static_cast<OLE_COLOR>(slot));
                }
            },
            row.field);
        if (row.effects & kToSurfaceCursor) base.ApplyCursor();
    }

    std::vector<Row> rows_;
    std::vector<const wchar_t*> writeOrder_;
};

}  // namespace veltrane::controls
