// Unpacking any text must stay inside it; what it unpacks packs into one
// list that unpacks to the same texts.
#include "suite/protocol/named_list.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring list;
    for (size_t i = 0; i + 1 < size; i += 2) list += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    const auto texts = veltrane::protocol::UnpackNamedList(list);
    if (!texts) return 0;
    const auto packed = veltrane::protocol::PackNamedList(*texts, list.size());
    if (!packed.tooLong.empty() || packed.lists.size() != 1) abort();
    const auto again = veltrane::protocol::UnpackNamedList(packed.lists[0]);
    if (!again || *again != *texts) abort();
    return 0;
}
