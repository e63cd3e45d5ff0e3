#include "suite/siteblock/hosts_block.h"

namespace veltrane::siteblock {
namespace {

struct Line {
    size_t start = 0;    // first character
    size_t end = 0;      // one past the last character, without CR or LF
    size_t next = 0;     // start of the following line (after its LF)
    size_t breakAt = 0;  // where the line break in front of this line begins
};

// The line at `start`; a CR right before the LF belongs to the line break.
Line LineAt(std::string_view text, size_t start) {
    Line line;
    line.start = start;
    const size_t lf = text.find('\n', start);
    line.next = lf == std::string_view::npos ? text.size() : lf + 1;
    line.end = lf == std::string_view::npos ? text.size() : lf;
    // Only a CR right before an LF is part of a line break: a lone CR at the
    // end of the text is text, or "marker\r" would read as the marker once
    // what followed it was cut away.
    if (lf != std::string_view::npos && line.end > start && text[line.end - 1] == '\r') --line.end;
    line.breakAt = start;
    if (start > 0 && text[start - 1] == '\n') {
        line.breakAt = start - 1;
        if (line.breakAt > 0 && text[line.breakAt - 1] == '\r') --line.breakAt;
    }
    return line;
}

bool LineIs(std::string_view text, const Line& line, std::string_view marker) {
    return text.substr(line.start, line.end - line.start) == marker;
}

// The first line from `from` on that holds exactly the marker.
std::optional<Line> FindMarkerLine(std::string_view text, size_t from, std::string_view marker) {
    for (size_t start = from; start < text.size();) {
        const Line line = LineAt(text, start);
        if (LineIs(text, line, marker)) return line;
        start = line.next;
    }
    return std::nullopt;
}

}  // namespace

HostsText CutSiteBlocks(std::string_view text) {
    // One pass over the lines; the pieces between blocks are copied out.
    HostsText result;
    std::string& out = result.outsideBlock;
    bool joinPending = false;  // a block was cut between `out` and what follows
    auto keep = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (joinPending && !out.empty()) out += "\r\n";
        joinPending = false;
        out += piece;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const auto begin = FindMarkerLine(text, pos, kSiteBlockBeginMarker);
        if (!begin) break;
        result.blockFound = true;
        // The line break in front of the marker belongs to the block, but
        // never one that an earlier block has taken already.
        const size_t blockStart = begin->breakAt < pos ? pos : begin->breakAt;
        keep(text.substr(pos, blockStart - pos));
        joinPending = true;
        const auto end = FindMarkerLine(text, begin->next, kSiteBlockEndMarker);
        pos = end ? end->next : text.size();
    }
    keep(text.substr(pos));
    return result;
}

std::string SiteBlock(std::string_view list) {
    std::string block;
    block.reserve(list.size() + 2 * kSiteBlockEndMarker.size() + 8);
    block += "\r\n";
    block += kSiteBlockBeginMarker;
    block += "\r\n";
    block += list;
    block += "\r\n";
    block += kSiteBlockEndMarker;
    block += "\r\n";
    return block;
}

std::string HostsTextWithList(std::string_view current, std::optional<std::string_view> list) {
    std::string text = CutSiteBlocks(current).outsideBlock;
    if (list) text += SiteBlock(*list);
    return text;
}

}  // namespace veltrane::siteblock
