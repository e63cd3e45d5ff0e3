/*
 * Checks the helpers that shape text for the program's windows: lists, shortened paths, dates and
 * time spans, the protection status, the help command line, the message box values and literal
 * paths. Dates are parsed into day counts, and differences of such counts feed the age and status
 * texts. FakeText replaces the language store and the last test brings its own set of existing
 * paths, so results depend neither on installed languages nor on the disk.
 */
#include "app/core/shared/age_text.h"
#include "suite/text/date_value.h"
#include "suite/window/help_command_line.h"
#include "suite/text/list_text.h"
#include "suite/text/literal_path.h"
#include "app/core/shared/message_box_params.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace veltrane::app;

namespace {

// Time spans are fractions of a day, so 1.0 is a day and an hour is 1/24.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60 * kSecond;
constexpr double kHour = 3600 * kSecond;

// Language texts as the store would give them; unknown keys come back marked.
std::wstring FakeText(const std::wstring& key) {
    static const std::map<std::wstring, std::wstring> texts = {
        {L"TEXT_AGO_DAY", L"a day ago"},          {L"TEXT_AGO_DAYS", L"/RPL1/ days ago"},
        {L"TEXT_AGO_HOUR", L"an hour ago"},       {L"TEXT_AGO_HOURS", L"/RPL1/ hours ago"},
        {L"TEXT_AGO_MINUTE", L"a minute ago"},    {L"TEXT_AGO_MINUTES", L"/RPL1/ minutes ago"},
        {L"TEXT_AGO_SECOND", L"a second ago"},    {L"TEXT_AGO_SECONDS", L"/RPL1/ seconds ago"},
        {L"TEXT_LAST_UPDATE_STR", L"(updated /RPL1/)"},
    };
    const auto it = texts.find(key);
    // The brackets show which key was asked for, so a test can check the choice of key without a
    // text for it.
    return it == texts.end() ? L"[" + key + L"]" : it->second;
}

// What follows the last bar stays in items without being counted, so here items holds one more
// than count. "C:\a\|D:\b" gives a count of 1 but two items, and "||" counts two empty entries and
// keeps a third item.
TEST(SplitList, EntriesAreBarTerminated) {
    const struct {
        const wchar_t* list;
        int32_t count;
        bool hasItems;
        size_t items;
    } cases[] = {
        {L" ", 0, false, 1},                       // the default: no entry
        {L"", 0, false, 1},
        {L" x ", 0, false, 1},                     // fewer than 2 characters once trimmed
        {L"C:\\data\\|", 1, true, 2},
        {L"C:\\data\\", 0, false, 1},              // one entry without "|"
        {L"C:\\a\\|D:\\b\\|", 2, true, 3},
        {L"C:\\a\\|D:\\b", 1, true, 2},            // the unterminated tail is not counted
        {L"||", 2, true, 3},
    };
    for (const auto& c : cases) {
        const auto r = SplitList(c.list);
        EXPECT_EQ(r.count, c.count) << c.list;
        EXPECT_EQ(r.hasItems, c.hasItems) << c.list;
        EXPECT_EQ(r.items.size(), c.items) << c.list;
    }
    const auto two = SplitList(L"C:\\a\\|D:\\b\\|");
    EXPECT_EQ(two.items[0], L"C:\\a\\");
    EXPECT_EQ(two.items[1], L"D:\\b\\");
    EXPECT_EQ(two.items[2], L"");
    EXPECT_EQ(SplitList(L" ").items[0], L"");
    // As the settings store it: a leading blank that belongs to no entry.
    const auto stored = SplitList(L" C:\\Data|D:\\Work|");
    EXPECT_EQ(stored.count, 2);
    EXPECT_EQ(stored.items[0], L"C:\\Data");
    EXPECT_EQ(stored.items[1], L"D:\\Work");
}

// The limit is 33 characters. A text of 34 keeps its first 15 and last 15 around three dots, which
// makes 33 again; here "FGHI" drops out of the middle.
TEST(ShortenPath, KeepsBothEndsOfLongTexts) {
    const std::wstring of33(33, L'a');
    EXPECT_EQ(ShortenPath(of33), of33);
    const std::wstring of34 = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
    ASSERT_EQ(of34.size(), 34u);
    EXPECT_EQ(ShortenPath(of34), L"0123456789ABCDE...JKLMNOPQRSTUVWX");
    EXPECT_EQ(ShortenPath(of34).size(), 33u);
    EXPECT_EQ(ShortenPath(L""), L"");
}

TEST(TextRoutines, PlaceholderAndMakeLong) {
    EXPECT_EQ(ReplacePlaceholder(L"/RPL1/ of /RPL1/", L"3"), L"3 of 3");
    EXPECT_EQ(ReplacePlaceholder(L"/rpl1/", L"3"), L"/rpl1/");  // case counts
    EXPECT_EQ(ReplacePlaceholder(L"x/RPL1/", L"/RPL1/"), L"x/RPL1/");  // no endless replacing
    // The first argument fills the low 16 bits and the second the high ones: 1 * 65536 + 1 is
    // 0x10001.
    EXPECT_EQ(MakeLong(1, 1), 0x10001);
    EXPECT_EQ(MakeLong(0xFFFF, 0), 0xFFFF);
    EXPECT_EQ(TrimBlanks(L"  a b  "), L"a b");
}

TEST(DateText, RoundTripsAndRejectsMalformedTexts) {
    CivilTime t{2026, 12, 12, 13, 5, 9};
    EXPECT_EQ(FormatDateText(t), L"2026-12-12 13:05:09");
    const auto value = ParseDateText(L"2026-12-12 13:05:09");
    ASSERT_TRUE(value);
    const CivilTime back = FromDateValue(*value);
    EXPECT_EQ(FormatDateText(back), L"2026-12-12 13:05:09");
    // A date without a time means midnight. Day 1 is 1899-12-31, so day 0 is 1899-12-30.
    EXPECT_DOUBLE_EQ(*ParseDateText(L"1899-12-31"), 1.0);  // the system's day count
    // From 1899-12-31 as day 1, January's 31 days lead to 32 and February's 28 to 60, as 1900 is
    // no leap year; March 1 is then 61 and noon adds a half. Seconds may be left out.
    EXPECT_DOUBLE_EQ(*ParseDateText(L"1900-03-01 12:00"), 61.5);
    EXPECT_TRUE(ParseDateText(L"  2024-02-29 00:00:00 "));
    // These fail on the calendar (2023 has no February 29), on the clock (hour 24, minute 60) or
    // on the form: other separators, a one-digit second, another order of the parts.
    for (const wchar_t* bad : {L"", L"  ", L"0", L"2023-02-29", L"2024-13-01", L"2024-01-01 24:00",
                               L"2024-01-01 10:60:00", L"2024/01/01", L"2024-01-01T10:00", L"2024-01-01 10:00:0",
                               L"12.12.2026 13:05:09"})
        EXPECT_FALSE(ParseDateText(bad)) << bad;
}

// The largest unit that fits at least once is named and the rest is cut off, not rounded: 2 hours
// 59 minutes reads as 2 hours, 1.99 days as a day. Exactly one has a text key of its own, while
// zero takes the plural. kHour is built from a rounded fraction, so a full hour must not slip to
// 59 minutes.
TEST(TimeAgoText, LargestUnitWins) {
    const struct {
        double span;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 seconds ago"},
        {1 * kSecond, L"a second ago"},
        {59 * kSecond, L"59 seconds ago"},
        {90 * kSecond, L"a minute ago"},
        {2 * kHour + 59 * kMinute, L"2 hours ago"},
        {kHour, L"an hour ago"},
        {1.0, L"a day ago"},
        {1.99, L"a day ago"},
        {3.5, L"3 days ago"},
        {-2.0, L"0 seconds ago"},  // a date in the future counts as now
    };
    for (const auto& c : cases) EXPECT_EQ(TimeAgoText(c.span, FakeText), c.text) << c.span;
}

// Hours, minutes and seconds are written even when they are zero; the day part appears only from
// one full day on. 1.5 days is one day and 12 hours.
TEST(ElapsedTimeText, DaysOnlyOnceOneHasPassed) {
    EXPECT_EQ(ElapsedTimeText(kHour + 2 * kMinute + 3 * kSecond), L"1h 2m 3s");
    EXPECT_EQ(ElapsedTimeText(1.5), L"1d 12h 0m 0s");
    EXPECT_EQ(ElapsedTimeText(0), L"0h 0m 0s");
}

// Waiting threats come before a switched-off protection or a missing full scan, and those come
// before the age of the database. The out-of-date flag is set apart from the chosen text: the
// second case reports the infection and is still marked old. An empty pending count is taken as
// none, and an empty update date asks for an update without setting the flag.
TEST(ProtectionStatus, FirstMatchingRuleWins) {
    const double now = *ParseDateText(L"2026-12-12 12:00:00");
    const std::wstring fresh = L"2026-12-10 12:00:00";
    const std::wstring stale = L"2026-11-26 11:00:00";  // 15 days and an hour
    const struct {
        std::wstring lastUpdate, pending;
        int32_t rtp, fullScan;
        const wchar_t* key;
        int32_t level;
        bool old;
    } cases[] = {
        {fresh, L"2", 1, 1, L"TEXT_INFECTED_D", 1, false},
        {stale, L"1", 1, 1, L"TEXT_INFECTED_D", 1, true},
        {fresh, L"0", 0, 0, L"TEXT_RTP_0_FS_0", 0, false},
        {fresh, L"0", 1, 0, L"TEXT_RTP_1_FS_0", 0, false},
        {fresh, L"", 0, 1, L"TEXT_RTP_0_FS_1", 0, false},
        {stale, L"0", 1, 1, L"TEXT_DB_OUT_OF_DATE", 0, true},
        {L"", L"0", 1, 1, L"TEXT_DB_UPDATE_REQUIRED", 0, false},
        {fresh, L"0", 1, 1, L"TEXT_SUB_PROTECTED", 2, false},
        {L"2026-11-27 12:00:00", L"0", 1, 1, L"TEXT_SUB_PROTECTED", 2, false},  // exactly 15 days
        // On is a stored 1 only, as the background process runs protection.
        {fresh, L"0", 2, 1, L"TEXT_RTP_0_FS_1", 0, false},
        {fresh, L"0", 2, 0, L"TEXT_RTP_0_FS_0", 0, false},
        {fresh, L"0", -1, 1, L"TEXT_RTP_0_FS_1", 0, false},
        {fresh, L"0", 1, 2, L"TEXT_RTP_1_FS_0", 0, false},
    };
    for (const auto& c : cases) {
        const auto s = ChooseProtectionStatus(c.lastUpdate, now, c.pending, c.rtp, c.fullScan);
        EXPECT_EQ(s.textKey, c.key) << c.lastUpdate << " " << c.pending;
        EXPECT_EQ(s.statusLevel, c.level) << c.key;
        EXPECT_EQ(s.outOfDate, c.old) << c.key;
    }
    // The limit itself still counts as current; only more than 15 days is out of date.
    EXPECT_TRUE(IsOutOfDate(15.0 + kMinute));
    EXPECT_FALSE(IsOutOfDate(15.0));
}

TEST(HomeTexts, LastUpdateAndLastScanValues) {
    const double now = *ParseDateText(L"2026-12-12 12:00:00");
    bool flag = false;
    EXPECT_EQ(LastUpdateText(L"", now, L"1.0.7", flag, FakeText), L"[TEXT_DB_DEFAULT_ACT_REQ]");
    EXPECT_TRUE(flag);
    // The flag is read as well as written: set beforehand, it gives the out-of-date text even for
    // an update two days old.
    flag = true;
    EXPECT_EQ(LastUpdateText(L"2026-12-10 12:00:00", now, L"1.0.7", flag, FakeText),
              L"[TEXT_LAST_UPDATE_OUTOFDATE_STR]");
    EXPECT_TRUE(flag);
    flag = false;
    // The update is 3 days and 1 hour old. Its age text fills the placeholder of
    // TEXT_LAST_UPDATE_STR, and the version goes in front.
    EXPECT_EQ(LastUpdateText(L"2026-12-09 11:00:00", now, L"1.0.7", flag, FakeText), L"1.0.7 (updated 3 days ago)");
    EXPECT_FALSE(flag);

    bool never = false;
    EXPECT_EQ(LastScanText(L"--", now, never, FakeText), L"[TEXT_NEVER_SCANNED]");
    EXPECT_TRUE(never);
    // The flag is still true from the call before, so this also shows that a readable date clears
    // it.
    EXPECT_EQ(LastScanText(L"2026-12-12 11:58:00", now, never, FakeText), L"2 minutes ago");
    EXPECT_FALSE(never);
}

TEST(HomeTexts, ReportActionTexts) {
    EXPECT_EQ(ReportActionText(0, FakeText), L"[TEXT_REPORT_NO_ACTION]");
    EXPECT_EQ(ReportActionText(1, FakeText), L"[TEXT_REPORT_REMOVED]");
    EXPECT_EQ(ReportActionText(2, FakeText), L"[TEXT_REPORT_QUA]");
    // A code outside 0 to 2 gives an empty text, not a marked key, so no language text is looked
    // up for it.
    EXPECT_EQ(ReportActionText(3, FakeText), L"");
    EXPECT_EQ(ReportActionText(-1, FakeText), L"");
}

TEST(HelpCommandLine, TopicAndFolderAfterTheViewer) {
    // The viewer's path is quoted only when it holds a blank; the topic number and the help folder
    // follow as one argument joined by a bar.
    EXPECT_EQ(HelpCommandLine(L"C:\\Veltrane", 5, L"en"), L"C:\\Veltrane\\Quenlit.dll 5|en");
    EXPECT_EQ(HelpCommandLine(L"C:\\Program Files\\Veltrane", 12, L"de"),
              L"\"C:\\Program Files\\Veltrane\\Quenlit.dll\" 12|de");
}

TEST(MessageBoxParams, StoredInOrderAndAnswerCleared) {
    // The box's values are shared state, so an answer left from an earlier box must be gone before
    // the next one is shown.
    CurrentMessageBox().answer = 3;
    SetMsgBoxParams(L"T", L"X", 0x80FFFF, L"Yes", L"No", L"");
    const auto& p = CurrentMessageBox();
    EXPECT_EQ(p.title, L"T");
    EXPECT_EQ(p.text, L"X");
    EXPECT_EQ(p.color, 0x80FFFFu);
    EXPECT_EQ(p.button1, L"Yes");
    EXPECT_EQ(p.button2, L"No");
    EXPECT_EQ(p.button3, L"");
    EXPECT_EQ(p.answer, 0);
}

}  // namespace

// The "\\?\" prefix makes Windows take a path as it stands, which keeps the dots and blanks at the
// end of a name that it would otherwise drop. It also turns off the handling of "..", "." and "/",
// so a path that relies on these stays unprefixed. A share path loses its two leading backslashes
// and gets "\\?\UNC\" in their place.
TEST(LiteralPath, FullPathsKeepTheirEndingsAndOthersStayAsWritten) {
    const struct {
        const wchar_t* path;
        const wchar_t* literal;
    } cases[] = {
        {L"C:\\a\\evil.com.", L"\\\\?\\C:\\a\\evil.com."},
        {L"C:\\a\\sub. \\x ", L"\\\\?\\C:\\a\\sub. \\x "},
        {L"c:\\folder\\", L"\\\\?\\c:\\folder\\"},
        {L"\\\\server\\share\\x.", L"\\\\?\\UNC\\server\\share\\x."},
        {L"\\\\?\\C:\\a.", L"\\\\?\\C:\\a."},          // already literal
        {L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},        // a device
        {L"C:\\a\\..\\b", L"C:\\a\\..\\b"},              // the system resolves ".."
        {L"C:\\a\\.\\b", L"C:\\a\\.\\b"},
        {L"C:\\a\\\\b", L"C:\\a\\\\b"},                  // doubled backslash
        {L"C:/a/b.", L"C:/a/b."},
        {L"C:\\a/b.", L"C:\\a/b."},
        {L"C:a.", L"C:a."},                                // relative to the drive's folder
        {L"a.", L"a."},
        {L"\\\\server", L"\\\\server"},                    // no share
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veltrane::text::LiteralPath(c.path), c.literal) << c.path;
        // Back to the plain form, but for a path given in the literal form.
        if (!std::wstring_view(c.path).starts_with(L"\\\\?\\"))
            EXPECT_EQ(veltrane::text::WithoutLiteralPrefix(veltrane::text::LiteralPath(c.path)), c.path) << c.path;
    }
}

// A given path: as written when that exists, else trimmed of the blanks
// around it when that exists, else nothing.
TEST(LiteralPath, AGivenPathIsTakenAsWrittenBeforeItsTrimmedForm) {
    // Both forms of z.com exist, w.com only without blanks and v.com only with its leading blank,
    // so the cases can tell a path taken as written from a trimmed one.
    const std::set<std::wstring> disk = {L"C:\\z.com ", L"C:\\z.com", L"C:\\w.com", L" C:\\v.com"};
    const auto exists = [&disk](const std::wstring& path) { return disk.count(path) > 0; };
    const struct {
        const wchar_t* given;
        const wchar_t* taken;  // nullptr: nothing exists
    } cases[] = {
        {L"C:\\z.com ", L"C:\\z.com "},  // its twin "C:\z.com" is another file
        {L"C:\\z.com", L"C:\\z.com"},
        {L"  C:\\w.com  ", L"C:\\w.com"},
        {L" C:\\v.com", L" C:\\v.com"},
        {L"C:\\x.com ", nullptr},
        {L"   ", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        const auto taken = veltrane::text::ExistingGivenPath(c.given, exists);
        if (!c.taken) {
            EXPECT_FALSE(taken) << c.given;
        } else {
            ASSERT_TRUE(taken) << c.given;
            EXPECT_EQ(*taken, c.taken);
        }
    }
}
