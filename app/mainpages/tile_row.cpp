/*
 * Lays tiles out as a chain: each position is read back from the tile before it, so both passes
 * must go through the tiles in ascending order.
 */
#include "app/mainpages/tile_row.h"

namespace veltrane::app::pages {

namespace {

constexpr int32_t kTileHeight = 170;
constexpr double kRowLeft = 40, kGap = 40;

ControlRef TileRef(size_t i) { return {L"OptBtnSet", static_cast<int32_t>(i)}; }

// Tile 0 at (40, top); each next one beside the one before, as placed now.
void PlaceTile(PageSurface& s, size_t i, double firstTop) {
    if (i == 0) {
        s.Move(TileRef(0), kRowLeft, firstTop);
        return;
    }
    // With tile 0 at 40 and 150 wide, tile 1 lands at 40 + 150 + 40 = 230. The top is copied too,
    // so firstTop matters for tile 0 alone.
    const Box before = s.Place(TileRef(i - 1));
    s.Move(TileRef(i), before.left + before.width + kGap, before.top);
}

}  // namespace

void PaintTileRow(PageSurface& s, std::span<const PictureTile> tiles, bool fullDraw) {
    const double areaHeight = s.PicHeadScale().height;
    if (!fullDraw) {
        // An empty row leaves before tile 0 is measured, as that control is then not part of the
        // row.
        if (tiles.empty()) return;
        const double firstTop = (areaHeight - s.Place(TileRef(0)).height) / 2;
        for (size_t i = 0; i < tiles.size(); ++i) PlaceTile(s, i, firstTop);
        return;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        const ControlRef tile = TileRef(i);
        s.SetText(tile, L"Caption", s.Text(tiles[i].captionKey));
        s.SetNumber(tile, L"ButtonIcon", tiles[i].icons[0]);
        s.SetNumber(tile, L"ButtonIcon2", tiles[i].icons[1]);
        s.SetNumber(tile, L"ButtonIcon3", tiles[i].icons[2]);
        // An area 400 high gives (400 - 170) / 2 = 115; one lower than 170 gives a negative top.
        PlaceTile(s, i, (areaHeight - kTileHeight) / 2);
        s.Invoke(tile, L"ForceDraw");
        s.SetVisible(tile, true);
    }
}

}  // namespace veltrane::app::pages
