// The colours and text flags the pages share (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace veltrane::app::pages {

inline constexpr uint32_t kGood = 0x1CA323;       // on, running, complete
inline constexpr uint32_t kGoodValue = 0x1C9323;  // the home page's good values
inline constexpr uint32_t kBad = 0x2010FF;        // off, terminated, failure
inline constexpr uint32_t kWarning = 0x80FF;      // paused, at risk
inline constexpr uint32_t kLabel = 0x101010;
inline constexpr uint32_t kSentence = 0x505050;
inline constexpr uint32_t kCaption = 0x404040;

// The text routine's flags: DrawText flags plus 0x80 for the tab area.
inline constexpr int32_t kTabTitle = 0x400A4;    // one line, vertically centred, word ellipsis
inline constexpr int32_t kTabWrapped = 0x40094;  // word break
inline constexpr int32_t kFormLine = 0x40024;
inline constexpr int32_t kFormWrapped = 0x40014;
inline constexpr int32_t kFormCentredLine = 0x40025;
inline constexpr int32_t kFormCentredWrapped = 0x40015;

}  // namespace veltrane::app::pages
