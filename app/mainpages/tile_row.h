// A row of picture tiles (the OptBtnSet items), as the scan type page and
// the three tab menus show them.
#pragma once

#include "app/mainpages/page_surface.h"

#include <cstdint>
#include <span>

namespace veltrane::app::pages {

// A tile: its caption key and the pictures of its three drawing states
// (plain, mouse over, mouse down).
struct PictureTile {
    const wchar_t* captionKey;
    int32_t icons[3];
};

// Tile i is OptBtnSet(i). A full pass captions, pictures, places, repaints
// (ForceDraw) and shows each tile; a layout pass only places them. Tile 0
// stands at x 40, centred in the tab area for a tile 170 high (its own
// height on layout passes); each next tile 40 to the right of the one
// before. Tiles beyond the row's count are not touched; the tiles keep the
// size the window gave them.
void PaintTileRow(PageSurface& surface, std::span<const PictureTile> tiles, bool fullDraw);

}  // namespace veltrane::app::pages
