// The context-menu scan window's rules: every text for each outcome and
// settings pair, the folder and file texts, the corner for the task bar on
// each edge, and what closing does to the engine in each state.
#include "app/dialogs/rtp/rtp_rules.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace veltrane::app::rtp;

namespace {

struct SettingsCase {
    ActionSettings settings;
    const wchar_t* defaultAction;
    const wchar_t* infectedOutcome;
};

// Auto-clean / quarantine: 1/0 removes, 0/1 quarantines, any other pair leaves it.
const SettingsCase kSettings[] = {
    {{1, 0}, L"CMENU_DEF_ACTION_REMOVE", L"CMENU_REMOVED"},
    {{0, 1}, L"CMENU_DEF_ACTION_QUA", L"CMENU_QUARD"},
    {{1, 1}, L"CMENU_DEF_ACTION_TOBETAKEN", L"CMENU_ADDED_TO_Q"},
    {{0, 0}, L"CMENU_DEF_ACTION_TOBETAKEN", L"CMENU_ADDED_TO_Q"},
};

TEST(RtpTexts, DefaultActionAndOutcomeFollowTheSettings) {
    for (const SettingsCase& c : kSettings) {
        SCOPED_TRACE(testing::Message() << c.settings.autoClean << "/" << c.settings.quarantine);
        EXPECT_EQ(DefaultActionKey(c.settings), std::wstring(c.defaultAction));
        // Without word from the queue, the settings' text.
        EXPECT_EQ(OutcomeKey(RtpState::Infected, c.settings, AchievedAction::Unknown), c.infectedOutcome);
        // What the engine achieved wins over what the settings prescribe: a
        // detection it could not act on is in the queue.
        EXPECT_EQ(OutcomeKey(RtpState::Infected, c.settings, AchievedAction::Pending), L"CMENU_ADDED_TO_Q");
        EXPECT_EQ(OutcomeKey(RtpState::Infected, c.settings, AchievedAction::Quarantined), L"CMENU_QUARD");
        EXPECT_EQ(OutcomeKey(RtpState::Infected, c.settings, AchievedAction::Removed), L"CMENU_REMOVED");
        for (AchievedAction any : {AchievedAction::Unknown, AchievedAction::Pending}) {
            EXPECT_EQ(OutcomeKey(RtpState::Clean, c.settings, any), L"CMENU_NOTHINGTOCLEAN");
            EXPECT_EQ(OutcomeKey(RtpState::Failed, c.settings, any), L"CMENU_ERROR_SCAN");
            EXPECT_EQ(OutcomeKey(RtpState::FailedRed, c.settings, any), L"CMENU_ERROR_SCAN");
        }
    }
}

TEST(RtpTexts, ObjectLineShortensThenDropsTheWildcard) {
    const std::wstring text = L"Object: /RPL1/";
    EXPECT_EQ(ObjectLine(text, L"C:\\a\\b.exe"), L"Object: C:\\a\\b.exe");
    EXPECT_EQ(ObjectLine(text, L"C:\\data\\*.*"), L"Object: C:\\data\\");
    // 34 characters or more: first 15, "...", last 15, then "*.*" removed.
    const std::wstring folder = L"C:\\some\\rather\\long\\folder\\name\\*.*";
    ASSERT_GE(folder.size(), 34u);
    EXPECT_EQ(ObjectLine(text, folder), L"Object: C:\\some\\rather\\...folder\\name\\");
    EXPECT_EQ(ObjectLine(L"no marker", L"C:\\x\\*.*"), L"no marker");
}

TEST(RtpTexts, StatusLinePerStateAndFolderOrFile) {
    const struct {
        RtpState state;
        const wchar_t* file;
        const wchar_t* folder;
        const wchar_t* button;
        StatusColour colour;
        RtpBar bar;
        int32_t picture;
    } cases[] = {
        {RtpState::Waiting, L"TEXT_DRR_PLEASE_WAIT", L"TEXT_DRR_PLEASE_WAIT", L"BUTTON_DRR_CANCEL",
         StatusColour::Unchanged, RtpBar::Green, kPictureShieldOk},
        {RtpState::Initialising, L"TEXT_DRR_INITIALIZING", L"TEXT_DRR_INITIALIZING", L"BUTTON_DRR_CANCEL",
         StatusColour::Unchanged, RtpBar::Green, kPictureShieldOk},
        {RtpState::Scanning, L"TEXT_DRR_SCANNING", L"TEXT_DRR_SCANNING", L"BUTTON_DRR_CANCEL",
         StatusColour::Unchanged, RtpBar::Green, kPictureShieldOk},
        {RtpState::Failed, L"TEXT_DRR_FAILED", L"TEXT_DRR_FAILED", L"BUTTON_CLOSE", StatusColour::Unchanged,
         RtpBar::Green, kPictureShieldAtRisk},
        {RtpState::FailedRed, L"TEXT_DRR_FAILED", L"TEXT_DRR_FAILED", L"BUTTON_CLOSE", StatusColour::Red, RtpBar::Red,
         kPictureShieldAtRisk},
        {RtpState::Clean, L"TEXT_DRR_NO_DETECTIONS", L"TEXT_DRR_NO_DETECTIONS", L"BUTTON_CLOSE", StatusColour::Green,
         RtpBar::Green, kPictureShieldOk},
        {RtpState::Infected, L"TEXT_DRR_OBJ_INFECTED", L"TEXT_DRR_DIR_INFECTED", L"BUTTON_CLOSE", StatusColour::Red,
         RtpBar::Red, kPictureShieldThreat},
        // A threat not added to the queue is still a threat found.
        {RtpState::NotQueued, L"TEXT_DRR_OBJ_INFECTED", L"TEXT_DRR_DIR_INFECTED", L"BUTTON_CLOSE", StatusColour::Red,
         RtpBar::Red, kPictureShieldThreat},
        // Nothing found but not everything read: the warning look, never the clean one.
        {RtpState::NotFullyScanned, L"TEXT_DRR_NOT_FULLY_SCANNED", L"TEXT_DRR_NOT_FULLY_SCANNED", L"BUTTON_CLOSE",
         StatusColour::Orange, RtpBar::Yellow, kPictureShieldThreat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(StatusKey(c.state, L"C:\\x\\a.com"), c.file);
        EXPECT_EQ(StatusKey(c.state, L"C:\\x\\*.*"), c.folder);
        EXPECT_EQ(std::wstring(ButtonKey(c.state)), c.button);
        EXPECT_EQ(StatusColourOf(c.state), c.colour);
        EXPECT_EQ(BarOf(c.state), c.bar);
        if (IsFinal(c.state)) {
            EXPECT_EQ(OutcomePicture(c.state), c.picture);
        }
    }
    EXPECT_EQ(kStatusRed, 0x002010FFu);     // RGB(255, 16, 32)
    EXPECT_EQ(kStatusGreen, 0x001CA323u);   // RGB(35, 163, 28)
    EXPECT_EQ(kStatusOrange, 0x000080FFu);  // RGB(255, 128, 0)
}

// The table of the window's texts is what the key routines answer from:
// each key they give for any state, location, settings pair and achieved
// action is a row of the line that shows it, and no row is left unshown.
TEST(RtpTexts, TheTableListsEveryTextTheRoutinesGiveInItsLine) {
    std::map<std::wstring, RtpLine> given;
    const auto give = [&](const std::wstring& key, RtpLine line) {
        ASSERT_FALSE(key.empty());
        const auto at = given.emplace(key, line).first;
        EXPECT_EQ(at->second, line) << testing::PrintToString(key);
    };
    const RtpState states[] = {RtpState::Waiting,   RtpState::Initialising, RtpState::Scanning,
                               RtpState::Failed,    RtpState::FailedRed,    RtpState::Clean,
                               RtpState::Infected,  RtpState::NotQueued,    RtpState::NotFullyScanned};
    for (RtpState state : states) {
        for (const wchar_t* location : {L"C:\\x\\a.com", L"C:\\x\\*.*"})
            give(StatusKey(state, location), RtpLine::Status);
        give(ButtonKey(state), RtpLine::Button);
        if (!IsFinal(state)) continue;
        for (const SettingsCase& c : kSettings)
            for (AchievedAction achieved : {AchievedAction::Unknown, AchievedAction::Pending,
                                            AchievedAction::Quarantined, AchievedAction::Removed})
                give(OutcomeKey(state, c.settings, achieved), RtpLine::Outcome);
    }
    for (const SettingsCase& c : kSettings) give(DefaultActionKey(c.settings), RtpLine::Action);
    give(KeyOf(RtpText::Object), RtpLine::Object);

    std::set<RtpText> texts;
    for (const RtpTextKey& row : kRtpTexts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.key)));
        EXPECT_TRUE(texts.insert(row.text).second) << "listed twice";
        EXPECT_EQ(std::wstring(KeyOf(row.text)), row.key);
        const auto found = given.find(row.key);
        ASSERT_NE(found, given.end()) << "never shown";
        EXPECT_EQ(found->second, row.line);
    }
    EXPECT_EQ(given.size(), std::size(kRtpTexts));
}

TEST(RtpOutcome, FromTheEnginesEnd) {
    EXPECT_EQ(OutcomeOf({false, 0}), RtpState::FailedRed);
    EXPECT_EQ(OutcomeOf({false, 3}), RtpState::FailedRed);  // no final message: threats or not
    EXPECT_EQ(OutcomeOf({true, 0}), RtpState::Clean);
    EXPECT_EQ(OutcomeOf({true, 2}), RtpState::Infected);
    // Objects named as not fully scanned: never clean; threats keep their state.
    EXPECT_EQ(OutcomeOf({true, 0, AchievedAction::Unknown, 1}), RtpState::NotFullyScanned);
    EXPECT_EQ(OutcomeOf({true, 2, AchievedAction::Unknown, 1}), RtpState::Infected);
    EXPECT_EQ(OutcomeOf({false, 0, AchievedAction::Unknown, 1}), RtpState::FailedRed);
    EXPECT_EQ(OutcomeKey(RtpState::NotFullyScanned, {}, AchievedAction::Unknown), L"CMENU_NOT_FULLY_SCANNED");
    EXPECT_EQ(OutcomeLine(L"not fully scanned: /RPL1/", 3), L"not fully scanned: 3");
    EXPECT_EQ(OutcomeLine(L"nothing to clean", 0), L"nothing to clean");
}

// A detection whose row the threat database refused has no place in the
// queue: whatever the queue says of the others and whatever the settings
// prescribe, the window never says the threats were added, removed or
// quarantined, but names the one that was not added.
TEST(RtpOutcome, ADetectionNotInTheQueueIsNamedNotClaimedQueued) {
    const std::vector<std::wstring> one{L"C:\\data\\b.com (EICAR-Test-File)"};
    const struct {
        const char* name;
        ScanEnd end;
        RtpState state;
    } cases[] = {
        {"one of two detections not written", {true, 2, AchievedAction::Unknown, 0, one}, RtpState::NotQueued},
        {"the other one pending in the queue", {true, 2, AchievedAction::Pending, 0, one}, RtpState::NotQueued},
        {"the other one quarantined", {true, 2, AchievedAction::Quarantined, 0, one}, RtpState::NotQueued},
        {"the only detection not written", {true, 1, AchievedAction::Unknown, 0, one}, RtpState::NotQueued},
        {"beside objects not fully scanned", {true, 1, AchievedAction::Unknown, 2, one}, RtpState::NotQueued},
        {"counted or not, it was found", {true, 0, AchievedAction::Unknown, 0, one}, RtpState::NotQueued},
        {"every detection written", {true, 2, AchievedAction::Pending, 0, {}}, RtpState::Infected},
        {"the engine ended without finishing", {false, 1, AchievedAction::Unknown, 0, one}, RtpState::FailedRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutcomeOf(c.end), c.state);
        if (c.state != RtpState::NotQueued) continue;
        for (const SettingsCase& s : kSettings)
            EXPECT_EQ(OutcomeKey(c.state, s.settings, c.end.achieved), L"CMENU_NOT_ADDED_TO_Q");
        EXPECT_EQ(NotQueuedLine(L"not added:", c.end.notQueued), L"not added:\r\n" + one[0]);
    }
    // A long path is shortened as the object line's is, its threat kept; a
    // second detection not written is marked, the report names them all.
    const std::wstring longPath = L"C:\\Users\\Public\\Downloads\\setup files\\setup (1).com";
    EXPECT_EQ(NotQueuedLine(L"-", {longPath + L" (EICAR-Test-File)"}),
              L"-\r\nC:\\Users\\Public...s\\setup (1).com (EICAR-Test-File)");
    EXPECT_EQ(NotQueuedLine(L"-", {one[0], L"C:\\c.com (X)"}), L"-\r\n" + one[0] + L", ...");
    // The engine's message without its label.
    const std::wstring label = L"Threat found, but not added to the list (its result could not be written):";
    EXPECT_EQ(NotQueuedObject(label + L" " + one[0], label), one[0]);
    EXPECT_EQ(NotQueuedObject(one[0], label), one[0]);
    EXPECT_EQ(NotQueuedObject(label + L" " + one[0], L""), label + L" " + one[0]);
}

TEST(RtpOutcome, QueueRowsInsideTheLocation) {
    EXPECT_TRUE(InScanLocation(L"C:\\Data\\a.com", L"c:\\data\\a.com"));
    EXPECT_FALSE(InScanLocation(L"C:\\Data\\a.com.bak", L"C:\\Data\\a.com"));
    EXPECT_TRUE(InScanLocation(L"C:\\Data\\sub\\a.com", L"C:\\data\\*.*"));
    EXPECT_FALSE(InScanLocation(L"C:\\Database\\a.com", L"C:\\Data\\*.*"));  // a sibling with the same start
    EXPECT_FALSE(InScanLocation(L"C:\\Data\\", L"C:\\Data\\*.*"));
    EXPECT_FALSE(InScanLocation(L"", L""));
}

// Screen 1920 x 1080 pixels at 15 twips a pixel, window 450 x 280, task bar 40.
TEST(RtpPlacement, FourPixelsFromTheRightAndEightFromTheBottomOfTheWorkArea) {
    constexpr int32_t t = 15, W = 1920 * t, H = 1080 * t, w = 450 * t, h = 280 * t, bar = 40 * t;
    const struct {
        const char* taskBar;
        int32_t left, top, width, height;
    } cases[] = {
        {"bottom", 0, 0, W, H - bar},
        {"top", 0, bar, W, H - bar},
        {"left", bar, 0, W - bar, H},
        {"right", 0, 0, W - bar, H},
        {"none", 0, 0, W, H},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taskBar);
        CornerInput in{c.left, c.top, c.width, c.height, W, H, w, h, t, t};
        const CornerPlace place = PlaceAtWorkAreaCorner(in);
        EXPECT_EQ(c.left + c.width - (place.left + w), 4 * t);
        EXPECT_EQ(c.top + c.height - (place.top + h), 8 * t);
    }
}

TEST(RtpClosing, WhatHappensToTheEngine) {
    EXPECT_EQ(EngineOnCloseOf(RtpState::Waiting), EngineOnClose::Nothing);
    EXPECT_EQ(EngineOnCloseOf(RtpState::Initialising), EngineOnClose::Terminate);
    EXPECT_EQ(EngineOnCloseOf(RtpState::Scanning), EngineOnClose::StopAndWait);
    for (RtpState ended : {RtpState::Failed, RtpState::FailedRed, RtpState::Clean, RtpState::Infected})
        EXPECT_EQ(EngineOnCloseOf(ended), EngineOnClose::Nothing);
    EXPECT_EQ(PulseOpacity(0), 10);
    EXPECT_EQ(PulseOpacity(90), 100);
}

}  // namespace
