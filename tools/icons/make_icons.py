#!/usr/bin/env python3
"""Draw the project's icons and write them as .ico files.

Each .ico holds two images, 32x32 and 16x16, at 4 bits per pixel with the
16-colour VGA palette, stored as BITMAPINFOHEADER + XOR bitmap + 1-bpp AND
mask (transparent background).  Shapes are described on a 16-unit grid and
sampled at pixel centres, so both sizes come from one description; outlines
are one pixel wide at either size.

Usage: make_icons.py [--root DIR] [--preview PNG]
  --root     project root (default: two folders above this script)
  --preview  also write a PNG sheet of every icon, enlarged and at real size
After writing, the script reads every file back and checks its structure and
pixels; it exits non-zero if anything differs.
"""
import argparse
import math
import os
import struct
import sys
import zlib

# The 16-colour VGA palette in its usual Windows order, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

SIZES = (32, 16)


# ---------------------------------------------------------------- drawing

class Canvas:
    """A square of palette indices; None is transparent."""

    def __init__(self, size):
        self.size = size
        self.scale = size / 16.0
        self.px = [[None] * size for _ in range(size)]

    def mask(self, inside):
        """Pixels whose centre, in 16-unit coordinates, satisfies inside(u, v)."""
        s = self.scale
        return {(x, y) for y in range(self.size) for x in range(self.size)
                if inside((x + 0.5) / s, (y + 0.5) / s)}

    def fill(self, m, colour, outline=None):
        """Paint mask m; with outline, its edge pixels get that colour."""
        for (x, y) in m:
            edge = any((x + dx, y + dy) not in m
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            self.px[y][x] = outline if (outline is not None and edge) else colour

    def pixel(self, x, y, colour):
        """Set one pixel given on the 16-unit grid (scaled to a block)."""
        s = int(self.scale)
        for yy in range(int(y * s), int(y * s) + s):
            for xx in range(int(x * s), int(x * s) + s):
                self.px[yy][xx] = colour


def rect(l, t, r, b):
    return lambda u, v: l <= u < r and t <= v < b


def disc(cx, cy, rad):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= rad * rad


def polygon(points):
    """Even-odd point-in-polygon test."""
    def inside(u, v):
        hit = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > v) != (y1 > v):
                if u < x0 + (v - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
        return hit
    return inside


def stroke(points, width):
    """A polyline of the given width (round joins)."""
    half = width / 2.0

    def seg_dist(u, v, a, b):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - ax - t * dx, v - ay - t * dy)

    return lambda u, v: any(seg_dist(u, v, points[i], points[i + 1]) <= half
                            for i in range(len(points) - 1))


def union(*fs):
    return lambda u, v: any(f(u, v) for f in fs)


def minus(f, g):
    return lambda u, v: f(u, v) and not g(u, v)


# ---------------------------------------------------------------- designs

def draw_korvo(c):
    """Task manager: a small window whose body shows a pulse trace."""
    c.fill(c.mask(rect(0, 1, 16, 15)), SILVER, outline=BLACK)   # window frame
    c.fill(c.mask(rect(0, 1, 16, 5)), NAVY, outline=BLACK)      # title bar
    c.fill(c.mask(rect(1.5, 5.5, 14.5, 13.5)), BLACK)           # display area
    # The trace: lime on black reads at 16x16 even on a grey taskbar.
    trace = [(1.6, 10.0), (4.5, 10.0), (6.0, 6.6), (8.2, 12.6), (9.8, 8.4), (10.9, 10.0), (14.4, 10.0)]
    c.fill(c.mask(stroke(trace, 1.15 if c.size == 16 else 1.4)), LIME)
    # A white "button" at the right end of the title bar.
    c.fill(c.mask(rect(11.5, 2.2, 14.5, 3.9)), WHITE)


def draw_bell(c):
    """Quillet 106: a bell."""
    body = union(disc(8, 6.2, 4.2),
                 polygon([(3.8, 6.2), (12.2, 6.2), (13.2, 11.0), (15.0, 12.6), (1.0, 12.6), (2.8, 11.0)]))
    c.fill(c.mask(disc(8, 13.2, 1.9)), OLIVE, outline=BLACK)     # clapper
    c.fill(c.mask(body), YELLOW, outline=BLACK)
    c.fill(c.mask(disc(8, 1.6, 1.2)), YELLOW, outline=BLACK)     # hanger
    c.fill(c.mask(stroke([(5.6, 5.2), (5.1, 9.6)], 1.0)), WHITE)  # shine


def draw_quill(c):
    """Quillet 107 (the default notification icon): a quill pen."""
    # A leaf-shaped vane along the diagonal from the nib end to the tip.
    ax, ay, bx, by = 4.2, 11.8, 15.3, 0.7
    length = math.hypot(bx - ax, by - ay)
    dx, dy = (bx - ax) / length, (by - ay) / length
    nx, ny = -dy, dx                                    # points up-left
    pts_left, pts_right = [], []
    for i in range(25):
        t = i / 24.0
        w = 4.4 * math.sin(math.pi * t) ** 0.75
        px, py = ax + dx * length * t, ay + dy * length * t
        pts_left.append((px + nx * w * 1.0, py + ny * w * 1.0))
        pts_right.append((px - nx * w * 0.55, py - ny * w * 0.55))
    vane = polygon(pts_left + pts_right[::-1])
    c.fill(c.mask(vane), WHITE, outline=BLACK)
    # Barbs: slits running from the shaft out towards the tip.
    for t in (0.38, 0.62):
        px, py = ax + dx * length * t, ay + dy * length * t
        qx, qy = px + dx * length * 0.13, py + dy * length * 0.13
        c.fill(c.mask(stroke([(px + nx * 0.8, py + ny * 0.8), (qx + nx * 3.2, qy + ny * 3.2)], 0.7)), GRAY)
    # Shaft, then the dark nib, then an ink drop below it.
    c.fill(c.mask(stroke([(ax, ay), (ax + dx * length * 0.9, ay + dy * length * 0.9)], 0.9)), GRAY)
    c.fill(c.mask(stroke([(0.9, 15.1), (ax + 0.4, ay - 0.4)], 1.5)), NAVY, outline=BLACK)
    c.fill(c.mask(disc(4.2, 14.6, 1.05)), BLUE)


def draw_envelope(c):
    """Quillet 108: a closed envelope with a red seal."""
    c.fill(c.mask(rect(0, 3, 16, 14)), WHITE, outline=BLACK)
    c.fill(c.mask(stroke([(0.5, 3.5), (8, 9.2), (15.5, 3.5)], 1.0)), BLACK)
    c.fill(c.mask(stroke([(0.5, 13.5), (5.6, 8.6)], 0.8)), GRAY)
    c.fill(c.mask(stroke([(15.5, 13.5), (10.4, 8.6)], 0.8)), GRAY)
    c.fill(c.mask(disc(8, 9.3, 1.9)), RED, outline=MAROON)


def draw_check(c):
    """Quillet 109: a green disc with a white tick."""
    c.fill(c.mask(disc(8, 8, 7.6)), GREEN, outline=BLACK)
    c.fill(c.mask(stroke([(4.2, 8.2), (7.0, 11.0), (12.0, 5.0)], 2.0)), WHITE)


def draw_folder(c):
    """The picker sample: a closed yellow folder with a tab."""
    c.fill(c.mask(rect(0.5, 2.5, 7.0, 5.0)), OLIVE, outline=BLACK)     # tab
    c.fill(c.mask(rect(0.5, 4.0, 15.5, 14.0)), YELLOW, outline=BLACK)  # body
    c.fill(c.mask(rect(1.5, 5.5, 14.5, 6.6)), WHITE)                   # paper edge


def draw_folder_open(c):
    """The picker sample's second picture: the folder open, a page showing."""
    c.fill(c.mask(rect(0.5, 2.5, 7.0, 5.0)), OLIVE, outline=BLACK)
    c.fill(c.mask(rect(0.5, 4.0, 14.0, 14.0)), OLIVE, outline=BLACK)   # back
    c.fill(c.mask(rect(3.0, 1.5, 12.5, 10.0)), WHITE, outline=BLACK)   # page
    c.fill(c.mask(polygon([(2.5, 7.0), (15.8, 7.0), (13.8, 14.0), (0.5, 14.0)])), YELLOW, outline=BLACK)


ICONS = [
    ("app/res/korvo.ico", draw_korvo),
    ("lib/res/quillet106.ico", draw_bell),
    ("lib/res/quillet107.ico", draw_quill),
    ("lib/res/quillet108.ico", draw_envelope),
    ("lib/res/quillet109.ico", draw_check),
    ("samples/picker/res/picker.ico", draw_folder),
    ("samples/picker/res/picker_open.ico", draw_folder_open),
]


# ---------------------------------------------------------------- .ico I/O

def row_bytes(width, bpp):
    return ((width * bpp + 31) // 32) * 4


def encode_image(c):
    """BITMAPINFOHEADER + palette + XOR (4 bpp) + AND (1 bpp), rows bottom-up."""
    n = c.size
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0,
                         (row_bytes(n, 4) + row_bytes(n, 1)) * n, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor = bytearray()
    andm = bytearray()
    for y in reversed(range(n)):
        row = c.px[y]
        line = bytearray(row_bytes(n, 4))
        mline = bytearray(row_bytes(n, 1))
        for x, v in enumerate(row):
            idx = 0 if v is None else v
            line[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            if v is None:
                mline[x // 8] |= 0x80 >> (x % 8)
        xor += line
        andm += mline
    return header + palette + bytes(xor) + bytes(andm)


def encode_ico(canvases):
    images = [encode_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.size % 256, c.size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def decode_ico(data):
    """Parse an .ico written by encode_ico; returns [(size, rows)] where rows
    hold palette indices or None.  Raises ValueError on any inconsistency."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind) != (0, 1) or count < 1:
        raise ValueError("not an icon directory")
    result = []
    for i in range(count):
        w, h, colours, res, planes, bpp, nbytes, off = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        if (colours, res, planes, bpp) != (16, 0, 1, 4):
            raise ValueError(f"entry {i}: unexpected colour format")
        if off + nbytes > len(data):
            raise ValueError(f"entry {i}: data past end of file")
        (bsize, bw, bh, bplanes, bbpp, comp, simage, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", data, off)
        if (bsize, bw, bh, bplanes, bbpp, comp) != (40, w, 2 * h, 1, 4, 0):
            raise ValueError(f"entry {i}: bad BITMAPINFOHEADER")
        xr, ar = row_bytes(w, 4), row_bytes(w, 1)
        if nbytes != 40 + 64 + (xr + ar) * h or simage != (xr + ar) * h:
            raise ValueError(f"entry {i}: size fields disagree")
        pal = [tuple(data[off + 40 + 4 * k + j] for j in (2, 1, 0)) for k in range(16)]
        if pal != PALETTE:
            raise ValueError(f"entry {i}: palette is not the standard one")
        xor_at = off + 40 + 64
        and_at = xor_at + xr * h
        rows = []
        for y in range(h):
            src = h - 1 - y
            row = []
            for x in range(w):
                byte = data[xor_at + src * xr + x // 2]
                idx = (byte >> 4) if x % 2 == 0 else (byte & 15)
                transparent = data[and_at + src * ar + x // 8] & (0x80 >> (x % 8))
                if transparent and idx != 0:
                    raise ValueError(f"entry {i}: transparent pixel with non-black colour")
                row.append(None if transparent else idx)
            rows.append(row)
        result.append((w, rows))
    return result


# ---------------------------------------------------------------- preview

def write_png(path, width, height, rgb_rows):
    def chunk(tag, payload):
        return struct.pack(">I", len(payload)) + tag + payload + struct.pack(">I", zlib.crc32(tag + payload) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rgb_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def preview(path, decoded):
    """One row per icon: 32x32 and 16x16 enlarged 4x on a checkerboard, then
    both at real size on the taskbar grey and on white."""
    cell = 32 * 4 + 8
    width = 8 + cell * 2 + 2 * (32 + 16 + 16)
    height = 8 + len(decoded) * cell
    img = [[(0x60, 0x60, 0x60)] * width for _ in range(height)]

    def blit(x0, y0, rows, scale, bg):
        for y, row in enumerate(rows):
            for x, v in enumerate(row):
                for yy in range(scale):
                    for xx in range(scale):
                        X, Y = x0 + x * scale + xx, y0 + y * scale + yy
                        if v is not None:
                            img[Y][X] = PALETTE[v]
                        elif bg is None:
                            img[Y][X] = (0xFF, 0xFF, 0xFF) if ((X // 4 + Y // 4) % 2) else (0xD8, 0xD8, 0xD8)
                        else:
                            img[Y][X] = bg

    for i, images in enumerate(decoded):
        y0 = 8 + i * cell
        x = 8
        for size, rows in images:
            blit(x, y0, rows, 4, None)
            x += cell
        for bg in ((0xC0, 0xC0, 0xC0), (0xFF, 0xFF, 0xFF)):
            for size, rows in images:
                for yy in range(size):
                    for xx in range(size):
                        img[y0 + yy][x + xx] = bg
                blit(x, y0, rows, 1, bg)
                x += size + 8
    write_png(path, width, height, img)


# ---------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(here)))
    ap.add_argument("--preview")
    args = ap.parse_args()

    decoded_all = []
    failures = 0
    for rel, draw in ICONS:
        canvases = []
        for size in SIZES:
            c = Canvas(size)
            draw(c)
            canvases.append(c)
        path = os.path.join(args.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(encode_ico(canvases))
        # Self-check: read the file back and compare every pixel.
        with open(path, "rb") as f:
            data = f.read()
        try:
            decoded = decode_ico(data)
            if [s for s, _ in decoded] != list(SIZES):
                raise ValueError(f"sizes {[s for s, _ in decoded]} != {list(SIZES)}")
            for (size, rows), c in zip(decoded, canvases):
                if rows != c.px:
                    raise ValueError(f"{size}x{size} pixels differ after reading back")
                if all(v is None for row in rows for v in row):
                    raise ValueError(f"{size}x{size} image is empty")
            decoded_all.append(decoded)
            print(f"{rel}: {len(data)} bytes, sizes {', '.join(f'{s}x{s}' for s in SIZES)}, ok")
        except ValueError as e:
            print(f"{rel}: FAILED: {e}", file=sys.stderr)
            failures += 1
    if args.preview and not failures:
        preview(args.preview, decoded_all)
        print(f"preview: {args.preview}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
