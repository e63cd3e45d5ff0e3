// Turns the scan record into the request the engine reads. Every text goes
// through the system's ANSI code page; nothing is cut silently: a target or
// extension list that does not fit its field, or a path the code page cannot
// represent even in its short (8.3) form, fails the request instead of
// sending the engine to scan a different path. The folder lists are cut only
// after a whole entry. Portable: the code page and the short names come in
// through an interface.
#pragma once

#include "suite/protocol/scan_request.h"
#include "app/core/scan/scan_params.h"

#include <optional>
#include <string>

namespace veltrane::app {

class AnsiCodec {
public:
    virtual ~AnsiCodec() = default;
    // The text in the ANSI code page; nothing when a character has no exact
    // representation there.
    virtual std::optional<std::string> ToAnsi(const std::wstring& text) const = 0;
    // The short (8.3) form of an existing path; nothing when there is none.
    virtual std::optional<std::wstring> ShortPath(const std::wstring& path) const = 0;
};

enum class ScanRequestError {
    None,
    TargetsTooLong,
    ExtensionsTooLong,
    TargetNotRepresentable,
    ExtensionsNotRepresentable,
    LocationNotRepresentable,
};

struct BuiltScanRequest {
    std::optional<ScanRequest> request;
    ScanRequestError error = ScanRequestError::None;
};

BuiltScanRequest BuildScanRequest(const ScanParams& params, const AnsiCodec& codec);

// The entries of a "|"-terminated list that fit into width bytes, whole
// entries only ("a|bb|ccc|" in 6 bytes is "a|bb|").
std::string CutListAtWholeEntry(const std::string& list, size_t width);

}  // namespace veltrane::app
