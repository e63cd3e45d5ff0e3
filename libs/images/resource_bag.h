// The COM class ResourceBag: the suite's numbered pictures, each a stream
// over a copy of one PNG resource of this library, loaded at creation.
#pragma once

#include "libs/comkit/dual_object.h"

#include "ResMgr.h"

#include <array>

namespace veltrane::images {

class ResourceBag final : public comkit::DualObject<_ResourceBag> {
public:
    static constexpr LONG kFirstPicture = 1;
    static constexpr LONG kLastPicture = 151;

    // The class factory's creation: fails with the resource error when a
    // picture of the table is missing, and then no object exists.
    static HRESULT Create(REFIID iid, void** out);

    HRESULT STDMETHODCALLTYPE LoadResource(BSTR* rID, BSTR* rSection, SAFEARRAY** rBytes, LONG* result) override;
    HRESULT STDMETHODCALLTYPE GetResource(LONG* rID, IUnknown** result) override;

    ~ResourceBag() override;

private:
    HRESULT LoadAll();
    void LoadSlot(LONG slot, const void* bytes, DWORD size);

    // Index = picture number; entry 0 is unused.
    std::array<comkit::ComPtr<IUnknown>, kLastPicture + 1> pictures_{};
    // A block for which no stream was made stays the store's to free.
    std::array<HGLOBAL, kLastPicture + 1> orphanBlocks_{};
};

}  // namespace veltrane::images
