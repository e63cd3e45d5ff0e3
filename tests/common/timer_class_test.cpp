// TimerClass as programs use it: created by ProgID, properties late-bound,
// the Timer event received through a connection-point sink.
#include "tests/common/common_library_fixture.h"

#include "CommonFuncs.h"

#include <olectl.h>

#include <gtest/gtest.h>

using namespace veltrane::testing;

namespace {

// Connects an event sink to a late-bound TimerClass object and judges the timer by how many events
// the sink has counted. The tests set Interval and Enabled, then pump messages until the count
// reaches a target or the time runs out. Where no tick may come, the pump's condition is always
// false, so it runs for its whole timeout. Nothing here resets the count, so checks after a stop
// compare it with a snapshot. SetUp connects the sink, and TearDown disconnects it before
// releasing the timer.
constexpr DISPID kTimerEvent = 1;

class TimerClassTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        ASSERT_TRUE(timer.created()) << std::hex << timer.creation();
        sink = EventSink::Make(DIID___TimerClass);
        ASSERT_EQ(sink->Connect(timer.get()), S_OK);
    }
    void TearDown() override {
        // Two of the tests have already disconnected and released by now, so both calls must
        // accept being repeated.
        sink->Disconnect();
        timer.Release();
    }

    int Ticks() const { return sink->Count(kTimerEvent); }
    bool WaitForTicks(int count, DWORD timeoutMs = 5000) {
        return PumpUntil([&] { return Ticks() >= count; }, timeoutMs);
    }
    void SetInterval(LONG ms) { EXPECT_HRESULT_SUCCEEDED(timer.Put(L"Interval", LongArgument(ms))); }
    void SetEnabled(bool on) { EXPECT_HRESULT_SUCCEEDED(timer.Put(L"Enabled", BoolArgument(on))); }

    LateBound timer{L"CommonFuncs.TimerClass"};
    comkit::ComPtr<EventSink> sink;
};

TEST_F(TimerClassTest, StartsIdleWithIntervalZero) {
    EXPECT_EQ(LongOf(timer.Get(L"Interval")), 0);
    EXPECT_FALSE(BoolOf(timer.Get(L"Enabled")));
}

TEST_F(TimerClassTest, TicksOnlyOnceBothIntervalAndEnabledAreSet) {
    for (bool intervalFirst : {true, false}) {
        LateBound other(L"CommonFuncs.TimerClass");
        auto otherSink = EventSink::Make(DIID___TimerClass);
        ASSERT_EQ(otherSink->Connect(other.get()), S_OK);
        if (intervalFirst) {
            other.Put(L"Interval", LongArgument(20));
        } else {
            other.Put(L"Enabled", BoolArgument(true));
        }
        // 150 ms is more than seven periods of 20 ms, so a timer that started on one property
        // alone would show.
        PumpUntil([] { return false; }, 150);
        EXPECT_EQ(otherSink->Count(kTimerEvent), 0) << "interval first: " << intervalFirst;
        if (intervalFirst) {
            other.Put(L"Enabled", BoolArgument(true));
        } else {
            other.Put(L"Interval", LongArgument(20));
        }
        EXPECT_TRUE(PumpUntil([&] { return otherSink->Count(kTimerEvent) >= 3; }, 5000));
        otherSink->Disconnect();
    }
}

TEST_F(TimerClassTest, IntervalOutsideTheRangeIsIgnoredSilently) {
    struct Case {
        LONG put;
        LONG held;
    };
    SetInterval(100);
    // The cases run in order on one timer, so a refused value leaves what was held before: 65001
    // and -1 leave 65000, and 70000 leaves the 0 accepted just before it.
    for (const Case& c : {Case{65000, 65000}, Case{65001, 65000}, Case{-1, 65000}, Case{0, 0}, Case{70000, 0}}) {
        SetInterval(c.put);
        EXPECT_EQ(LongOf(timer.Get(L"Interval")), c.held) << "after putting " << c.put;
    }
}

TEST_F(TimerClassTest, AnIgnoredIntervalKeepsTheTimerRunning) {
    SetInterval(20);
    SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    SetInterval(-1);
    // Taken after the refused put, so the three further ticks must come from a timer that kept
    // running.
    const int before = Ticks();
    EXPECT_TRUE(WaitForTicks(before + 3));
}

TEST_F(TimerClassTest, IntervalZeroStopsAndAPositiveIntervalRestarts) {
    SetInterval(20);
    SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(2));
    SetInterval(0);
    const int stopped = Ticks();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Ticks(), stopped);
    // Enabled was never cleared, so a positive interval alone is enough to start the ticks again.
    SetInterval(20);
    EXPECT_TRUE(WaitForTicks(stopped + 2));
}

TEST_F(TimerClassTest, DisablingStopsTheTicks) {
    SetInterval(20);
    SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(2));
    SetEnabled(false);
    const int stopped = Ticks();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Ticks(), stopped);
}

TEST_F(TimerClassTest, PuttingEnabledAgainRestartsThePeriod) {
    constexpr LONG kInterval = 600;
    // The platform timer may fire up to a tick's granularity early.
    constexpr DWORD kEarliest = kInterval - 20;
    SetInterval(kInterval);
    // Read before the put, so the measured time includes the whole period. The unsigned
    // subtraction below stays right when the tick count wraps.
    const DWORD firstPut = GetTickCount();
    SetEnabled(true);
    // Half a period, which puts the two possible outcomes, about 600 and 300 ms after the second
    // put, well to either side of the 580 ms limit.
    PumpUntil([] { return false; }, 300);
    if (Ticks() > 0) {
        // A tick before the second put is sound only when a whole interval
        // really passed (a busy machine); an earlier one is a wrong interval.
        ASSERT_GE(sink->Times().front() - firstPut, kEarliest) << "the first tick came early";
        GTEST_SKIP() << "the machine was too slow to put twice within one period";
    }
    const DWORD secondPut = GetTickCount();
    SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(1));
    // Without the restart the first tick would come about 300 ms after the
    // second put.
    EXPECT_GE(sink->Times().front() - secondPut, kEarliest);
}

TEST_F(TimerClassTest, ReleasingARunningTimerStopsItAndFreesTheObject) {
    SetInterval(10);
    SetEnabled(true);
    ASSERT_TRUE(WaitForTicks(2));
    sink->Disconnect();
    timer.Release();
    const int released = Ticks();
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(Ticks(), released);
    // S_OK means the library has no live object left, which shows that the running timer did not
    // keep itself alive.
    EXPECT_EQ(library().CanUnloadNow(), S_OK);
}

TEST_F(TimerClassTest, AHandlerMayReleaseTheTimerDuringItsOwnEvent) {
    SetInterval(10);
    SetEnabled(true);
    // Drops the test's reference while the object is still inside its own event call, so the
    // object must last until that call returns.
    sink->SetHandler([this](DISPID, DISPPARAMS*) {
        sink->Disconnect();
        timer.Release();
    });
    ASSERT_TRUE(WaitForTicks(1));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(library().CanUnloadNow(), S_OK);
}

TEST_F(TimerClassTest, EveryConnectedSinkHearsEachTick) {
    auto second = EventSink::Make(DIID___TimerClass);
    ASSERT_EQ(second->Connect(timer.get()), S_OK);
    SetInterval(15);
    SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return second->Count(kTimerEvent) >= 2 && Ticks() >= 2; }, 5000));
    second->Disconnect();
}

TEST_F(TimerClassTest, ConnectionPointRejectsOtherInterfacesAndUnknownCookies) {
    auto container = comkit::ComPtr<IDispatch>(timer.get()).As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    comkit::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.Put()), CONNECT_E_NOCONNECTION);
    ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID___TimerClass, point.Put()));
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);

    comkit::ComPtr<IEnumConnections> connections;
    ASSERT_HRESULT_SUCCEEDED(point->EnumConnections(connections.Put()));
    CONNECTDATA data{};
    ULONG fetched = 0;
    // Only the fixture's sink is connected, so the enumeration has one entry and the second Next
    // answers S_FALSE.
    ASSERT_EQ(connections->Next(1, &data, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    // Next hands out a counted reference that the caller must release.
    data.pUnk->Release();
    EXPECT_EQ(connections->Next(1, &data, &fetched), S_FALSE);
}

}  // namespace
