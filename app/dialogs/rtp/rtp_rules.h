// The rules of the context-menu scan window (FrmRTP) apart from any window:
// its states, the language keys of its texts, the outcome of a scan, the
// corner it places itself in and what closing it must do about the engine.
// Portable, so every case is tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::app::rtp {

// What the window shows, in the order a scan passes through them.
enum class RtpState {
    Waiting,       // loaded; Timer1 has not fired
    Initialising,  // StartEngineScan waits for the engine's hand-shake
    Scanning,      // the engine runs; Timer2 watches it
    Failed,        // no engine or no hand-shake: the plain failure
    FailedRed,     // the engine ended without the final message: red text and bar
    Clean,
    Infected,
    // Threats found, and at least one of them could not be added to the
    // action queue (the threat database refused its row): the window names
    // it rather than say the threats were added.
    NotQueued,
    // No threat found, but the engine named objects it could not fully scan
    // (a file in use, an archive inside an archive, a damaged archive): not
    // known to be clean, so it never looks clean.
    NotFullyScanned,
};

bool IsFinal(RtpState state);

// The lines of the window that show a text, and its one button.
enum class RtpLine {
    Status,   // LabDesc, beside the status box
    Object,   // Label1: what is scanned
    Action,   // Label2: the action the settings prescribe
    Outcome,  // Label3: what became of the threats
    Button,   // CmdMain
};

// Every text the window can show.
enum class RtpText {
    PleaseWait, Initialising, Scanning, Failed, NothingFound, FileInfected, FolderInfected, NotFullyScanned,
    Object,
    RemoveByDefault, QuarantineByDefault, AskByDefault,
    NoResult, NothingToClean, AddedToQueue, Quarantined, Removed, SeeReport, NotQueued,
    StopScan, Close,
};

struct RtpTextKey {
    RtpText text;
    RtpLine line;
    const wchar_t* key;
};

// The language key of each text and the line that shows it. The key
// routines below take their keys from this table only, so a text the window
// can show is always listed here, and can be measured in its line.
inline constexpr RtpTextKey kRtpTexts[] = {
    {RtpText::PleaseWait, RtpLine::Status, L"TEXT_DRR_PLEASE_WAIT"},
    {RtpText::Initialising, RtpLine::Status, L"TEXT_DRR_INITIALIZING"},
    {RtpText::Scanning, RtpLine::Status, L"TEXT_DRR_SCANNING"},
    {RtpText::Failed, RtpLine::Status, L"TEXT_DRR_FAILED"},
    {RtpText::NothingFound, RtpLine::Status, L"TEXT_DRR_NO_DETECTIONS"},
    {RtpText::FileInfected, RtpLine::Status, L"TEXT_DRR_OBJ_INFECTED"},
    {RtpText::FolderInfected, RtpLine::Status, L"TEXT_DRR_DIR_INFECTED"},
    {RtpText::NotFullyScanned, RtpLine::Status, L"TEXT_DRR_NOT_FULLY_SCANNED"},
    {RtpText::Object, RtpLine::Object, L"CMENU_OBJECT"},
    {RtpText::RemoveByDefault, RtpLine::Action, L"CMENU_DEF_ACTION_REMOVE"},
    {RtpText::QuarantineByDefault, RtpLine::Action, L"CMENU_DEF_ACTION_QUA"},
    {RtpText::AskByDefault, RtpLine::Action, L"CMENU_DEF_ACTION_TOBETAKEN"},
    {RtpText::NoResult, RtpLine::Outcome, L"CMENU_ERROR_SCAN"},
    {RtpText::NothingToClean, RtpLine::Outcome, L"CMENU_NOTHINGTOCLEAN"},
    {RtpText::AddedToQueue, RtpLine::Outcome, L"CMENU_ADDED_TO_Q"},
    {RtpText::Quarantined, RtpLine::Outcome, L"CMENU_QUARD"},
    {RtpText::Removed, RtpLine::Outcome, L"CMENU_REMOVED"},
    // "/RPL1/" takes the number of objects not fully scanned (OutcomeLine).
    {RtpText::SeeReport, RtpLine::Outcome, L"CMENU_NOT_FULLY_SCANNED"},
    // A second line names the detection not added to the queue (NotQueuedLine).
    {RtpText::NotQueued, RtpLine::Outcome, L"CMENU_NOT_ADDED_TO_Q"},
    {RtpText::StopScan, RtpLine::Button, L"BUTTON_DRR_CANCEL"},
    {RtpText::Close, RtpLine::Button, L"BUTTON_CLOSE"},
};

// The key of a text in kRtpTexts ("" for a text missing there).
const wchar_t* KeyOf(RtpText text);

// The two settings switches (0 or 1).
struct ActionSettings {
    int32_t autoClean = 0;
    int32_t quarantine = 0;
};

// The action the settings prescribe: remove (auto-clean 1, quarantine 0),
// quarantine (quarantine 1, auto-clean 0), or none (any other pair).
enum class DefaultAction { Remove, Quarantine, None };
DefaultAction DefaultActionOf(const ActionSettings& settings);

// Label2: "CMENU_DEF_ACTION_REMOVE", "CMENU_DEF_ACTION_QUA", "CMENU_DEF_ACTION_TOBETAKEN".
const wchar_t* DefaultActionKey(const ActionSettings& settings);

// Label1: the text of "CMENU_OBJECT" (RtpText::Object) with "/RPL1/"
// replaced by the shortened location and then every "*.*" removed (a folder
// ends in "\").
std::wstring ObjectLine(const std::wstring& objectText, const std::wstring& scanLocation);

// The location names a folder: it ends in "*.*".
bool IsFolderLocation(const std::wstring& scanLocation);

// What the engine's queue rows of the scanned location say it achieved.
// Pending: a row still waits for an action and its file is still there (a
// file held open, or settings that prescribe none); otherwise a row that was
// quarantined, or one that was removed. Unknown when the queue says nothing.
enum class AchievedAction { Unknown, Pending, Removed, Quarantined };

// How the engine's run ended, as the liveness watch sees it.
struct ScanEnd {
    bool finished = false;  // ScanState 4: the final message arrived
    int32_t threats = 0;    // ThreatsDetected
    AchievedAction achieved = AchievedAction::Unknown;
    size_t notFullyScanned = 0;  // objects the engine named as not fully scanned
    // Detections the engine named as not written to the threat database,
    // each "path (threat)": the queue has no row of them.
    std::vector<std::wstring> notQueued{};
};

RtpState OutcomeOf(const ScanEnd& end);

// Whether a detected file lies in the scanned location: the file itself, or
// anything below a folder location ("C:\dir\*.*"), without regard to case.
bool InScanLocation(const std::wstring& file, const std::wstring& scanLocation);

// Label3 of a final state: "CMENU_ERROR_SCAN" for both failures,
// "CMENU_NOTHINGTOCLEAN" when clean, "CMENU_NOT_FULLY_SCANNED" (where the
// objects are named) when not fully scanned. When infected, what the engine achieved
// ("CMENU_ADDED_TO_Q" pending, "CMENU_QUARD" quarantined, "CMENU_REMOVED"
// removed), and only when the queue says nothing the settings' own text
// ("CMENU_REMOVED", "CMENU_QUARD" or "CMENU_ADDED_TO_Q"). When a threat
// is not in the queue, "CMENU_NOT_ADDED_TO_Q".
std::wstring OutcomeKey(RtpState state, const ActionSettings& settings, AchievedAction achieved);
// Label3's text: the key's text with "/RPL1/" replaced by the number of
// objects not fully scanned.
std::wstring OutcomeLine(const std::wstring& outcomeText, size_t notFullyScanned);
// Label3's text when a detection is not in the queue: the text, and on a
// second line the first such detection, its path shortened and its threat
// kept, and ", ..." when there are more (the report names them all).
std::wstring NotQueuedLine(const std::wstring& outcomeText, const std::vector<std::wstring>& notQueued);
// "path (threat)" of the engine's message naming a detection not written:
// the message without its label (the text of "TEXT_NOT_STORED_DETECTION")
// and the blank after it; a message without that label stays whole.
std::wstring NotQueuedObject(const std::wstring& message, const std::wstring& label);

// LabDesc of each state: "TEXT_DRR_PLEASE_WAIT", "TEXT_DRR_INITIALIZING",
// "TEXT_DRR_SCANNING", "TEXT_DRR_FAILED", "TEXT_DRR_NO_DETECTIONS",
// "TEXT_DRR_OBJ_INFECTED" or, for a folder, "TEXT_DRR_DIR_INFECTED" (also
// when a threat is not in the queue), and
// "TEXT_DRR_NOT_FULLY_SCANNED".
std::wstring StatusKey(RtpState state, const std::wstring& scanLocation);

// The button: "BUTTON_DRR_CANCEL" until the scan has ended or failed, then "BUTTON_CLOSE".
const wchar_t* ButtonKey(RtpState state);

// Colours of the status line (0x00BBGGRR); the form's own colour until an
// outcome gives one (the plain failure keeps it). Orange is the suite's
// warning colour (paused, at risk).
constexpr uint32_t kStatusRed = 0x002010FF;     // RGB(255, 16, 32)
constexpr uint32_t kStatusGreen = 0x001CA323;   // RGB(35, 163, 28)
constexpr uint32_t kStatusOrange = 0x000080FF;  // RGB(255, 128, 0)
enum class StatusColour { Unchanged, Red, Green, Orange };
StatusColour StatusColourOf(RtpState state);
// The progress bar's type (its BarType values): red for the red failure and
// for threats, yellow (the paused scan's) when not fully scanned, else green.
enum class RtpBar : int32_t { Green = 0, Red = 1, Yellow = 2 };
RtpBar BarOf(RtpState state);

// Pictures of the status box (ResourceBag ids).
constexpr int32_t kPictureHeader = 58, kPictureScanning = 78, kPictureThreat = 79, kPictureWaiting = 75,
                  kPictureShieldOk = 61, kPictureShieldThreat = 60, kPictureShieldAtRisk = 59;
// The outcome picture of a final state: 60 for threats and for a scan not
// fully scanned (the amber notice shield), 61 when nothing was found and
// everything was read, the at-risk shield 59 when the scan failed (neither a
// failure nor an unread object may look like a clean result).
int32_t OutcomePicture(RtpState state);

// Where the window goes: the bottom-right corner of the work area, 4 pixels
// in from its right edge and 8 from its bottom. Every value in twips; the
// margins are given in pixels and converted with the pixel size.
struct CornerInput {
    int32_t areaLeft = 0, areaTop = 0, areaWidth = 0, areaHeight = 0;  // the work area
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t twipsPerPixelX = 15, twipsPerPixelY = 15;
};
struct CornerPlace {
    int32_t left = 0, top = 0;
};
// The task bar at the top or bottom (or none), on the left, or on the right.
CornerPlace PlaceAtWorkAreaCorner(const CornerInput& in);

// What closing the window does about the engine, by the state it closes in.
enum class EngineOnClose {
    Nothing,       // no engine was started (before Timer1) or it has ended
    Terminate,     // before the hand-shake: ended at once
    StopAndWait,   // scanning: the stop word, then a bounded wait, then terminate
};
EngineOnClose EngineOnCloseOf(RtpState state);

// The opacity of a pulse frame: the bounce value + 10.
constexpr int32_t PulseOpacity(int32_t bounceValue) { return bounceValue + 10; }

}  // namespace veltrane::app::rtp
