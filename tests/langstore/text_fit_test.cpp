// Every text of a fixed space fits it in both shipped languages: each is
// measured in its window's font on a real window's device context (as the
// window's text routine and controls measure before they draw) against the
// width its window gives it. A text that does not fit is drawn cut ("...")
// or clipped mid-word.
#include "app/dialogs/rtp/rtp_rules.h"
#include "libs/forms/font_object.h"
#include "tests/mainwindow/window_test_helpers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace vt = veltrane::testing;
namespace rtp = veltrane::app::rtp;

struct Space {
    const char* where;
    const wchar_t* key;
    int piece;  // -1: the whole text
    const wchar_t* font;
    double points;
    bool bold;
    int width;  // pixels the window gives the text
};

// The widths, from the windows' layouts:
// - the wizard's side pages: a single line from x 250 to 10 pixels before the
//   806-pixel window's right edge;
// - the scan type tiles: 150 pixels less 4 left and 8 right;
// - the take-action dialog's options: the 450-pixel dialog less 64 left and
//   16 right;
// - the custom scan page's subtitle: from x 90 to the viewport's end;
// - the main window's page headings (scan scope and settings pages): from
//   x 100 to 10 pixels before the 798-pixel content box's right edge;
// - the settings pages' row labels (Segoe UI Light 12): the left column's
//   from x 30 to 10 pixels before its control (a 60-pixel switch whose
//   right edge is 20 left of the 798-pixel box's middle, or the language
//   button sized to its caption), the right column's from 40 beyond the
//   left column to 10 pixels before its control (a switch 16 from the
//   box's right edge, or a locations button sized to its caption);
// - the scan done screen's heading: from x 250 to 10 pixels before the
//   806-pixel window's right edge (its result rows follow apart).
// The context-menu scan window's texts follow apart (RtpSpace), from the
// window's own table of them.
constexpr Space kSpaces[] = {
    {"updating page title", L"TDESC_UPDATING_PAGE", 0, L"Segoe UI", 22, false, 546},
    {"updating page subtitle", L"TDESC_UPDATING_PAGE", 1, L"Segoe UI Light", 14, false, 546},
    {"real-time page title", L"TDESC_REALTIME_PAGE", 0, L"Segoe UI", 22, false, 546},
    {"real-time page subtitle", L"TDESC_REALTIME_PAGE", 1, L"Segoe UI Light", 14, false, 546},
    {"notifications page title", L"TDESC_PUSHMSG_PAGE", 0, L"Segoe UI", 22, false, 546},
    {"notifications page subtitle", L"TDESC_PUSHMSG_PAGE", 1, L"Segoe UI Light", 14, false, 546},
    {"improvement page title", L"TDESC_IMPROVE_PAGE", 0, L"Segoe UI", 22, false, 546},
    {"improvement page subtitle", L"TDESC_IMPROVE_PAGE", 1, L"Segoe UI Light", 14, false, 546},
    {"quick scan tile", L"BUTTON_QUICK_SCAN", -1, L"Segoe UI Semibold", 12, false, 138},
    {"full scan tile", L"BUTTON_FULL_SCAN", -1, L"Segoe UI Semibold", 12, false, 138},
    {"custom scan tile", L"BUTTON_ADVANCED_SCAN", -1, L"Segoe UI Semibold", 12, false, 138},
    {"quarantine all", L"TEXT_QUA_ALL", -1, L"Segoe UI", 14.25, false, 370},
    {"quarantine selected", L"TEXT_QUA_SELECTED", -1, L"Segoe UI", 14.25, false, 370},
    {"remove all", L"TEXT_REMOVE_ALL", -1, L"Segoe UI", 14.25, false, 370},
    {"remove selected", L"TEXT_REMOVE_SELECTED", -1, L"Segoe UI", 14.25, false, 370},
    {"custom scan title", L"TDESC_ADVANCED_SCAN", 0, L"Segoe UI Light", 20, true, 700},
    {"custom scan subtitle", L"TDESC_ADVANCED_SCAN", 1, L"Segoe UI Light", 14, false, 700},
    {"quick scan page title", L"TDESC_QUICK_SCAN", 0, L"Segoe UI", 16, true, 688},
    {"quick scan page subtitle", L"TDESC_QUICK_SCAN", 1, L"Segoe UI", 12, false, 688},
    {"full scan page title", L"TDESC_FULL_SCAN", 0, L"Segoe UI", 16, true, 688},
    {"full scan page subtitle", L"TDESC_FULL_SCAN", 1, L"Segoe UI", 12, false, 688},
    {"program settings page title", L"TDESC_APP_SETTINGS", 0, L"Segoe UI", 16, true, 688},
    {"program settings page subtitle", L"TDESC_APP_SETTINGS", 1, L"Segoe UI", 12, false, 688},
    {"scanner settings page title", L"TDESC_SCAN_SETTINGS", 0, L"Segoe UI", 16, true, 688},
    {"scanner settings page subtitle", L"TDESC_SCAN_SETTINGS", 1, L"Segoe UI", 12, false, 688},
    {"update settings page title", L"TDESC_UPDATES", 0, L"Segoe UI", 16, true, 688},
    {"update settings page subtitle", L"TDESC_UPDATES", 1, L"Segoe UI", 12, false, 688},
    {"parental control page title", L"TDESC_PARENTAL_CTRL", 0, L"Segoe UI", 16, true, 688},
    {"parental control page subtitle", L"TDESC_PARENTAL_CTRL", 1, L"Segoe UI", 12, false, 688},
    {"ad blocker page title", L"TDESC_AD_BLOCKER", 0, L"Segoe UI", 16, true, 688},
    {"ad blocker page subtitle", L"TDESC_AD_BLOCKER", 1, L"Segoe UI", 12, false, 688},
    {"language row", L"TEXT_ACTIVE_LANGUAGE", -1, L"Segoe UI Light", 12, false, 240},
    {"start with Windows row", L"TEXT_LAUNCH_WITH_STARTUP", -1, L"Segoe UI Light", 12, false, 279},
    {"critical warnings row", L"TEXT_WARN_CRITICAL", -1, L"Segoe UI Light", 12, false, 279},
    {"sound effects row", L"TEXT_SOUND_EFFECTS", -1, L"Segoe UI Light", 12, false, 293},
    {"visual effects row", L"TEXT_VISUAL_EFFECTS", -1, L"Segoe UI Light", 12, false, 293},
    {"power scan row", L"TEXT_POWER_SCAN", -1, L"Segoe UI Light", 12, false, 279},
    {"automatic removal row", L"TEXT_AUTO_CLEANUP", -1, L"Segoe UI Light", 12, false, 279},
    {"quarantine row", L"TEXT_QUARANTINE", -1, L"Segoe UI Light", 12, false, 279},
    {"preferred locations row", L"TEXT_PRIORITIZED_LOCS", -1, L"Segoe UI Light", 12, false, 250},
    {"excluded locations row", L"TEXT_EXCLUDED_LOCS", -1, L"Segoe UI Light", 12, false, 250},
    {"update automatically row", L"TEXT_UPDATE_AUTO", -1, L"Segoe UI Light", 12, false, 279},
    {"ask before updating row", L"TEXT_UPDATE_ASK", -1, L"Segoe UI Light", 12, false, 279},
    {"parental control row", L"TEXT_PCONT_STAT", -1, L"Segoe UI Light", 12, false, 279},
    {"ad blocker row", L"TEXT_ADBLK_STAT", -1, L"Segoe UI Light", 12, false, 279},
    {"scan done heading, not fully scanned", L"TEXT_SCAN_NOT_FULLY_SCANNED", -1, L"Segoe UI", 22, false, 546},
};

// The scan done screen's result rows: the label from x 250, its value 10
// pixels beyond the label's width measured in bold Calibri 12 (the font the
// value is drawn in), the value up to 10 pixels before the 806-pixel
// window's right edge.
struct ResultRow {
    const wchar_t* label;
    const wchar_t* value;
};
constexpr ResultRow kResultRows[] = {
    {L"TEXT_SCAN_STATUS", L"TEXT_SCAN_NOT_FULLY_SCANNED"},
    {L"TEXT_SCAN_ACTION", L"TEXT_SCAN_SEE_REPORT"},
};
constexpr int kResultRowWidth = 546;

// The context-menu scan window (app/dialogs/rtp, 450 pixels wide) gives each
// line one row: the status line runs from x 110 to the window's edge; the
// object, action and outcome labels are 393, 361 and 425 pixels wide, each a
// single line (a second one would run into the label below or off the
// window; only the outcome that names a detection not added to the queue
// takes a second line, and starts higher for it); the button is 100 pixels wide and its centred caption keeps 4
// pixels from either edge.
Space RtpSpace(const rtp::RtpTextKey& text) {
    switch (text.line) {
    case rtp::RtpLine::Status: return {"scan window status", text.key, -1, L"Segoe UI Semibold", 12, false, 340};
    case rtp::RtpLine::Object: return {"scan window object", text.key, -1, L"Calibri", 11.25, false, 393};
    case rtp::RtpLine::Action: return {"scan window action", text.key, -1, L"Calibri", 11.25, true, 361};
    case rtp::RtpLine::Outcome: return {"scan window outcome", text.key, -1, L"Calibri", 11.25, false, 425};
    case rtp::RtpLine::Button: return {"scan window button", text.key, -1, L"Tahoma", 9, false, 92};
    }
    return {"scan window, unknown line", text.key, -1, L"Calibri", 11.25, false, 0};
}

// The widest location the object line shows: a path long enough to be
// shortened to its first and last 15 characters (33 shown in all), in
// capitals, the widest letters a path usually has.
constexpr wchar_t kWidestShownLocation[] = L"C:\\PROGRAMME\\WORKBENCH\\DOWNLOADS\\MEDIAWORKSHOP-2024.EXE";
// The outcome line's count of objects not fully scanned, at four digits.
constexpr size_t kWidestNotScannedCount = 8888;

// Piece n of a "<#>"-separated text, or the whole text.
std::wstring Piece(const std::wstring& text, int piece) {
    if (piece < 0) return text;
    size_t start = 0;
    for (int i = 0; i < piece; ++i) {
        const size_t next = text.find(L"<#>", start);
        if (next == std::wstring::npos) return {};
        start = next + 3;
    }
    const size_t end = text.find(L"<#>", start);
    return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        dc_ = GetDC(window_);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        if (dc_) ReleaseDC(window_, dc_);
        if (window_) DestroyWindow(window_);
    }

    // Measured as the window's text routine and controls measure before they draw.
    void ExpectFits(const Space& space, const std::wstring& text) const {
        const auto font = forms::MakeFont(space.font, space.points, space.bold);
        const SIZE size = forms::MeasureText(dc_, font.Get(), text);
        EXPECT_LE(size.cx, space.width) << Narrow(text);
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(TextFit, EveryTextOfAFixedSpaceFitsInBothLanguages) {
    for (int language : {1, 2}) {
        const auto texts = vt::ShippedTexts(language);
        ASSERT_FALSE(texts.empty()) << language;
        for (const Space& space : kSpaces) {
            SCOPED_TRACE(std::string(space.where) + (language == 1 ? " (English)" : " (German)"));
            const auto found = texts.find(space.key);
            ASSERT_NE(found, texts.end());
            const std::wstring text = Piece(found->second, space.piece);
            ASSERT_FALSE(text.empty());
            ExpectFits(space, text);
        }
    }
}

TEST_F(TextFit, TheScanDoneScreensResultRowsFitInBothLanguages) {
    for (int language : {1, 2}) {
        const auto texts = vt::ShippedTexts(language);
        ASSERT_FALSE(texts.empty()) << language;
        const auto bold = forms::MakeFont(L"Calibri", 12, true);
        for (const ResultRow& row : kResultRows) {
            SCOPED_TRACE(Narrow(row.value) + (language == 1 ? " (English)" : " (German)"));
            const auto label = texts.find(row.label), value = texts.find(row.value);
            ASSERT_NE(label, texts.end());
            ASSERT_NE(value, texts.end());
            const int width = forms::MeasureText(dc_, bold.Get(), label->second).cx + 10 +
                              forms::MeasureText(dc_, bold.Get(), value->second).cx;
            EXPECT_LE(width, kResultRowWidth) << Narrow(value->second);
        }
    }
}

// Every text the context-menu scan window can show, in the line that shows
// it; the object line with its location filled in as the window fills it,
// the outcome line with its count of objects not fully scanned.
TEST_F(TextFit, EveryTextOfTheContextMenuScanWindowFitsInBothLanguages) {
    for (int language : {1, 2}) {
        const auto texts = vt::ShippedTexts(language);
        ASSERT_FALSE(texts.empty()) << language;
        for (const rtp::RtpTextKey& row : rtp::kRtpTexts) {
            const Space space = RtpSpace(row);
            SCOPED_TRACE(std::string(space.where) + " " + Narrow(row.key) +
                         (language == 1 ? " (English)" : " (German)"));
            const auto found = texts.find(row.key);
            ASSERT_NE(found, texts.end());
            ASSERT_FALSE(found->second.empty());
            std::wstring shown = found->second;
            if (row.line == rtp::RtpLine::Object) shown = rtp::ObjectLine(shown, kWidestShownLocation);
            if (row.line == rtp::RtpLine::Outcome) shown = rtp::OutcomeLine(shown, kWidestNotScannedCount);
            ExpectFits(space, shown);
        }
    }
    // The second line of the outcome that names a detection not added to the
    // queue: the widest shown location with a long threat name.
    const std::wstring named = rtp::NotQueuedLine(L"", {std::wstring(kWidestShownLocation) + L" (Trojan.Win32.Agent.GEN)"});
    ExpectFits({"scan window outcome, detection not queued", L"", -1, L"Calibri", 11.25, false, 425},
               named.substr(named.find(L'\n') + 1));
}

}  // namespace
