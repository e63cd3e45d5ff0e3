// What a page says, as the parser hands it to the layout: a flat list of
// blocks (headings, paragraphs, list items, rules), each holding inline
// pieces (styled text, line breaks, pictures). Links are numbered; a piece of
// text names the link it belongs to by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::htmlview {

enum class BlockKind : uint8_t { Paragraph, Heading1, Heading2, Heading3, ListItem, Rule };

enum class InlineKind : uint8_t { Text, Break, Image };

inline constexpr int kNoLink = -1;

struct Inline {
    InlineKind kind = InlineKind::Text;
    std::string text;  // UTF-8 text (Text) or picture source (Image)
    bool bold = false;
    bool italic = false;
    int link = kNoLink;  // index into Document::links
    int width = 0;       // picture size from its attributes, 0 when not given
    int height = 0;
};

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    int listDepth = 0;        // 1 for an item of an outermost list
    bool ordered = false;     // item of a numbered list
    int number = 0;           // its number in a numbered list
    std::vector<Inline> inlines;
};

// A body margin the page does not set.
inline constexpr int kNoMargin = -1;

struct Document {
    std::string title;
    // The body's "topmargin" in pixels (the space above the first block,
    // for a page shown under its host's own buttons), kNoMargin when not set.
    int topMargin = kNoMargin;
    std::vector<Block> blocks;
    std::vector<std::string> links;  // href of each link, as written
};

}  // namespace veltrane::htmlview
