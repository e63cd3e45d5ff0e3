// Reads a page (UTF-8) into a Document. It understands h1-h3, p, br, hr,
// b/strong, i/em, ul/ol/li, a href, img src (width, height) and title; script
// and style are skipped with their content, every other tag is ignored and
// its text kept. The common named entities and numeric references are
// decoded.
//
// The page comes from a file anyone may have changed, so every size is
// capped and a page the parser cannot read safely is refused with the reason:
// bytes that are not UTF-8, a NUL byte, a tag, comment or skipped section
// left open at the end, and limits on size, nesting and counts.
#pragma once

#include "outside/htmlview/core/html_document.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane::htmlview {

struct ParseLimits {
    std::size_t maxBytes = 2u << 20;
    int maxListDepth = 16;
    int maxStyleDepth = 64;       // open b/strong/i/em
    std::size_t maxBlocks = 20000;
    std::size_t maxInlines = 200000;
    std::size_t maxLinks = 4096;
    std::size_t maxImages = 512;
    std::size_t maxAttributes = 32;   // per tag
    std::size_t maxAttributeBytes = 4096;
};

struct ParseResult {
    bool ok = false;
    std::string error;  // why the page was refused (English, for the error page)
    Document document;
};

[[nodiscard]] ParseResult ParseHtml(std::string_view page, const ParseLimits& limits = {});

// Text made safe to put into a page: &, <, >, " written as entities.
std::string EscapeHtml(std::string_view text);

}  // namespace veltrane::htmlview
