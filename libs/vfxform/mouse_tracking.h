// How the skinned window host turns mouse input on its content into a drag
// or a resize: the hit test of a press (which edge, corner or caption zone,
// and the pointer it shows), the pointer while hovering, and the content's
// new place at each move. Plain C++, tested on its own.
#pragma once

#include <cstdint>
#include <optional>

namespace veltrane::vfx {

// 1 left, 2 right, 3 top, 4 bottom edge; 5 top-left, 6 bottom-right,
// 7 top-right, 8 bottom-left corner; 9 drag by the caption zone.
enum class TrackingMode : int32_t { None = 0, Left, Right, Top, Bottom, TopLeft, BottomRight, TopRight, BottomLeft, Drag };

enum class Pointer { Unchanged, Default, SizeWE, SizeNS, SizeNWSE, SizeNESW };

// The border within which a press resizes, in pixels.
inline constexpr int32_t kBorder = 6;

struct Press {
    TrackingMode mode = TrackingMode::None;
    Pointer pointer = Pointer::Unchanged;
};

// A press at (x, y) pixels of a content of width x height pixels.
Press HitTest(float x, float y, int32_t width, int32_t height, int32_t captionHeight, bool fixedSize);

// The pointer while no button is down (resizable windows only).
Pointer HoverPointer(float x, float y, int32_t width, int32_t height);

// A place in twips (form positions and sizes).
struct Placement {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

struct TrackInput {
    TrackingMode mode = TrackingMode::None;
    float x = 0, y = 0;                 // pointer in pixels of the content
    int32_t width = 0, height = 0;      // content's inner size in pixels
    Placement place;                    // content's place in twips now
    float twipsPerPixelX = 15, twipsPerPixelY = 15;
    int32_t minWidth = 0, minHeight = 0;  // pixels
    int32_t dragStartX = 0, dragStartY = 0;  // twips, stored at the press
};

// The content's new place for one move with the button down. Every edge and
// corner keeps the content at least at the minimum size: the left and top
// edges stop changing it once the size would not exceed the minimum, the
// right and bottom edges hold it at the minimum.
Placement TrackStep(const TrackInput& input);

// Pixels to twips, rounded halves to even.
int32_t ToTwips(float pixels, float twipsPerPixel);

}  // namespace veltrane::vfx
