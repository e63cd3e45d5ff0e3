#include "libs/images/resource_bag.h"

#include "libs/comkit/bstr.h"

#include <objidl.h>

#include <cstring>
#include <span>

namespace veltrane::images {
namespace {

struct PictureRow {
    LONG slot;
    const wchar_t* type;
    const wchar_t* name;
};

#define PICTURE(slot, type, name) {slot, L## #type, L## #name},
constexpr PictureRow kPictureTable[] = {
#include "libs/images/picture_table.inc"
};
#undef PICTURE

// The bytes of one resource of this module, or the platform's error.
HRESULT FindResourceBytes(const wchar_t* type, const wchar_t* name, std::span<const BYTE>& bytes) {
    HMODULE module = comkit::ThisModule();
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return HRESULT_FROM_WIN32(GetLastError());
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return HRESULT_FROM_WIN32(GetLastError());
    bytes = {static_cast<const BYTE*>(data), size};
    return S_OK;
}

}  // namespace

HRESULT ResourceBag::Create(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    comkit::ComPtr<ResourceBag> bag = comkit::MakeObject<ResourceBag>();
    if (HRESULT loaded = bag->LoadAll(); FAILED(loaded)) return loaded;
    return bag->QueryInterface(iid, out);
}

ResourceBag::~ResourceBag() {
    for (HGLOBAL& block : orphanBlocks_) {
        if (block) GlobalFree(block);
    }
}

HRESULT ResourceBag::LoadAll() {
    for (const PictureRow& row : kPictureTable) {
        std::span<const BYTE> bytes;
        if (HRESULT found = FindResourceBytes(row.type, row.name, bytes); FAILED(found)) return found;
        LoadSlot(row.slot, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    return S_OK;
}

void ResourceBag::LoadSlot(LONG slot, const void* bytes, DWORD size) {
    // Out of memory leaves the slot empty: drawing it then draws nothing,
    // which is better than no store at all.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return;
    void* target = GlobalLock(block);
    if (!target) {
        orphanBlocks_[slot] = block;
        return;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    // The stream owns the block from here on: it lives as long as the last
    // reference, which may be a caller's after the store is gone.
    comkit::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, stream.Put()))) {
        orphanBlocks_[slot] = block;
        return;
    }
    pictures_[slot] = stream.As<IUnknown>(IID_IUnknown);
}

HRESULT ResourceBag::LoadResource(BSTR* rID, BSTR* rSection, SAFEARRAY** rBytes, LONG* result) {
    if (!rID || !rSection || !rBytes || !result) return E_POINTER;
    const std::wstring name = comkit::Bstr::ToString(*rID);
    const std::wstring type = comkit::Bstr::ToString(*rSection);
    std::span<const BYTE> bytes;
    if (HRESULT found = FindResourceBytes(type.c_str(), name.c_str(), bytes); FAILED(found)) return found;
    SAFEARRAY* fresh = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!fresh) return E_OUTOFMEMORY;
    if (!bytes.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(fresh, &data))) {
            SafeArrayDestroy(fresh);
            return E_FAIL;
        }
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(fresh);
    }
    // The caller's array is replaced only once the new one is complete.
    if (*rBytes) SafeArrayDestroy(*rBytes);
    *rBytes = fresh;
    *result = 0;
    return S_OK;
}

HRESULT ResourceBag::GetResource(LONG* rID, IUnknown** result) {
    if (!rID || !result) return E_POINTER;
    *result = nullptr;
    if (*rID < kFirstPicture || *rID > kLastPicture) return S_OK;
    if (IUnknown* picture = pictures_[*rID].Get()) {
        picture->AddRef();
        *result = picture;
    }
    return S_OK;
}

}  // namespace veltrane::images
