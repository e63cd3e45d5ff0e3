// Decodes a picture (PNG, or anything WIC reads) to premultiplied pixels.
#pragma once

#include "outside/paintcanvas/pixel_surface.h"

#include <windows.h>
#include <objidl.h>

#include <optional>
#include <span>

namespace veltrane::paint {

std::optional<Picture> DecodePicture(std::span<const BYTE> bytes);
// Reads the whole stream from its start (its position is shared by every
// user of the same picture, so it is never trusted).
std::optional<Picture> DecodePictureStream(IStream* stream);

}  // namespace veltrane::paint
