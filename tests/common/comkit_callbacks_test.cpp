// The two ways comkit routes context-free platform callbacks to objects:
// thread timers keyed by id, window subclasses with reference data.
#include "libs/comkit/thread_timer.h"
#include "libs/comkit/window_subclass.h"
#include "tests/common/com_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using comkit::ThreadTimer;
using comkit::WindowSubclass;
using veltrane::testing::PumpUntil;

namespace {

// The condition never holds, so this pumps for the whole time. A plain Sleep would dispatch no
// timer messages, and a check that nothing more fires would then prove nothing.
void Idle(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// Two timers run side by side on one thread, so a tick routed by the wrong id would raise the
// wrong counter.
TEST(ThreadTimerTest, EachTimerCallsItsOwnHandlerUntilStopped) {
    int first = 0;
    int second = 0;
    ThreadTimer a, b;
    ASSERT_TRUE(a.Start(10, [&] { ++first; }));
    ASSERT_TRUE(b.Start(10, [&] { ++second; }));
    ASSERT_TRUE(PumpUntil([&] { return first >= 3 && second >= 3; }, 5000));
    a.Stop();
    EXPECT_FALSE(a.Running());
    EXPECT_TRUE(b.Running());
    // b's ticks go on reaching b's handler only.
    const int stopped = first;
    // Waiting for three more ticks of b gives a, which had the same 10 ms period, time to fire if
    // it were still alive.
    const int going = second;
    EXPECT_TRUE(PumpUntil([&] { return second >= going + 3; }, 5000));
    EXPECT_EQ(first, stopped);
}

// Destroys the timer without calling Stop first, so the destructor alone has to end the ticks.
TEST(ThreadTimerTest, ADestroyedTimerNeverCallsAgain) {
    int ticks = 0;
    auto timer = std::make_unique<ThreadTimer>();
    timer->Start(10, [&] { ++ticks; });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }, 5000));
    timer.reset();
    const int before = ticks;
    Idle(100);
    EXPECT_EQ(ticks, before);
}

TEST(ThreadTimerTest, AHandlerMayStopRestartOrDestroyItsOwnTimer) {
    int ticks = 0;
    auto timer = std::make_unique<ThreadTimer>();
    // Declared as std::function because the lambda names itself when it restarts the timer, which
    // an auto variable could not do in its own initialiser.
    std::function<void()> handler = [&] {
        ++ticks;
        if (ticks == 1) timer->Start(10, handler);  // restart from inside
        if (ticks == 2) timer.reset();              // gone while its handler runs
    };
    timer->Start(10, handler);
    // Tick 1 restarts the timer from inside its handler and tick 2 destroys it. A surviving timer,
    // from either start, would push the count past 2 during the idle time that follows.
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }, 5000));
    Idle(100);
    EXPECT_EQ(ticks, 2);
}

// Owns a small static control that is never shown, since it is created without WS_VISIBLE.
class TestWindow {
public:
    TestWindow() : window_(CreateWindowExW(0, L"STATIC", L"text", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~TestWindow() {
        // A test may have destroyed the window already, so the handle is checked first.
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

private:
    HWND window_;
};

// A private message the static control does not know, so it returns 0 for it. In these tests 0
// therefore means that no handler answered.
constexpr UINT kAsk = WM_APP + 1;

// An empty optional passes the message on to the next procedure, while a value ends it there as
// the result. The counter goes up for every message, not just kAsk, and is held by pointer, so it
// must outlive the handler's last call.
WindowSubclass::Handler AnswerAsk(LRESULT answer, int* seen = nullptr) {
    return [answer, seen](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (seen) ++*seen;
        if (message == kAsk) return answer;
        return std::nullopt;
    };
}

// Covers both outcomes of a handler: 42 comes from the handler itself, while the text length 4,
// which leaves out the terminating null, comes from the control.
TEST(WindowSubclassTest, TheHandlerAnswersOrPassesMessagesOn) {
    TestWindow window;
    ASSERT_TRUE(window.get());
    WindowSubclass subclass;
    ASSERT_TRUE(subclass.Attach(window.get(), AnswerAsk(42)));
    EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 42);
    wchar_t text[16] = {};
    // Not answered by the handler: the static control's own procedure replies.
    EXPECT_EQ(SendMessageW(window.get(), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, L"text");
}

// Both windows share a window class and receive the same message, so only the routing to the right
// object can tell answer 1 from answer 2.
TEST(WindowSubclassTest, EachWindowReachesItsOwnObject) {
    TestWindow one, two;
    WindowSubclass first, second;
    first.Attach(one.get(), AnswerAsk(1));
    second.Attach(two.get(), AnswerAsk(2));
    EXPECT_EQ(SendMessageW(one.get(), kAsk, 0, 0), 1);
    EXPECT_EQ(SendMessageW(two.get(), kAsk, 0, 0), 2);
}

// The result goes 42's handler detached, 0, then 43 after a second Attach on the same object, then
// 0 again once the scope destroys it. Detach thus leaves the object reusable, and the destructor
// detaches by itself.
TEST(WindowSubclassTest, DetachingOrDestroyingTheObjectRestoresTheWindow) {
    TestWindow window;
    {
        WindowSubclass subclass;
        subclass.Attach(window.get(), AnswerAsk(42));
        subclass.Detach();
        EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 0);
        subclass.Attach(window.get(), AnswerAsk(43));
        EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 43);
    }
    EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 0);
}

TEST(WindowSubclassTest, ADestroyedWindowLetsGoOfTheObject) {
    auto window = std::make_unique<TestWindow>();
    WindowSubclass subclass;
    int seen = 0;
    subclass.Attach(window->get(), AnswerAsk(42, &seen));
    // The window goes first here, so the object must drop its handle during the destruction
    // instead of keeping a stale one.
    window.reset();
    EXPECT_EQ(subclass.window(), nullptr);
    EXPECT_GT(seen, 0);  // WM_DESTROY went through the handler
}

TEST(WindowSubclassTest, AHandlerMayDestroyItsOwnObject) {
    TestWindow window;
    auto subclass = std::make_unique<WindowSubclass>();
    subclass->Attach(window.get(), [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != kAsk) return std::nullopt;
        // Destroys the subclass while its own handler is running. The 7 must still reach the
        // sender, so the handler has to stay valid until it returns, and the next send finds no
        // handler and gives 0.
        subclass.reset();
        return 7;
    });
    EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 7);
    EXPECT_EQ(SendMessageW(window.get(), kAsk, 0, 0), 0);
}

// Counts the messages each object's handler sees, and answers none of them.
WindowSubclass::Handler CountAsk(int* seen) {
    // Since kAsk is never answered, one send travels through every link, which lets a test count
    // all of them at once.
    return [seen](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kAsk) ++*seen;
        return std::nullopt;
    };
}

// Removes 24 objects one by one in a shuffled order and checks the whole chain after each removal,
// so links are taken from the start, the middle and the end.
TEST(WindowSubclassTest, ManyObjectsOnOneWindowComeOffInAnyOrder) {
    constexpr int kObjects = 24;
    for (unsigned seed : {1u, 7u, 1234u}) {
        SCOPED_TRACE(seed);
        TestWindow window;
        std::vector<std::unique_ptr<WindowSubclass>> subclasses;
        // Sized in full before the loop because the handlers keep pointers to its elements, and
        // growing the vector would leave them dangling.
        std::vector<int> seen(kObjects, 0);
        for (int i = 0; i < kObjects; ++i) {
            subclasses.push_back(std::make_unique<WindowSubclass>());
            ASSERT_TRUE(subclasses.back()->Attach(window.get(), CountAsk(&seen[i])));
        }
        std::vector<int> order(kObjects);
        for (int i = 0; i < kObjects; ++i) order[i] = i;
        // Fixed seeds make a failing order repeatable, and the trace names the seed.
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        std::vector<bool> attached(kObjects, true);
        for (int gone : order) {
            subclasses[gone].reset();
            attached[gone] = false;
            // Counts add up over all sends, so only the difference from this copy shows what the
            // next single send reached.
            std::vector<int> before = seen;
            SendMessageW(window.get(), kAsk, 0, 0);
            // Every link still attached hears the message once, a removed one never.
            for (int i = 0; i < kObjects; ++i) EXPECT_EQ(seen[i] - before[i], attached[i] ? 1 : 0) << i;
            // The window's own procedure is still at the end of the chain.
            wchar_t text[16] = {};
            EXPECT_EQ(SendMessageW(window.get(), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 4);
        }
    }
}

TEST(WindowSubclassTest, AWindowDestroyedBeforeItsObjectsTakesAllLinksWithIt) {
    auto window = std::make_unique<TestWindow>();
    std::vector<std::unique_ptr<WindowSubclass>> subclasses;
    std::vector<int> seen(5, 0);
    for (int& count : seen) {
        subclasses.push_back(std::make_unique<WindowSubclass>());
        ASSERT_TRUE(subclasses.back()->Attach(window->get(), CountAsk(&count)));
    }
    // Destroying the window must clear the handle in all five objects, not just in the one
    // attached last.
    window.reset();
    for (const auto& subclass : subclasses) EXPECT_EQ(subclass->window(), nullptr);
    // Going away afterwards, in any order, touches no window.
    subclasses.erase(subclasses.begin() + 2);
    subclasses.clear();
    // A new window (possibly with the same handle value) is not affected.
    TestWindow fresh;
    EXPECT_EQ(SendMessageW(fresh.get(), kAsk, 0, 0), 0);
}

// A refused Attach returns false and leaves the object unattached, both for a null handle and for
// a value that names no window.
TEST(WindowSubclassTest, AnInvalidWindowIsRefused) {
    WindowSubclass subclass;
    EXPECT_FALSE(subclass.Attach(nullptr, AnswerAsk(1)));
    EXPECT_FALSE(subclass.Attach(reinterpret_cast<HWND>(0x7FFF0), AnswerAsk(1)));
    EXPECT_EQ(subclass.window(), nullptr);
}

}  // namespace
