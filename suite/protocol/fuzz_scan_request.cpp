// Decoding any bytes must stay inside the buffer; a decoded request must
// encode back to a well-formed file.
#include "suite/protocol/scan_request.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto request = veltrane::DecodeScanRequest({data, size});
    if (!request) return 0;
    const auto bytes = veltrane::EncodeScanRequest(*request);
    if (bytes.size() != veltrane::scan_request_layout::kFileSize) abort();
    auto again = veltrane::DecodeScanRequest(bytes);
    if (!again || again->Targets != request->Targets || again->Extensions != request->Extensions ||
        again->ExcludedLocations != request->ExcludedLocations ||
        again->PriorityLocations != request->PriorityLocations)
        abort();
    return 0;
}
