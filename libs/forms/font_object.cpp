/*
 * Makes, copies, compares and measures OLE font objects. Callers hold IFontDisp, so the functions
 * that work on an existing font query it for IFont, and return null or false when it is not
 * offered. MeasureText relies on GdiFontOf, whose handle the font object owns: callers must not
 * delete it.
 */
#include "libs/forms/font_object.h"

#include "libs/comkit/bstr.h"
#include "libs/win32/scoped_handles.h"

#include <cmath>

namespace forms {

comkit::ComPtr<IFontDisp> MakeFont(const std::wstring& name, double points, bool bold) {
    FONTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.lpstrName = const_cast<LPOLESTR>(name.c_str());
    // CY counts ten-thousandths, so 8.25 points is stored as 82500.
    description.cySize.int64 = static_cast<LONGLONG>(std::llround(points * 10000));
    description.sWeight = static_cast<SHORT>(bold ? FW_BOLD : FW_NORMAL);
    description.sCharset = DEFAULT_CHARSET;
    comkit::ComPtr<IFontDisp> font;
    // The result is not passed on; on failure the returned pointer is null.
    OleCreateFontIndirect(&description, IID_IFontDisp, font.PutVoid());
    return font;
}

comkit::ComPtr<IFontDisp> CloneFont(IFontDisp* font) {
    if (!font) return {};
    comkit::ComPtr<IFont> plain;
    font->QueryInterface(IID_IFont, plain.PutVoid());
    comkit::ComPtr<IFont> copy;
    if (!plain || FAILED(plain->Clone(copy.Put()))) return {};
    return copy.As<IFontDisp>(IID_IFontDisp);
}

HFONT GdiFontOf(IFontDisp* font) {
    if (!font) return nullptr;
    comkit::ComPtr<IFont> plain;
    font->QueryInterface(IID_IFont, plain.PutVoid());
    HFONT handle = nullptr;
    if (plain) plain->get_hFont(&handle);
    return handle;
}

bool SameFont(IFontDisp* a, IFontDisp* b) {
    // Two null fonts count as the same; one null and one real font do not.
    if (a == b) return true;
    if (!a || !b) return false;
    comkit::ComPtr<IFont> left, right;
    a->QueryInterface(IID_IFont, left.PutVoid());
    b->QueryInterface(IID_IFont, right.PutVoid());
    if (!left || !right) return false;
    comkit::Bstr leftName, rightName;
    CY leftSize{}, rightSize{};
    BOOL leftBold = FALSE, rightBold = FALSE, leftItalic = FALSE, rightItalic = FALSE;
    left->get_Name(leftName.Put());
    right->get_Name(rightName.Put());
    left->get_Size(&leftSize);
    right->get_Size(&rightSize);
    left->get_Bold(&leftBold);
    right->get_Bold(&rightBold);
    left->get_Italic(&leftItalic);
    right->get_Italic(&rightItalic);
    // Face names match regardless of case. The negations reduce each BOOL to zero or one, since
    // different nonzero values all mean true. Weight counts only as bold or not; underline,
    // strikethrough and character set are not compared.
    return _wcsicmp(leftName.Text().c_str(), rightName.Text().c_str()) == 0 && leftSize.int64 == rightSize.int64 &&
           !leftBold == !rightBold && !leftItalic == !rightItalic;
}

SIZE MeasureText(HDC dc, IFontDisp* font, const std::wstring& text) {
    SIZE size{};
    if (!dc) return size;
    veltrane::win32::ScopedSelection selected(dc, GdiFontOf(font));
    // An empty string has no extent, so "Ag" is measured to get the line height and the width is
    // then reset to 0.
    const std::wstring measured = text.empty() ? L"Ag" : text;
    GetTextExtentPoint32W(dc, measured.c_str(), static_cast<int>(measured.size()), &size);
    if (text.empty()) size.cx = 0;
    return size;
}

}  // namespace forms
