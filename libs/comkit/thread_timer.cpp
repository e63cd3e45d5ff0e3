#include "libs/comkit/thread_timer.h"

#include <map>
#include <mutex>
#include <utility>

namespace comkit {
namespace {

// Thread timer ids are unique only per thread on some platforms (Wine):
// the key carries the thread as well.
using TimerKey = std::pair<DWORD, UINT_PTR>;

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<TimerKey, ThreadTimer*>& Table() {
    static std::map<TimerKey, ThreadTimer*> table;
    return table;
}

ThreadTimer* Find(TimerKey key) {
    std::lock_guard guard(TableLock());
    auto found = Table().find(key);
    return found == Table().end() ? nullptr : found->second;
}

}  // namespace

bool ThreadTimer::Start(UINT intervalMs, std::function<void()> onTick) {
    Stop();
    UINT_PTR id = SetTimer(nullptr, 0, intervalMs, &ThreadTimer::OnPlatformTick);
    if (id == 0) return false;
    id_ = id;
    thread_ = GetCurrentThreadId();
    onTick_ = std::move(onTick);
    std::lock_guard guard(TableLock());
    Table()[{thread_, id_}] = this;
    return true;
}

void ThreadTimer::Stop() {
    if (id_ == 0) return;
    KillTimer(nullptr, id_);
    {
        std::lock_guard guard(TableLock());
        Table().erase({thread_, id_});
    }
    id_ = 0;
    // The handler is kept: a tick may be running it right now (Stop called
    // from inside the handler) and its captures must stay valid until it returns.
}

void CALLBACK ThreadTimer::OnPlatformTick(HWND, UINT, UINT_PTR id, DWORD) {
    ThreadTimer* timer = Find({GetCurrentThreadId(), id});
    if (!timer) {
        // The owner went away without a KillTimer reaching this thread.
        KillTimer(nullptr, id);
        return;
    }
    // A copy: the handler may stop, restart or destroy the timer.
    std::function<void()> handler = timer->onTick_;
    if (handler) handler();
}

}  // namespace comkit
