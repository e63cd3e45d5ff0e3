#include "app/mainpages/page_steps.h"

#include "suite/text/date_value.h"

namespace veltrane::app::pages {

std::wstring StoredDateOrNone(const std::wstring& stored) {
    return ParseDateText(stored) ? stored : std::wstring();
}

}  // namespace veltrane::app::pages
