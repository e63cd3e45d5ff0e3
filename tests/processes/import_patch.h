// Points one import of this test program at a stand-in while the object
// lives: the suite's process code is linked into the program, so its calls
// to a system function go through the program's own import table.
#pragma once

#include <windows.h>

#include <cstring>

namespace veltrane::testing {

class ImportPatch {
public:
    ImportPatch(const char* library, const char* function, void* replacement) : slot_(FindSlot(library, function)) {
        if (slot_) Write(replacement, &original_);
    }
    ~ImportPatch() {
        if (slot_) Write(original_, nullptr);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool patched() const { return slot_ != nullptr; }
    void* original() const { return original_; }

private:
    // Walks the import table of the program's own module, so calls made from inside other DLLs are
    // not redirected.
    static void** FindSlot(const char* library, const char* function) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0) return nullptr;
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
             ++entry) {
            if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0 ||
                entry->OriginalFirstThunk == 0)
                continue;
            // The loader overwrites the FirstThunk table with addresses, while this one keeps the
            // names. Both have the same order, so walking them in step leads from a name to its
            // slot.
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                // An import by ordinal has no name to compare.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    void Write(void* value, void** previous) {
        // The page may be read-only, so it is made writable for the exchange and then given its
        // old protection back.
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
        // Must come before the write, or the original address is lost.
        if (previous) *previous = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof(void*), protection, &protection);
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace veltrane::testing
