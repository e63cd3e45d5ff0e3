// A COM enumerator (IEnumConnections, IEnumConnectionPoints, ...) over a
// snapshot of items taken when it is made; each item handed out carries a
// reference of its own, as the enumerator contracts require.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/module.h"

#include <memory>
#include <vector>

namespace comkit {

// Held: what the snapshot keeps; HandOut(const Held&) makes the out item.
template <class IEnum, class Item, class Held, Item (*HandOut)(const Held&)>
class SnapshotEnumerator final : public IEnum {
public:
    // A position other than 0 is passed by Clone; it must not exceed items.size(), since Skip
    // subtracts it from the size.
    explicit SnapshotEnumerator(std::vector<Held> items, size_t position = 0)
        : items_(std::move(items)), position_(position) {}

    // Hands the caller the first and only reference: the count starts at 0 and AddRef makes it 1
    // before ownership leaves the unique_ptr.
    static HRESULT Create(std::vector<Held> items, IEnum** out) {
        if (!out) return E_POINTER;
        auto made = std::make_unique<SnapshotEnumerator>(std::move(items));
        made->AddRef();
        *out = made.release();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != __uuidof(IEnum)) return E_NOINTERFACE;
        *out = static_cast<IEnum*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) std::unique_ptr<SnapshotEnumerator> last(this);
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override {
        // The caller may leave out fetched only when asking for at most one item, because the
        // return code alone then tells whether it came.
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        // Stops at the request or at the end of the snapshot, whichever comes first. With 3 items
        // and position 2, Next(2) hands out one item, sets fetched to 1 and returns S_FALSE.
        ULONG given = 0;
        while (given < count && position_ < items_.size()) out[given++] = HandOut(items_[position_++]);
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // Comparing with what is left keeps position_ within the snapshot. With 3 items and
        // position 1, Skip(5) finds 2 left, moves to 3 and returns S_FALSE; Skip(2) also moves to
        // 3 but returns S_OK.
        size_t left = items_.size() - position_;
        if (count > left) {
            position_ = items_.size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnum** out) override {
        if (!out) return E_POINTER;
        // The copy gets its own items and starts at the current position; from then on the two
        // advance independently.
        auto copy = std::make_unique<SnapshotEnumerator>(items_, position_);
        copy->AddRef();
        *out = copy.release();
        return S_OK;
    }

private:
    std::vector<Held> items_;
    size_t position_;
    LONG refs_ = 0;
    ModuleLock moduleLock_;
};

}  // namespace comkit
