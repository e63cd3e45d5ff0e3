#include "tests/engine/engine_fixture.h"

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

    // The first file is reported at once; later ones at most every 200 ms.
    const auto objects = receiver.CurrentObjects();
    ASSERT_FALSE(objects.empty());
    EXPECT_NE(objects.front().find(data_.wpath()), std::wstring::npos);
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
    int idleWhilePaused = 0;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (e.kind != EngineEvent::Text || e.code != kTextCurrentObject) return;
        if (r.controlWord == ScanCmdNone && idleWhilePaused == 0) {
            r.controlWord = ScanCmdPause;  // pause on the first file
        } else if (r.controlWord == ScanCmdPause && e.text == L"..." && ++idleWhilePaused == 5) {
            r.controlWord = ScanCmdResume;
        }
    };
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_EQ(idleWhilePaused, 5);  // the paused engine kept reporting "..." until resumed
    EXPECT_TRUE(receiver.finished());
    EXPECT_EQ(receiver.LastCounters().first, 3);
}

TEST_F(EngineProtocol, StopDuringAPauseEndsWithoutAFinalMessage) {
    MakeFiles(3, 10);
    EngineReceiver receiver;
    int idle = 0;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (e.kind != EngineEvent::Text || e.code != kTextCurrentObject) return;
        if (r.controlWord == ScanCmdNone) r.controlWord = ScanCmdPause;
        else if (e.text == L"..." && ++idle == 3) r.controlWord = ScanCmdStop;
    };
    ASSERT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
    ASSERT_TRUE(receiver.RunEngine(engine(), 60000));
    EXPECT_FALSE(receiver.finished());
    const auto objects = receiver.CurrentObjects();
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.back(), L"...");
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
    bool destroyed = false;
    receiver.onEvent = [&](EngineReceiver& r, const EngineEvent& e) {
        if (e.kind == EngineEvent::Text && e.code == kTextCurrentObject && e.text == L"..." && !destroyed) {
            destroyed = true;
            PostMessageW(r.window(), WM_CLOSE, 0, 0);  // DefWindowProc destroys it
        } else if (e.kind == EngineEvent::Text && e.code == kTextCurrentObject) {
            r.controlWord = ScanCmdPause;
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
