// The COM class ElemMoveEffect: a timer-driven generator of animation
// values. It draws nothing: three independent animations (a one-way
// movement from 0 to a maximum or back, an endless rotation angle, an
// endless bounce with pauses at the top and the bottom) each count in fixed
// steps on their own TimerClass and raise an event with every new value;
// the owner repaints from it. Events come on the creating thread.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_sink.h"
#include "libs/comkit/event_source.h"

#include "CommonFuncs.h"

namespace veltrane::common {

class ElemMoveEffect final : public comkit::DualObject<_ElemMoveEffect, comkit::EventSource> {
public:
    // The event DISPIDs, in slot order.
    static constexpr DISPID kMovEffectStart = 1, kMovEffectRun = 2, kMovEffectEnd = 3, kRotationEvent = 4,
                            kBncEvent = 5, kBncEventBottom = 6;

    ElemMoveEffect();
    ~ElemMoveEffect() override;

    HRESULT STDMETHODCALLTYPE SetMoveEffectParams(LONG* rMoveInterval, LONG* rStepLength, LONG* rMaxPoint,
                                                  VARIANT_BOOL* rInc) override;
    HRESULT STDMETHODCALLTYPE StartEffect(LONG* rStartID) override;
    HRESULT STDMETHODCALLTYPE StartRotation(LONG* rRotInterval, LONG* rRotStepLength, LONG* rRotTmpVal,
                                            VARIANT_BOOL* rInc) override;
    HRESULT STDMETHODCALLTYPE StopRotation() override;
    HRESULT STDMETHODCALLTYPE StartBnc(LONG* rBncInterval, LONG* rBncStepLength, LONG* rBncMaxVal, LONG* rBncWait,
                                       LONG* rBncTmpVal) override;
    HRESULT STDMETHODCALLTYPE StopBnc() override;

private:
    // One of the three timers (TimCont, TimCont2, TimCont3) with its sink.
    struct Ticker {
        comkit::ComPtr<_TimerClass> timer;
        comkit::ComPtr<comkit::EventSink> sink;
        void Enable(bool on);
        void SetInterval(LONG interval);
        void Release();
    };
    Ticker MakeTicker(void (ElemMoveEffect::*onTick)());

    void MoveTick();
    void RotationTick();
    void BounceTick();
    // Raises an event whose arguments are 32-bit values and booleans by
    // reference (given in their natural order); handlers may write them.
    void Raise(DISPID id, std::initializer_list<VARIANT> arguments);

    LONG moveInterval_ = 0, stepLength_ = 0, maxPoint_ = 0;
    bool increasing_ = false;
    LONG runValue_ = 0, tag_ = 0;
    VARIANT_BOOL cancel_ = VARIANT_FALSE;

    LONG rotationStep_ = 0, angle_ = 0, rotationTag_ = 0;
    bool rotationIncreasing_ = false;

    LONG bounceStep_ = 0, bounceMax_ = 0, bounceValue_ = 0, bounceTag_ = 0, bounceWait_ = 0;
    bool rising_ = false;

    Ticker move_, rotation_, bounce_;
};

}  // namespace veltrane::common
