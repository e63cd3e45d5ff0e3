/*
 * Turns the state of a scan into what the window shows and does: text keys, colours, bar, picture,
 * corner position and the handling of the engine on closing. OutcomeOf reduces the end of a run to
 * one RtpState, and the other state functions choose from that value by switch. The functions keep
 * no state between calls, so the same input gives the same answer. A new state has to be
 * considered in each switch, since several of them have a default that would silently take it.
 */
#include "app/dialogs/rtp/rtp_rules.h"

#include "suite/text/list_text.h"

#include <cwctype>

namespace veltrane::app::rtp {

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not expanded again. An empty search text would match at every position and the loop
// would not end, hence the early return.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

const wchar_t* KeyOf(RtpText text) {
    for (const RtpTextKey& row : kRtpTexts)
        if (row.text == text) return row.key;
    return L"";
}

bool IsFinal(RtpState state) {
    return state == RtpState::Failed || state == RtpState::FailedRed || state == RtpState::Clean ||
           state == RtpState::Infected || state == RtpState::NotQueued || state == RtpState::NotFullyScanned;
}

// Only the exact pairs 0/1 and 1/0 name an action. Equal switches, or a value other than 0 and 1,
// give None, which DefaultActionKey shows as the "to be taken" text.
DefaultAction DefaultActionOf(const ActionSettings& settings) {
    if (settings.quarantine == 0 && settings.autoClean == 1) return DefaultAction::Remove;
    if (settings.quarantine == 1 && settings.autoClean == 0) return DefaultAction::Quarantine;
    return DefaultAction::None;
}

const wchar_t* DefaultActionKey(const ActionSettings& settings) {
    switch (DefaultActionOf(settings)) {
    case DefaultAction::Remove: return KeyOf(RtpText::RemoveByDefault);
    case DefaultAction::Quarantine: return KeyOf(RtpText::QuarantineByDefault);
    case DefaultAction::None: break;
    }
    return KeyOf(RtpText::AskByDefault);
}

std::wstring ObjectLine(const std::wstring& objectText, const std::wstring& scanLocation) {
    std::wstring line = objectText;
    // Shortened before "*.*" goes, so a long folder keeps its "\" at the end.
    ReplaceAll(line, L"/RPL1/", ShortenPath(scanLocation));
    ReplaceAll(line, L"*.*", L"");
    return line;
}

bool IsFolderLocation(const std::wstring& scanLocation) { return EndsWith(scanLocation, L"*.*"); }

// For "C:\dir\*.*" the prefix compared is "c:\dir\". Its closing backslash keeps "C:\dir2\a.exe"
// out, while "C:\dir\sub\a.exe" is in. The folder itself does not count, because the path must be
// longer than the prefix. An empty path is in no location, and a bare "*.*" leaves an empty prefix
// that matches nothing.
bool InScanLocation(const std::wstring& file, const std::wstring& scanLocation) {
    const auto lower = [](std::wstring text) {
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
        return text;
    };
    const std::wstring path = lower(file);
    if (!IsFolderLocation(scanLocation)) return !path.empty() && path == lower(scanLocation);
    // Drops the three characters of "*.*"; IsFolderLocation has just shown that they are there, so
    // the subtraction cannot wrap.
    const std::wstring folder = lower(scanLocation.substr(0, scanLocation.size() - 3));
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// The order of the tests is the ranking. A run without its final message has failed, whatever it
// had counted. With 2 threats, 1 of them not queued, the answer is NotQueued; with 2 threats and 3
// unread objects it is Infected; with no threats and 3 unread objects it is NotFullyScanned. The
// achieved action plays no part here and is weighed in OutcomeKey.
RtpState OutcomeOf(const ScanEnd& end) {
    if (!end.finished) return RtpState::FailedRed;
    // A detection without a queue row is never said to be in the queue.
    if (!end.notQueued.empty()) return RtpState::NotQueued;
    if (end.threats > 0) return RtpState::Infected;
    // Clean only when the engine read everything it was given.
    return end.notFullyScanned > 0 ? RtpState::NotFullyScanned : RtpState::Clean;
}

std::wstring OutcomeKey(RtpState state, const ActionSettings& settings, AchievedAction achieved) {
    switch (state) {
    case RtpState::Failed:
    case RtpState::FailedRed: return KeyOf(RtpText::NoResult);
    case RtpState::Clean: return KeyOf(RtpText::NothingToClean);
    case RtpState::NotFullyScanned: return KeyOf(RtpText::SeeReport);
    case RtpState::NotQueued: return KeyOf(RtpText::NotQueued);
    case RtpState::Infected:
        // The settings say what should have happened, the queue what did: a
        // file held open stays pending, and with both switches on the engine
        // quarantines.
        switch (achieved) {
        case AchievedAction::Pending: return KeyOf(RtpText::AddedToQueue);
        case AchievedAction::Quarantined: return KeyOf(RtpText::Quarantined);
        case AchievedAction::Removed: return KeyOf(RtpText::Removed);
        // Leaves only the inner switch, so the settings below decide: quarantine 1 with auto-clean
        // 0 then gives the quarantined text.
        case AchievedAction::Unknown: break;
        }
        switch (DefaultActionOf(settings)) {
        case DefaultAction::Remove: return KeyOf(RtpText::Removed);
        case DefaultAction::Quarantine: return KeyOf(RtpText::Quarantined);
        case DefaultAction::None: return KeyOf(RtpText::AddedToQueue);
        }
        break;
    default: break;
    }
    return L"";
}

std::wstring OutcomeLine(const std::wstring& outcomeText, size_t notFullyScanned) {
    return ReplacePlaceholder(outcomeText, std::to_wstring(notFullyScanned));
}

std::wstring NotQueuedLine(const std::wstring& outcomeText, const std::vector<std::wstring>& notQueued) {
    if (notQueued.empty()) return outcomeText;
    // The threat is the last bracket: a path may hold " (" itself.
    const std::wstring& first = notQueued.front();
    // In "C:\a (1)\b.exe (X)" the last " (" starts the threat, so "C:\a (1)\b.exe" is shortened
    // and " (X)" is appended untouched. Without a bracket the whole entry is shortened as a path.
    const size_t threatAt = first.rfind(L" (");
    std::wstring named = threatAt == std::wstring::npos
                             ? ShortenPath(first)
                             : ShortenPath(first.substr(0, threatAt)) + first.substr(threatAt);
    if (notQueued.size() > 1) named += L", ...";
    return outcomeText + L"\r\n" + named;
}

std::wstring NotQueuedObject(const std::wstring& message, const std::wstring& label) {
    // The length test comes first, so reading the character behind the label stays in range. It
    // also demands at least one character after the blank: a message holding just the label and a
    // blank is returned whole.
    if (label.empty() || message.size() <= label.size() + 1 || message.compare(0, label.size(), label) != 0 ||
        message[label.size()] != L' ')
        return message;
    return message.substr(label.size() + 1);
}

std::wstring StatusKey(RtpState state, const std::wstring& scanLocation) {
    switch (state) {
    case RtpState::Waiting: return KeyOf(RtpText::PleaseWait);
    case RtpState::Initialising: return KeyOf(RtpText::Initialising);
    case RtpState::Scanning: return KeyOf(RtpText::Scanning);
    case RtpState::Failed:
    case RtpState::FailedRed: return KeyOf(RtpText::Failed);
    case RtpState::Clean: return KeyOf(RtpText::NothingFound);
    case RtpState::Infected:
    case RtpState::NotQueued:
        return KeyOf(IsFolderLocation(scanLocation) ? RtpText::FolderInfected : RtpText::FileInfected);
    case RtpState::NotFullyScanned: return KeyOf(RtpText::NotFullyScanned);
    }
    return L"";
}

const wchar_t* ButtonKey(RtpState state) { return KeyOf(IsFinal(state) ? RtpText::Close : RtpText::StopScan); }

// The plain failure falls to the default here and in BarOf, so it keeps the form's own text colour
// and a green bar; FailedRed turns both red.
StatusColour StatusColourOf(RtpState state) {
    switch (state) {
    case RtpState::FailedRed:
    case RtpState::Infected:
    case RtpState::NotQueued: return StatusColour::Red;
    case RtpState::Clean: return StatusColour::Green;
    case RtpState::NotFullyScanned: return StatusColour::Orange;
    default: return StatusColour::Unchanged;
    }
}

RtpBar BarOf(RtpState state) {
    switch (state) {
    case RtpState::FailedRed:
    case RtpState::Infected:
    case RtpState::NotQueued: return RtpBar::Red;
    case RtpState::NotFullyScanned: return RtpBar::Yellow;
    default: return RtpBar::Green;
    }
}

// The default also takes the states before the end, so the result means something only once
// IsFinal holds.
int32_t OutcomePicture(RtpState state) {
    switch (state) {
    case RtpState::Infected:
    case RtpState::NotQueued:
    case RtpState::NotFullyScanned: return kPictureShieldThreat;
    case RtpState::Clean: return kPictureShieldOk;
    default: return kPictureShieldAtRisk;
    }
}

// With 15 twips per pixel the margins are 60 and 120. On a screen of 28800 by 16200 with a 600
// high bar at the bottom, a window of 6000 by 3000 goes to left 22740 and top 15600 - 3000 - 120 =
// 12480. With the bar at the top the work area ends at the screen's bottom, so top is 13080.
CornerPlace PlaceAtWorkAreaCorner(const CornerInput& in) {
    const int32_t marginX = 4 * in.twipsPerPixelX;
    const int32_t marginY = 8 * in.twipsPerPixelY;
    const int32_t fromScreenBottom = in.screenHeight - in.windowHeight - marginY;
    if (in.areaLeft == 0 && in.areaWidth == in.screenWidth) {
        // Task bar at the top (the area starts lower) or bottom, or none.
        return {in.screenWidth - in.windowWidth - marginX,
                in.areaTop != 0 ? fromScreenBottom : in.areaHeight - in.windowHeight - marginY};
    }
    // A bar on the left leaves the screen's right edge free, so the screen width counts. With the
    // bar on the right the area starts at 0, which makes its width also its right edge.
    if (in.areaLeft != 0) return {in.screenWidth - in.windowWidth - marginX, fromScreenBottom};  // on the left
    return {in.areaWidth - in.windowWidth - marginX, fromScreenBottom};                          // on the right
}

// A state in which the engine is running must be listed here, otherwise closing the window leaves
// the engine alone.
EngineOnClose EngineOnCloseOf(RtpState state) {
    switch (state) {
    case RtpState::Initialising: return EngineOnClose::Terminate;
    case RtpState::Scanning: return EngineOnClose::StopAndWait;
    default: return EngineOnClose::Nothing;
    }
}

}  // namespace veltrane::app::rtp
