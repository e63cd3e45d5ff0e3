#!/usr/bin/env python3
"""Composes a skinned window for a screenshot from the X server's own copies
of its two windows, over a plain desktop colour.

Under Xvfb nothing composites layered windows: a root capture shows the
backdrop's shadow blended onto black. The backdrop's X window holds its
premultiplied per-pixel alpha, and the content's X window its opaque pixels
with one constant alpha, so the picture a compositing desktop would show is
made here: backdrop over the desktop, then the content at its alpha.

    compose-layered.py <backdrop> <bx> <by> <content.xwd> <cx> <cy> <alpha> <out.ppm>
                       [<under.layer> <ux> <uy> <ualpha>]...

Windows below the pair (a dimmed owner, the dimming overlay) come first, in
order: each its own pixels in the layer format, drawn at its constant alpha.

The backdrop is an xwd dump, or (".layer") the program's own copy of its
layer: width and height as 32-bit little-endian values, then the
premultiplied 0xAARRGGBB pixels, top row first. Xvfb keeps no separate image
of an overlapped window, so the backdrop's X capture holds the content where
the two overlap; its layer does not.
"""
import struct
import sys

DESKTOP = (0xC9, 0xD6, 0xE3)
MARGIN = 24


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: unexpected xwd kind")
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    pixels = []
    for y in range(height):
        row = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        for x in range(width):
            chunk = row[x * step:(x + 1) * step]
            value = int.from_bytes(chunk, "little" if byte_order == 0 else "big")
            if depth <= 24:
                value |= 0xFF000000
            pixels.append(value)
    return width, height, pixels


def read_layer(path):
    data = open(path, "rb").read()
    width, height = struct.unpack("<2i", data[:8])
    pixels = list(struct.unpack(f"<{width * height}I", data[8:8 + 4 * width * height]))
    return width, height, pixels


def main():
    back_path, bx, by, front_path, cx, cy, alpha, out = sys.argv[1:9]
    bx, by, cx, cy, alpha = int(bx), int(by), int(cx), int(cy), int(alpha.strip())
    bw, bh, back = read_layer(back_path) if back_path.endswith(".layer") else read_xwd(back_path)
    fw, fh, front = read_xwd(front_path)
    rest = sys.argv[9:]
    under = [(read_layer(rest[i]), int(rest[i + 1]), int(rest[i + 2]), int(rest[i + 3]))
             for i in range(0, len(rest) - 3, 4)]
    left, top = bx - MARGIN, by - MARGIN
    right, bottom = bx + bw + MARGIN, by + bh + MARGIN
    for (uw, uh, _), ux, uy, _ in under:
        left, top = min(left, ux - MARGIN), min(top, uy - MARGIN)
        right, bottom = max(right, ux + uw + MARGIN), max(bottom, uy + uh + MARGIN)
    width, height = right - left, bottom - top
    canvas = [list(DESKTOP) for _ in range(width * height)]
    # The windows below: premultiplied pixels at their constant alpha.
    for (uw, uh, pixels), ux, uy, ualpha in under:
        for y in range(uh):
            for x in range(uw):
                p = pixels[y * uw + x]
                a = (p >> 24) * ualpha // 255
                dst = canvas[(y + uy - top) * width + (x + ux - left)]
                for i, shift in enumerate((16, 8, 0)):
                    dst[i] = min(255, ((p >> shift) & 0xFF) * ualpha // 255 + dst[i] * (255 - a) // 255)
    # The backdrop: premultiplied source over what lies below.
    for y in range(bh):
        for x in range(bw):
            p = back[y * bw + x]
            a = p >> 24
            if a == 0:
                continue
            dst = canvas[(y + by - top) * width + (x + bx - left)]
            for i, shift in enumerate((16, 8, 0)):
                dst[i] = min(255, ((p >> shift) & 0xFF) + dst[i] * (255 - a) // 255)
    # The content: opaque pixels at its constant alpha.
    for y in range(fh):
        for x in range(fw):
            tx, ty = x + cx - left, y + cy - top
            if not (0 <= tx < width and 0 <= ty < height):
                continue
            p = front[y * fw + x]
            dst = canvas[ty * width + tx]
            for i, shift in enumerate((16, 8, 0)):
                dst[i] = (((p >> shift) & 0xFF) * alpha + dst[i] * (255 - alpha)) // 255
    with open(out, "wb") as f:
        f.write(f"P6 {width} {height} 255\n".encode())
        f.write(bytes(v for pixel in canvas for v in pixel))


if __name__ == "__main__":
    main()
