#include "libs/common/timer_object.h"

#include "libs/comkit/bstr.h"

namespace veltrane::common {

HRESULT TimerObject::get_Interval(LONG* value) {
    if (!value) return E_POINTER;
    *value = interval_;
    return S_OK;
}

HRESULT TimerObject::put_Interval(LONG value) {
    // Out of range: ignored without an error, the running period goes on.
    if (value < 0 || value > kMaxInterval) return S_OK;
    interval_ = value;
    Restart();
    return S_OK;
}

HRESULT TimerObject::get_Enabled(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(enabled_);
    return S_OK;
}

HRESULT TimerObject::put_Enabled(VARIANT_BOOL value) {
    enabled_ = value != VARIANT_FALSE;
    Restart();
    return S_OK;
}

void TimerObject::Restart() {
    timer_.Stop();
    if (interval_ > 0 && enabled_) {
        // A failed start leaves the timer stopped; the next put tries again.
        timer_.Start(static_cast<UINT>(interval_), [this] { OnTick(); });
    }
}

void TimerObject::OnTick() {
    // A handler may release the last reference to this object.
    comkit::ComPtr<_TimerClass> self(this);
    Fire(kTimerEvent);
}

}  // namespace veltrane::common
