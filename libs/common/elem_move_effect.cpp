/*
 * Counts three animation values in timer ticks and hands each new value to the owner as an event.
 * The constructor builds one Ticker per animation, whose sink forwards timer events to MoveTick,
 * RotationTick or BounceTick. The Start methods set the state and enable the timer; the tick
 * methods advance it and call Raise. Event arguments point straight at the fields, so a handler
 * can change the running state, and code after a Raise must expect that.
 */
#include "libs/common/elem_move_effect.h"

#include "libs/comkit/late_binding.h"
#include "libs/common/timer_object.h"

#include <algorithm>
#include <vector>

namespace veltrane::common {
// Does nothing without a timer, so an animation whose setup failed stays silent instead of
// crashing.
void ElemMoveEffect::Ticker::Enable(bool on) {
    if (timer) (void)timer->put_Enabled(on ? VARIANT_TRUE : VARIANT_FALSE);
}

void ElemMoveEffect::Ticker::SetInterval(LONG interval) {
    if (timer) (void)timer->put_Interval(interval);
}

// The order matters: the timer stops first, then the handler goes, because it holds a raw pointer
// to the owner, and only then are the connection and the references dropped.
void ElemMoveEffect::Ticker::Release() {
    Enable(false);
    if (sink) {
        sink->SetHandler(nullptr);
        sink->Disconnect();
    }
    sink.Reset();
    timer.Reset();
}

ElemMoveEffect::Ticker ElemMoveEffect::MakeTicker(void (ElemMoveEffect::*onTick)()) {
    Ticker ticker;
    comkit::ComPtr<TimerObject> timer = comkit::MakeObject<TimerObject>();
    ticker.timer = comkit::ComPtr<_TimerClass>(timer.Get());
    ticker.sink = comkit::EventSink::Make(DIID___TimerClass);
    // The lambda captures a plain this. A counted reference would form a cycle through the sink
    // and keep the object alive forever.
    ticker.sink->SetHandler([this, onTick](DISPID, DISPPARAMS*) {
        // A handler may release the last reference to this object.
        comkit::ComPtr<_ElemMoveEffect> self(this);
        (this->*onTick)();
    });
    // Without a connection no tick could arrive, so the ticker is emptied and its later calls
    // become no-ops.
    if (FAILED(ticker.sink->Connect(ticker.timer.Get()))) ticker.Release();
    return ticker;
}

ElemMoveEffect::ElemMoveEffect() {
    DeclareEventInterface(DIID___ElemMoveEffect);
    move_ = MakeTicker(&ElemMoveEffect::MoveTick);
    rotation_ = MakeTicker(&ElemMoveEffect::RotationTick);
    bounce_ = MakeTicker(&ElemMoveEffect::BounceTick);
}

ElemMoveEffect::~ElemMoveEffect() {
    bounce_.Release();
    rotation_.Release();
    move_.Release();
}

void ElemMoveEffect::Raise(DISPID id, std::initializer_list<VARIANT> arguments) {
    // DISPPARAMS carry the arguments last first.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    // Value, tag, cancel is sent as cancel, tag, value. The VARIANT copies are shallow and still
    // point at the caller's variables, which is how handler writes get back.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Fire(id, params);
}

HRESULT ElemMoveEffect::SetMoveEffectParams(LONG* rMoveInterval, LONG* rStepLength, LONG* rMaxPoint,
                                            VARIANT_BOOL* rInc) {
    if (!rMoveInterval || !rStepLength || !rMaxPoint || !rInc) return E_POINTER;
    // Step and maximum are read on each tick and so affect a running movement at once; the
    // interval waits for the next StartEffect.
    moveInterval_ = *rMoveInterval;
    stepLength_ = *rStepLength;
    maxPoint_ = *rMaxPoint;
    increasing_ = *rInc != VARIANT_FALSE;
    return S_OK;
}

HRESULT ElemMoveEffect::StartEffect(LONG* rStartID) {
    if (!rStartID) return E_POINTER;
    // A start handler may drop the last outside reference; this one keeps the fields valid to the
    // end of the method.
    comkit::ComPtr<_ElemMoveEffect> self(this);
    cancel_ = VARIANT_FALSE;
    tag_ = *rStartID;
    if (increasing_) {
        LONG scratch = 0;  // a change by the handler is ignored
        Raise(kMovEffectStart, {comkit::LongRef(&scratch)});
        runValue_ = 0;
    } else {
        // What the handler writes stays in maxPoint_ and also applies to later starts.
        Raise(kMovEffectStart, {comkit::LongRef(&maxPoint_)});  // the handler may move the start
        runValue_ = maxPoint_;
    }
    // A running movement is not stopped first: the period restarts.
    move_.SetInterval(moveInterval_);
    move_.Enable(true);
    return S_OK;
}

// With step 30 and maximum 100 the events carry 30, 60, 90 and 100: the overshoot to 120 is
// clamped and the timer stopped before the last Run event. The End event follows in the same tick.
void ElemMoveEffect::MoveTick() {
    bool goesOn = false;
    if (increasing_) {
        runValue_ += stepLength_;
        if (runValue_ >= maxPoint_) {
            move_.Enable(false);
            runValue_ = maxPoint_;
        }
        Raise(kMovEffectRun, {comkit::LongRef(&runValue_), comkit::LongRef(&tag_), comkit::BoolRef(&cancel_)});
        goesOn = runValue_ < maxPoint_;
    } else {
        runValue_ -= stepLength_;
        if (runValue_ <= 0) {
            move_.Enable(false);
            runValue_ = 0;
        }
        Raise(kMovEffectRun, {comkit::LongRef(&runValue_), comkit::LongRef(&tag_), comkit::BoolRef(&cancel_)});
        goesOn = runValue_ >= 1;
    }
    if (goesOn) {
        // A handler that set cancel ends the movement early. The flag is cleared for the next run,
        // and End reports the value reached so far.
        if (cancel_ == VARIANT_FALSE) return;
        move_.Enable(false);
        cancel_ = VARIANT_FALSE;
    }
    Raise(kMovEffectEnd, {comkit::LongRef(&runValue_)});
}

HRESULT ElemMoveEffect::StartRotation(LONG* rRotInterval, LONG* rRotStepLength, LONG* rRotTmpVal,
                                      VARIANT_BOOL* rInc) {
    if (!rRotInterval || !rRotStepLength || !rRotTmpVal || !rInc) return E_POINTER;
    rotation_.Enable(false);
    rotation_.SetInterval(*rRotInterval);
    rotationStep_ = *rRotStepLength;
    rotationIncreasing_ = *rInc != VARIANT_FALSE;
    rotationTag_ = *rRotTmpVal;
    angle_ = rotationIncreasing_ ? 0 : 360;
    rotation_.Enable(true);
    return S_OK;
}

HRESULT ElemMoveEffect::StopRotation() {
    rotation_.Enable(false);
    return S_OK;
}

// An overshoot is dropped, not carried over: rising by 100 gives 100, 200, 300, 0. Rising wraps to
// 0 and falling wraps to 360, matching the start values in StartRotation.
void ElemMoveEffect::RotationTick() {
    if (rotationIncreasing_) {
        angle_ += rotationStep_;
        if (angle_ > 359) angle_ = 0;
    } else {
        angle_ -= rotationStep_;
        if (angle_ < 1) angle_ = 360;
    }
    Raise(kRotationEvent, {comkit::LongRef(&angle_), comkit::LongRef(&rotationTag_)});
}

HRESULT ElemMoveEffect::StartBnc(LONG* rBncInterval, LONG* rBncStepLength, LONG* rBncMaxVal, LONG* rBncWait,
                                 LONG* rBncTmpVal) {
    if (!rBncInterval || !rBncStepLength || !rBncMaxVal || !rBncWait || !rBncTmpVal) return E_POINTER;
    bounce_.Enable(false);
    bounce_.SetInterval(*rBncInterval);
    bounceStep_ = *rBncStepLength;
    bounceTag_ = *rBncTmpVal;
    bounceWait_ = *rBncWait;
    bounceMax_ = *rBncMaxVal;
    rising_ = true;
    bounceValue_ = 0;
    bounce_.Enable(true);
    return S_OK;
}

HRESULT ElemMoveEffect::StopBnc() {
    bounce_.Enable(false);
    return S_OK;
}

// The wait is measured in value units, not in time. Step 10, maximum 50 and wait 30 raise 50 for
// the counts 50, 60 and 70; at 80 the direction turns without an event. The bottom mirrors this
// with 0, -10 and -20, and turns at -30.
void ElemMoveEffect::BounceTick() {
    if (rising_) {
        bounceValue_ += bounceStep_;
        if (bounceValue_ >= bounceMax_) {
            if (bounceValue_ >= bounceMax_ + bounceWait_) {
                // Drops the pause surplus, so the descent starts from the maximum itself.
                bounceValue_ = bounceMax_;
                rising_ = false;
                return;
            }
            // The counter runs on above the maximum through the pause.
            Raise(kBncEvent, {comkit::LongRef(&bounceMax_), comkit::LongRef(&bounceTag_)});
            return;
        }
        Raise(kBncEvent, {comkit::LongRef(&bounceValue_), comkit::LongRef(&bounceTag_)});
        return;
    }
    bounceValue_ -= bounceStep_;
    if (bounceValue_ <= 0) {
        // A wait of 0 fails this test at once, so the bounce turns without raising 0 or the bottom
        // event. Otherwise both events repeat on each tick of the pause.
        if (bounceValue_ > -bounceWait_) {
            LONG scratch = 0;
            Raise(kBncEvent, {comkit::LongRef(&scratch), comkit::LongRef(&bounceTag_)});
            Raise(kBncEventBottom, {});
        } else {
            bounceValue_ = 0;
            rising_ = true;
        }
        return;
    }
    Raise(kBncEvent, {comkit::LongRef(&bounceValue_), comkit::LongRef(&bounceTag_)});
}

}  // namespace veltrane::common
