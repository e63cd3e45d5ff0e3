// What each engine message does and what it is answered, for both windows.
#include "app/core/interproc/engine_message_receiver.h"
#include "suite/protocol/engine_messages.h"
#include "tests/appscan/recording_display.h"

#include <gtest/gtest.h>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::protocol;
using veltrane::testing::RecordingDisplay;

namespace {

// The fixture joins one receiver to the params and state it writes, so a test sends a message
// through Bytes, Text or OnCounters and then reads the effect from params_, state_, display_,
// sounds_ or earlyReplies_.
class Receiver : public ::testing::Test {
protected:
    // Must come first in each test: it picks the window whose rules apply and connects the
    // recorders. The sound player captures this, which holds because receiver_ is a member of the
    // same fixture.
    void Use(EngineMessageReceiver::Window window) {
        receiver_.Attach(window, &display_);
        receiver_.SetSoundPlayer([this](const std::wstring& name) { sounds_.push_back(name); });
    }
    // A byte count travels as two halves, so the value is split just as a sender would split it
    // before OnBytes sees it.
    EngineMessageReceiver::Result Bytes(double value) {
        const auto [low, high] = SplitByteCount(value);
        return receiver_.OnBytes(low, high, early_);
    }
    EngineMessageReceiver::Result Text(int32_t code, const std::wstring& text) {
        return receiver_.OnText(code, text, early_);
    }

    // params_ and state_ stay above receiver_, because members are built in declaration order and
    // receiver_ is constructed from both.
    ScanParams params_;
    ReceiverState state_;
    EngineMessageReceiver receiver_{params_, state_};
    RecordingDisplay display_;
    std::vector<int32_t> earlyReplies_;
    std::vector<std::wstring> sounds_;
    // Collects replies given while a handler is still running, apart from the reply in the
    // returned Result, so a test can tell the two apart.
    EngineMessageReceiver::EarlyReply early_ = [this](int32_t r) { earlyReplies_.push_back(r); };
};

TEST_F(Receiver, HandshakeCompletesInAnyOrderAndTheFirstByteCountIsTheTotal) {
    Use(EngineMessageReceiver::Window::Main);
    // The first count, 5000, becomes the total and is acknowledged, but one message of the three
    // does not complete the handshake.
    EXPECT_EQ(Bytes(5000).reply, kEngineAck);
    EXPECT_FALSE(state_.HandshakeComplete());
    EXPECT_EQ(receiver_.OnCounters(-1, -1).reply, kEngineAck);
    EXPECT_EQ(Text(kTextHandshake, L"Veltrane").reply, kEngineAck);
    EXPECT_TRUE(state_.HandshakeComplete());
    EXPECT_EQ(state_.scanTotalBytes, 5000);
    state_.scanControlWord = ScanCmdPause;
    // With the handshake complete, the reply carries the control word instead of kEngineAck, and
    // the count is now bytes done: 2500 of 5000 gives 500 permille.
    EXPECT_EQ(Bytes(2500).reply, ScanCmdPause);
    EXPECT_EQ(state_.scanDoneBytes, 2500);
    EXPECT_EQ(state_.scanProgressPermille, 500);
}

// The ties are 1 of 2000, which is 0.5 and goes to 0, and 3 of 2000, which is 1.5 and goes to 2. A
// zero total or a negative count gives 0, and 1e300 over 1e-300 overflows to infinity and must
// still end at 1000.
TEST(ReceiverProgress, PermilleIsRoundedHalfToEvenAndClamped) {
    struct Row {
        double done, total;
        int32_t permille;
    } rows[] = {{0, 100, 0},     {50, 0, 0},       {-5, 100, 0},       {1, 2000, 0},   {3, 2000, 2},
                {995, 1000, 995}, {1000, 1000, 1000}, {2500, 1000, 1000}, {1e300, 1e-300, 1000}};
    for (const Row& r : rows) EXPECT_EQ(ProgressPermille(r.done, r.total), r.permille) << r.done << "/" << r.total;
    // Values from 990 up to 1000 are drawn as 992, while 989 passes through unchanged.
    EXPECT_EQ(ScanWindowBarValue(995), 992);
    EXPECT_EQ(ScanWindowBarValue(990), 992);
    EXPECT_EQ(ScanWindowBarValue(989), 989);
}

TEST_F(Receiver, MainWindowShowsObjectsCountsAndDetections) {
    Use(EngineMessageReceiver::Window::Main);
    state_.scanControlWord = ScanCmdStop;
    EXPECT_EQ(Text(kTextCurrentObject, L"C:\\a.exe").reply, ScanCmdStop);
    EXPECT_EQ(earlyReplies_, std::vector<int32_t>{ScanCmdStop});  // answered before the screen update
    EXPECT_EQ(display_.objects, std::vector<std::wstring>{L"C:\\a.exe"});
    EXPECT_EQ(receiver_.OnCounters(7, 2).reply, ScanCmdStop);
    EXPECT_EQ(params_.ObjectsScanned, 7);
    EXPECT_EQ(params_.ThreatsDetected, 2);
    EXPECT_EQ(display_.scannedCaption, L"7");
    EXPECT_EQ(display_.detectedCaption, L"2");
    // A detection yields no reply of its own here, yet it still reaches the display and plays one
    // sound.
    const auto detection = Text(kTextThreatDetected, L"***");
    EXPECT_FALSE(detection.replied);
    EXPECT_EQ(display_.threats, 1);
    EXPECT_EQ(sounds_, std::vector<std::wstring>{L"__detected.wav"});
}

// The engine's counters come with its next object, so they lag behind its
// last detection: each threat message counts at once, counters behind the
// messages never count a detection out, and counters ahead of them (a
// message that timed out) count all the same.
TEST_F(Receiver, EveryThreatMessageCountsBeforeTheCountersCatchUp) {
    Use(EngineMessageReceiver::Window::Main);
    receiver_.OnCounters(4, 0);
    Text(kTextThreatDetected, L"***");
    EXPECT_EQ(params_.ThreatsDetected, 1);
    EXPECT_EQ(display_.detectedCaption, L"1");
    EXPECT_EQ(display_.scannedCaption, L"4");
    receiver_.OnCounters(5, 1);
    Text(kTextThreatDetected, L"***");
    EXPECT_EQ(params_.ThreatsDetected, 2);
    // The engine's counter says 1 after two threat messages, so the higher count of 2 stays.
    receiver_.OnCounters(6, 1);
    EXPECT_EQ(params_.ThreatsDetected, 2);
    EXPECT_EQ(display_.detectedCaption, L"2");
    // Now the counter is ahead, 3 against two messages, and the count follows it up.
    receiver_.OnCounters(7, 3);
    EXPECT_EQ(params_.ThreatsDetected, 3);
    // This third message only catches up with the counter, so the total stays 3 and does not
    // become 4. The display is still told of each message, hence three threats.
    Text(kTextThreatDetected, L"***");
    EXPECT_EQ(params_.ThreatsDetected, 3);
    EXPECT_EQ(display_.threats, 3);

    // The scan window keeps the count the same way, with no captions.
    ScanParams params;
    // Fresh params and state keep the three detections counted above out of this half of the test.
    ReceiverState state;
    EngineMessageReceiver scanWindow(params, state);
    RecordingDisplay display;
    scanWindow.Attach(EngineMessageReceiver::Window::ScanWindow, &display);
    scanWindow.OnCounters(1, 0);
    scanWindow.OnText(kTextThreatDetected, L"***", early_);
    EXPECT_EQ(params.ThreatsDetected, 1);
    scanWindow.OnCounters(2, 0);
    EXPECT_EQ(params.ThreatsDetected, 1);
    EXPECT_EQ(display.detectedCaption, L"");
}

// An object the engine could not read is shown and kept for the report.
TEST_F(Receiver, ObjectsNotScannedAreShownAndKept) {
    Use(EngineMessageReceiver::Window::Main);
    state_.scanControlWord = ScanCmdPause;
    // The reply is the control word, so a pause also reaches the engine through an object it could
    // not read.
    EXPECT_EQ(Text(kTextNotScanned, L"C:\\locked.exe").reply, ScanCmdPause);
    EXPECT_EQ(display_.objects, std::vector<std::wstring>{L"C:\\locked.exe"});
    EXPECT_EQ(params_.NotScannedObjects, std::vector<std::wstring>{L"C:\\locked.exe"});
    EXPECT_EQ(display_.threats, 0);
    EXPECT_EQ(params_.DetectionsNotStored, 0);
}

// A detection the engine could not write to the threat database is kept for
// the report as well, and counted: the list lacks it. It was scanned, so it
// is not among the objects that could not be.
TEST_F(Receiver, DetectionsNotStoredAreKeptAndCounted) {
    Use(EngineMessageReceiver::Window::Main);
    state_.scanControlWord = ScanCmdPause;
    const std::wstring named = L"Threat found, but not added to the list: C:\\a.exe (Trojan.X)";
    // The text is kept whole, exactly as sent, and is not cut down to the path.
    EXPECT_EQ(Text(kTextNotStored, named).reply, ScanCmdPause);
    EXPECT_EQ(params_.NotStoredDetections, std::vector<std::wstring>{named});
    EXPECT_TRUE(params_.NotScannedObjects.empty());
    EXPECT_EQ(params_.DetectionsNotStored, 1);
    // One detection that was not stored is enough to make the scan count as not fully scanned,
    // even with NotScannedObjects empty.
    EXPECT_TRUE(NotFullyScanned(params_));
    EXPECT_EQ(display_.threats, 0);
}

TEST_F(Receiver, FinalMessageRecordsTheScanAsFinishedOnEveryScreen) {
    Use(EngineMessageReceiver::Window::Main);
    // Any value other than kScanningScreen would do. The scan state and the last text are still
    // recorded, but scanDone must not be raised.
    display_.activeFrame = 19;  // the user moved on to another screen
    EXPECT_EQ(Text(kTextScanFinished, L"...").reply, kEngineAck);
    EXPECT_EQ(params_.ScanState, kScanFinished);
    EXPECT_EQ(display_.scanDone, 0);
    EXPECT_EQ(display_.objects.back(), L"...");
    display_.activeFrame = kScanningScreen;
    // The same message is handled again after the first one, and on the scanning screen it does
    // raise scanDone.
    Text(kTextScanFinished, L"...");
    EXPECT_EQ(display_.scanDone, 1);
}

TEST_F(Receiver, EmptyTextsAreIgnoredAndLongTextsCut) {
    Use(EngineMessageReceiver::Window::Main);
    // An empty text comes back with replied false and reply 1, and nothing is displayed.
    const auto empty = Text(kTextCurrentObject, L"");
    EXPECT_FALSE(empty.replied);
    EXPECT_EQ(empty.reply, 1);
    EXPECT_TRUE(display_.objects.empty());
    Text(kTextCurrentObject, std::wstring(10000, L'x'));
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(display_.objects.size(), 1u);
    EXPECT_EQ(display_.objects[0].size(), 8192u);
}

TEST_F(Receiver, ScanWindowShowsOnlyItsBarAndRecordsTheEnd) {
    Use(EngineMessageReceiver::Window::ScanWindow);
    // Attaching alone does not show the bar. The first byte count does, since it sets the total,
    // and the bar starts at 0 in a range of 0 to 1000.
    EXPECT_FALSE(display_.barShown);
    EXPECT_EQ(Bytes(1000).reply, kEngineAck);
    EXPECT_TRUE(display_.barShown);
    EXPECT_EQ(display_.barMin, 0);
    EXPECT_EQ(display_.barMax, 1000);
    EXPECT_EQ(display_.barValue, 0);
    struct Row {
        double done;
        int32_t bar;
    } rows[] = {{989, 989}, {995, 992}, {1000, 992}, {4000, 992}};
    // The total is 1000, so each byte count equals its permille: 995 is drawn as 992, and 4000 is
    // first clamped to 1000 and then drawn as 992.
    for (const Row& r : rows) {
        Bytes(r.done);
        EXPECT_EQ(display_.barValue, r.bar) << r.done;
    }
    // In this window objects and captions stay untouched, but the counters are still stored in
    // params_.
    Text(kTextCurrentObject, L"C:\\a.exe");
    receiver_.OnCounters(3, 1);
    EXPECT_TRUE(display_.objects.empty());
    EXPECT_EQ(display_.scannedCaption, L"");
    EXPECT_EQ(params_.ObjectsScanned, 3);
    Text(kTextThreatDetected, L"***");
    EXPECT_EQ(display_.threats, 1);
    EXPECT_EQ(Text(kTextScanFinished, L"...").reply, kEngineAck);
    EXPECT_EQ(params_.ScanState, kScanFinished);
    // The end is recorded in ScanState alone, and the display is not told that the scan is done.
    EXPECT_EQ(display_.scanDone, 0);
}

}  // namespace
