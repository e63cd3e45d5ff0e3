// ElemMoveEffect as the programs use it: created by ProgID, started late-
// bound with arguments by reference, its events heard through the client
// sink, the handlers writing back where the class lets them.
#include "tests/common/common_library_fixture.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/event_argument.h"

#include "CommonFuncs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane::testing;

namespace {

// The event ids double as indexes into the names array of the handler below, so both have to keep
// the same order.
constexpr DISPID kStart = 1, kRun = 2, kEnd = 3, kRotation = 4, kBounce = 5, kBottom = 6;

// Each event as text: "start 0", "run 30", "end 100", "rot 50", "bnc 10",
// "bottom".
class ElemMoveEffectTest : public CommonLibraryTest {
protected:
    void SetUp() override {
        CommonLibraryTest::SetUp();
        ASSERT_TRUE(effect.created()) << std::hex << effect.creation();
        // The sink is connected before any effect starts, so the first start event is recorded
        // too.
        sink = EventSink::Make(DIID___ElemMoveEffect);
        ASSERT_EQ(sink->Connect(effect.get()), S_OK);
        sink->SetHandler([this](DISPID id, DISPPARAMS* params) {
            const char* names[] = {"", "start", "run", "end", "rot", "bnc", "bottom"};
            std::string entry = names[id];
            // Argument 0 is the event's value. The bottom event has none, so its entry stays the
            // bare name.
            const forms::EventArgument value(*params, 0);
            if (value.Exists()) entry += " " + std::to_string(value.Long());
            if (id == kRun) {
                tags.push_back(forms::EventArgument(*params, 1).Long());
                // Zero means no cancelling, so a run cannot be cancelled at the value 0. Argument
                // 2 is the cancel flag, which the handler writes back by reference.
                if (cancelAt && value.Long() == cancelAt) {
                    EXPECT_EQ(forms::EventArgument(*params, 2).SetBool(true), S_OK);
                }
            }
            if (id == kStart && startOverride) {
                // The entry was built before this write, so the log shows the value the class
                // sent: start 100, even when the handler changes it to 90.
                EXPECT_EQ(forms::EventArgument(*params, 0).SetLong(startOverride), S_OK);
            }
            events.push_back(entry);
        });
    }
    void TearDown() override {
        // The handler captures the fixture, so the sink is cut off before the effect and then the
        // fixture go away.
        sink->Disconnect();
        effect.Release();
    }

    // An assertion that fails in here only returns from Move; the calling test goes on to its
    // wait.
    void Move(LONG interval, LONG step, LONG maximum, bool increasing, LONG id) {
        VARIANT_BOOL inc = increasing ? VARIANT_TRUE : VARIANT_FALSE;
        effect.Call(L"SetMoveEffectParams", {comkit::LongRef(&interval), comkit::LongRef(&step), comkit::LongRef(&maximum), comkit::BoolRef(&inc)});
        ASSERT_HRESULT_SUCCEEDED(effect.lastResult());
        effect.Call(L"StartEffect", {comkit::LongRef(&id)});
        ASSERT_HRESULT_SUCCEEDED(effect.lastResult());
    }
    // Searches everything recorded so far. Events have to be cleared between runs, or an end entry
    // of the run before would satisfy the wait at once.
    bool WaitFor(const std::string& entry, DWORD timeoutMs = 3000) {
        return PumpUntil([&] { return std::find(events.begin(), events.end(), entry) != events.end(); }, timeoutMs);
    }
    // The condition is never met, so messages are pumped for the whole time and surplus events get
    // their chance to arrive before the log is compared.
    void Settle(DWORD ms = 120) { PumpUntil([] { return false; }, ms); }

    LateBound effect{L"CommonFuncs.ElemMoveEffect"};
    comkit::ComPtr<EventSink> sink;
    std::vector<std::string> events;
    std::vector<LONG> tags;
    LONG cancelAt = 0;
    LONG startOverride = 0;
};

using Events = std::vector<std::string>;

TEST_F(ElemMoveEffectTest, MovementsRunToTheirEndValue) {
    Move(1, 30, 100, true, 7);
    ASSERT_TRUE(WaitFor("end 100"));
    Settle();
    // The last step is cut to the maximum: after 90 comes 100, not 120. Each of the four run
    // events carries the tag given to StartEffect.
    EXPECT_EQ(events, (Events{"start 0", "run 30", "run 60", "run 90", "run 100", "end 100"}));
    EXPECT_EQ(tags, (std::vector<LONG>{7, 7, 7, 7}));

    events.clear();
    Move(1, 30, 100, false, 8);
    ASSERT_TRUE(WaitFor("end 0"));
    Settle();
    // Decreasing starts at the maximum and is cut at zero: after 10 comes 0, not -20.
    EXPECT_EQ(events, (Events{"start 100", "run 70", "run 40", "run 10", "run 0", "end 0"}));

    // The main window's slide: interval 1, step 2, maximum 24, decreasing.
    events.clear();
    Move(1, 2, 24, false, 1);
    ASSERT_TRUE(WaitFor("end 0"));
    Events slide{"start 24"};
    // 24 divides evenly by 2, so the twelve values from 22 down to 0 need no shortened last step.
    for (int value = 22; value >= 0; value -= 2) slide.push_back("run " + std::to_string(value));
    slide.push_back("end 0");
    EXPECT_EQ(events, slide);
}

TEST_F(ElemMoveEffectTest, StartHandlerMovesADecreasingStartAndRunHandlerCancels) {
    startOverride = 90;
    Move(1, 30, 100, false, 1);
    ASSERT_TRUE(WaitFor("end 0"));
    // From 90 the steps are 60, 30 and 0. Had the change been ignored, they would be 70, 40, 10
    // and 0.
    EXPECT_EQ(events, (Events{"start 100", "run 60", "run 30", "run 0", "end 0"}));

    // Increasing: the start value is a scratch copy, a change is ignored.
    events.clear();
    Move(1, 30, 100, true, 1);
    ASSERT_TRUE(WaitFor("end 100"));
    // The override of 90 is still set. If it counted, the first run value would be 100, not 30.
    EXPECT_EQ(events.at(1), "run 30");

    startOverride = 0;
    cancelAt = 60;
    events.clear();
    Move(1, 30, 100, true, 1);
    ASSERT_TRUE(WaitFor("end 60"));
    Settle();
    // The cancelled step is still reported, and the end event carries the value reached, 60,
    // instead of the maximum.
    EXPECT_EQ(events, (Events{"start 0", "run 30", "run 60", "end 60"}));
}

TEST_F(ElemMoveEffectTest, RotationWrapsAndRunsUntilStopped) {
    LONG interval = 1, step = 50, tag = 3;
    VARIANT_BOOL inc = VARIANT_TRUE;
    effect.Call(L"StartRotation", {comkit::LongRef(&interval), comkit::LongRef(&step), comkit::LongRef(&tag), comkit::BoolRef(&inc)});
    // A rotation has no end event, so the wait goes by count. More than nine may have arrived
    // before the stop, hence only the first nine are compared.
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 9; }, 3000));
    effect.Call(L"StopRotation");
    // Going up, 350 + 50 passes the full circle and restarts at 0; the surplus 40 is dropped.
    EXPECT_EQ(Events(events.begin(), events.begin() + 9),
              (Events{"rot 50", "rot 100", "rot 150", "rot 200", "rot 250", "rot 300", "rot 350", "rot 0", "rot 50"}));
    Settle();
    // The first pause lets anything still under way arrive; only from here on must the count stand
    // still.
    const size_t stopped = events.size();
    Settle();
    EXPECT_EQ(events.size(), stopped);

    events.clear();
    inc = VARIANT_FALSE;
    effect.Call(L"StartRotation", {comkit::LongRef(&interval), comkit::LongRef(&step), comkit::LongRef(&tag), comkit::BoolRef(&inc)});
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 9; }, 3000));
    effect.Call(L"StopRotation");
    // Going down, the first value is already one step below 360. After 10 the value passes zero
    // and becomes 360, where the way up gives 0.
    EXPECT_EQ(Events(events.begin(), events.begin() + 9),
              (Events{"rot 310", "rot 260", "rot 210", "rot 160", "rot 110", "rot 60", "rot 10", "rot 360", "rot 310"}));
}

TEST_F(ElemMoveEffectTest, BounceHoldsAtTheTopAndTheBottom) {
    LONG interval = 1, step = 10, maximum = 30, wait = 20, tag = 4;
    effect.Call(L"StartBnc", {comkit::LongRef(&interval), comkit::LongRef(&step), comkit::LongRef(&maximum), comkit::LongRef(&wait), comkit::LongRef(&tag)});
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 13; }, 3000));
    effect.Call(L"StopBnc");
    // The values at both ends come twice, once on arrival and once more before the direction
    // turns. Each 0 is followed by its own bottom event.
    EXPECT_EQ(Events(events.begin(), events.begin() + 13),
              (Events{"bnc 10", "bnc 20", "bnc 30", "bnc 30", "bnc 20", "bnc 10", "bnc 0", "bottom", "bnc 0", "bottom",
                      "bnc 10", "bnc 20", "bnc 30"}));
    // Stopping what is not running is harmless.
    effect.Call(L"StopBnc");
    EXPECT_HRESULT_SUCCEEDED(effect.lastResult());
    effect.Call(L"StopRotation");
    EXPECT_HRESULT_SUCCEEDED(effect.lastResult());
}

TEST_F(ElemMoveEffectTest, ReleasedWhileRunningRaisesNothingMore) {
    LONG interval = 1, step = 1, tag = 0;
    VARIANT_BOOL inc = VARIANT_TRUE;
    effect.Call(L"StartRotation", {comkit::LongRef(&interval), comkit::LongRef(&step), comkit::LongRef(&tag), comkit::BoolRef(&inc)});
    // A movement runs beside the rotation on the same object. With 1000 steps to go it is far from
    // done when the fourth event arrives.
    Move(5, 1, 1000, true, 1);
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 4; }, 3000));
    // TearDown repeats both calls, so disconnecting and releasing have to accept being done twice.
    sink->Disconnect();
    effect.Release();
    const size_t before = events.size();
    Settle();
    EXPECT_EQ(events.size(), before);
    // S_OK means the library counts no live objects, so the release destroyed the effect although
    // both of its runs were still going.
    EXPECT_EQ(library().CanUnloadNow(), S_OK);
}

}  // namespace
