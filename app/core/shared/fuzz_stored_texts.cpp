// Texts that come from the configuration database and the registry: a
// stored date, a folder list and a count. None may overrun or loop; a date
// that parses formats back to itself once normalised.
#include "app/core/shared/age_text.h"
#include "suite/text/date_value.h"
#include "suite/text/list_text.h"
#include "suite/text/numeric_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    using namespace veltrane::app;
    if (const auto date = ParseDateText(text)) {
        const std::wstring again = FormatDateText(FromDateValue(*date));
        const auto reparsed = ParseDateText(again);
        if (!reparsed || *reparsed != *date) abort();
        bool flag = false;
        LastScanText(text, *date + 1.5, flag, [](const std::wstring& key) { return key + L"/RPL1/"; });
    }
    const auto list = SplitList(text);
    if (list.items.empty() || list.count < 0 || static_cast<size_t>(list.count) >= list.items.size() + 1) abort();
    if (ShortenPath(text).size() > 33 && text.size() >= 34) abort();
    ReplacePlaceholder(text, text);
    veltrane::suite::LeadingNumber(text);
    return 0;
}
