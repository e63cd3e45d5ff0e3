#include "tests/engine/engine_fixture.h"

#include <algorithm>
#include <vector>

using namespace veltrane;
using namespace veltrane::protocol;
using namespace veltrane::testing;

namespace {

class EngineProtocol : public EngineProcessTest {
protected:
    // A folder of files whose sizes add up to a known total.
    double MakeFiles(int count, size_t size) {
        for (int i = 0; i < count; ++i)
            data_.WriteFile(L"sub" + std::to_wstring(i % 3) + L"\\file" + std::to_wstring(i) + L".bin",
                            std::string(size, 'v'));
        return static_cast<double>(count) * static_cast<double>(size);
    }
    // The counters of a progress group (not of the hand-shake). They go with
    // a 1000 ms time-out, so a busy receiver still gets every one; the tests
    // steer the engine by them rather than by the current-object text, which
    // goes with 1 ms and may be missed.
    static bool IsProgressCounters(const EngineEvent& e) {
        return e.kind == EngineEvent::Counters && !(e.code == -1 && e.second == -1);
    }
};

TEST_F(EngineProtocol, HandshakeProgressAndFinalMessage) {
    const double total = MakeFiles(12, 1000);
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));

    ASSERT_TRUE(receiver.handshakeComplete());
    EXPECT_EQ(receiver.totalBytes(), total);  // the counting pass announced every byte
    const auto& events = receiver.events();
    // The hand-shake comes first: counters (-1, -1), the text, the total.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EngineEvent::Counters);
    EXPECT_EQ(events[0].code, -1);
    EXPECT_EQ(events[1].kind, EngineEvent::Text);
    EXPECT_EQ(events[1].code, kTextHandshake);
    EXPECT_EQ(events[1].text, L"Veltrane");
    EXPECT_EQ(events[2].kind, EngineEvent::Bytes);

    // The first file is reported at once: the first progress group after the
    // hand-shake counts one file.
    const auto firstGroup = std::find_if(events.begin() + 3, events.end(), IsProgressCounters);
    ASSERT_NE(firstGroup, events.end());
    EXPECT_EQ(firstGroup->code, 1);
    // The file's name goes with a 1 ms time-out and is not sent again: a busy
    // receiver may miss it (Wine drops a message not taken within its
    // time-out). Each name that arrives is one of the scanned files.
    for (const std::wstring& object : receiver.CurrentObjects())
        EXPECT_NE(object.find(data_.wpath()), std::wstring::npos) << object;
    EXPECT_EQ(receiver.CountTexts(kTextScanFinished), 1);  // acknowledged at once
    EXPECT_EQ(events.back().kind, EngineEvent::Text);
    EXPECT_EQ(events.back().code, kTextScanFinished);
    EXPECT_EQ(events.back().text, L"...");
    // The final group carries the whole scan.
    const auto [files, threats] = receiver.LastCounters();
    EXPECT_EQ(files, 12);
    EXPECT_EQ(threats, 0);
    double lastBytes = 0;
    for (const auto& e : events)
        if (e.kind == EngineEvent::Bytes) lastBytes = e.bytes;
    EXPECT_EQ(lastBytes, total);
}

TEST_F(EngineProtocol, PauseResumesOnTheNextReply) {
    MakeFiles(3, 10);
    EngineReceiver receiver;
    // Paused on the first file's progress group; resumed after five groups of
    // the pause loop, once at least one of its "..." texts has arrived.
    int groupsWhilePaused = 0, idleTexts = 0;
    std::vector<int32_t> filesWhilePaused;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (e.kind == EngineEvent::Text && e.code == kTextCurrentObject && r.controlWord == ScanCmdPause &&
            groupsWhilePaused > 0) {
            EXPECT_EQ(e.text, L"...");
            ++idleTexts;
        }
        if (!IsProgressCounters(e)) return;
        if (r.controlWord == ScanCmdNone && filesWhilePaused.empty()) {
            r.controlWord = ScanCmdPause;
        } else if (r.controlWord == ScanCmdPause) {
            filesWhilePaused.push_back(e.code);
            if (++groupsWhilePaused >= 5 && idleTexts > 0) r.controlWord = ScanCmdResume;
        }
    };
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    // The paused engine kept reporting, and scanned nothing, until resumed.
    EXPECT_GE(groupsWhilePaused, 5);
    EXPECT_GT(idleTexts, 0);
    EXPECT_EQ(filesWhilePaused, std::vector<int32_t>(filesWhilePaused.size(), 1));
    EXPECT_TRUE(receiver.finished());
    EXPECT_EQ(receiver.LastCounters().first, 3);
}

TEST_F(EngineProtocol, StopDuringAPauseEndsWithoutAFinalMessage) {
    MakeFiles(3, 10);
    EngineReceiver receiver;
    bool paused = false;
    int groupsWhilePaused = 0;
    size_t stoppedAt = 0;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (!IsProgressCounters(e)) return;
        if (!paused) {
            paused = true;
            r.controlWord = ScanCmdPause;  // on the first file
        } else if (r.controlWord == ScanCmdPause && ++groupsWhilePaused == 3) {
            r.controlWord = ScanCmdStop;
            stoppedAt = r.events().size();
        }
    };
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_FALSE(receiver.finished());
    ASSERT_EQ(groupsWhilePaused, 3);
    // One progress group ("..." as its text) after the stop, then the end.
    const auto& events = receiver.events();
    EXPECT_EQ(std::count_if(events.begin() + stoppedAt, events.end(), IsProgressCounters), 1);
    for (const std::wstring& object : receiver.CurrentObjects())
        EXPECT_TRUE(object == L"..." || object.find(data_.wpath()) != std::wstring::npos) << object;
    EXPECT_LT(receiver.LastCounters().first, 3);  // the walk stopped at the first file
}

TEST_F(EngineProtocol, StopWithoutPauseEndsTheWalk) {
    MakeFiles(30, 10);
    EngineReceiver receiver;
    receiver.controlWord = ScanCmdStop;  // every progress reply says stop
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    ASSERT_TRUE(receiver.handshakeComplete());
    EXPECT_FALSE(receiver.finished());
    EXPECT_EQ(receiver.LastCounters().first, 1);
}

// A main program that dies takes its window with it: the engine must not live on.
TEST_F(EngineProtocol, EngineEndsWhenTheWindowGoesAwayDuringAPause) {
    MakeFiles(3, 10);
    EngineReceiver receiver;
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    bool paused = false, destroyed = false;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (!IsProgressCounters(e)) return;
        if (!paused) {
            paused = true;
            r.controlWord = ScanCmdPause;
        } else if (!destroyed) {
            destroyed = true;  // in the pause loop
            PostMessageW(r.window(), WM_CLOSE, 0, 0);  // DefWindowProc destroys it
        }
    };
    EXPECT_TRUE(receiver.RunEngine(engine(), 20000)) << "the engine outlived its window";
    EXPECT_TRUE(destroyed);
}

TEST_F(EngineProtocol, AnIncompleteHandshakeNeverConnects) {
    MakeFiles(2, 10);
    EngineReceiver receiver;
    receiver.acknowledgeHandshakeText = false;  // answers only two of the three
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 30000));
    EXPECT_EQ(receiver.CountTexts(kTextHandshake), 200);
    EXPECT_TRUE(receiver.CurrentObjects().empty());  // without a connection nothing else is sent
    EXPECT_FALSE(receiver.finished());
}

}  // namespace
