// The site block of the hosts file: the lines between our two marker lines,
// always written at the end of the file. Other programs (and people) edit
// the same file, so reading it assumes nothing: the block is found wherever
// it stands, with CR LF or LF line ends, also at the very start of the file
// and also when an earlier program run left more than one block behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::siteblock {

inline constexpr std::string_view kSiteBlockBeginMarker = "#--------------------------SiteBlockBoundEx_v51.2.1.256";
inline constexpr std::string_view kSiteBlockEndMarker =
    "#--------------------------SiteBlockBoundEx_v51.2.1.256[END]";

struct HostsText {
    std::string outsideBlock;  // the file with every block cut out
    bool blockFound = false;
};

// Cuts every block out of the hosts text. A block runs from the line break
// in front of its begin-marker line (none at the start of the file) to the
// end of its end-marker line with its line break, or to the end of the file
// when the end marker is missing. Text after a block stays, joined to the
// text before it by one CR LF when both are there.
HostsText CutSiteBlocks(std::string_view text);

// The block as written: CR LF, begin marker, CR LF, the list, CR LF, end
// marker, CR LF. The list is copied as it is (it ends with its own CR LF).
std::string SiteBlock(std::string_view list);

// The hosts text that the given list calls for (no list: no block). Applying
// the result again with the same list gives the same bytes.
std::string HostsTextWithList(std::string_view current, std::optional<std::string_view> list);

}  // namespace veltrane::siteblock
