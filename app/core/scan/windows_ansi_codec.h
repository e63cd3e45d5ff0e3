// The system's ANSI code page and short (8.3) names, for the scan request.
#pragma once

#include "app/core/scan/scan_request_builder.h"

namespace veltrane::app {

class WindowsAnsiCodec final : public AnsiCodec {
public:
    std::optional<std::string> ToAnsi(const std::wstring& text) const override;
    std::optional<std::wstring> ShortPath(const std::wstring& path) const override;
};

}  // namespace veltrane::app
