// The corner of the screen next to the taskbar, where the suite's small
// notices appear (the threat toast, the quick-settings panel, the update
// notice): bottom right, 30 twips in from the screen's edges, and further in
// by the taskbar's size when the taskbar sits at the right or the bottom.
// The shell query is a parameter so tests can put the taskbar at any edge.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>

namespace forms {

// The taskbar as the shell reports it: its edge (ABE_LEFT 0, ABE_TOP 1,
// ABE_RIGHT 2, ABE_BOTTOM 3; other values are possible) and its rectangle
// in screen pixels.
struct TaskbarPosition {
    UINT edge = ABE_LEFT;
    RECT rect{};
};

// Where the taskbar is, from the shell (SHAppBarMessage ABM_GETTASKBARPOS).
// A shell that cannot answer gives edge 0 with an empty rectangle, which puts
// a window in the plain bottom-right corner.
[[nodiscard]] TaskbarPosition QueryTaskbarPosition();

using TaskbarQuery = std::function<TaskbarPosition()>;

// The top-left corner, in screen pixels, for a window of `windowSize` pixels
// on a screen of `screenSize` pixels: computed in twips with a 30-twip
// margin as the windows' own designs give it; no value for an edge above 3
// (the window stays where it is).
[[nodiscard]] std::optional<POINT> PositionAboveTaskbar(SIZE windowSize, SIZE screenSize, const TaskbarPosition& taskbar);

// Moves the window (its outer rectangle, size kept) to that corner of the
// primary screen; the query defaults to the shell's. Returns the new
// top-left, or no value when the edge is unknown or the window refused the
// move (it is then where it was).
[[nodiscard]] std::optional<POINT> PlaceAboveTaskbar(HWND window, const TaskbarQuery& query = QueryTaskbarPosition);

}  // namespace forms
