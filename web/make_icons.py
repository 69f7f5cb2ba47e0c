#!/usr/bin/env python3
"""Draws the home-screen icons of the browser build into web/site/icons/.

A sand hexagon on the sea with a red and white life ring on it. Plain Python (zlib + struct), no
image library: every pixel is the average of 4 x 4 samples of the shapes below, so edges are smooth.
The PNGs are committed; run this again only to change the picture:

    python3 web/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "site", "icons")

SEA_TOP = (58, 146, 222)
SEA_BOTTOM = (24, 92, 176)
FOAM = (214, 238, 250)
SAND = (214, 184, 128)
SAND_SIDE = (138, 104, 66)
RING_RED = (222, 48, 44)
RING_WHITE = (248, 248, 246)
SHADOW = (0, 0, 0)


def hexagon_distance(x, y, radius):
    """Signed distance to a pointy-top hexagon of circumradius `radius` at the origin (< 0 inside)."""
    x, y = abs(x), abs(y)
    apothem = radius * math.sqrt(3) / 2
    # Pointy top: the flat sides are left and right.
    d_side = x - apothem
    d_slant = (x * 0.5 + y * math.sqrt(3) / 2) - apothem
    return max(d_side, d_slant)


def sample(u, v, scale):
    """Colour at (u, v) in [-1, 1]^2 (y down); `scale` shrinks the picture for the maskable icon."""
    t = (v + 1) / 2
    u, v = u / scale, v / scale
    col = [SEA_TOP[i] + (SEA_BOTTOM[i] - SEA_TOP[i]) * min(max(t, 0.0), 1.0) for i in range(3)]
    r = 0.62
    # Foam ring round the island, then the island's side (it stands a little out of the water), then the top.
    if hexagon_distance(u, v - 0.07, r + 0.09) < 0:
        col = list(FOAM)
    if hexagon_distance(u, v - 0.07, r) < 0:
        col = list(SAND_SIDE)
    if hexagon_distance(u, v, r) < 0:
        col = list(SAND)
        # A soft shadow under the ring.
        if math.hypot(u - 0.03, v - 0.05) < 0.36:
            col = [c * 0.82 for c in col]
    # The life ring: a torus seen from above, four red and four white segments.
    d = math.hypot(u, v)
    if 0.18 < d < 0.34:
        angle = math.atan2(v, u) + math.pi / 8
        segment = int(math.floor(angle / (math.pi / 4))) % 2
        base = RING_RED if segment == 0 else RING_WHITE
        # Light from the top left: a highlight on the inner half of the tube.
        shade = 1.0 - 0.25 * abs((d - 0.26) / 0.08)
        lit = 0.08 * (-u - v) / max(d, 1e-6)
        col = [min(255.0, c * (shade + lit)) for c in base]
    return col


def draw(size, scale):
    n = 4
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type 0
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    u = ((px + (sx + 0.5) / n) / size) * 2 - 1
                    v = ((py + (sy + 0.5) / n) / size) * 2 - 1
                    c = sample(u, v, scale)
                    for i in range(3):
                        acc[i] += c[i]
            row.extend(int(round(a / (n * n))) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    # name, size, scale: a maskable icon keeps its picture inside the central 80% circle.
    for name, size, scale in [
        ("icon-192.png", 192, 1.0),
        ("icon-512.png", 512, 1.0),
        ("icon-maskable-512.png", 512, 0.78),
        ("apple-touch-icon.png", 180, 1.0),
        ("favicon-32.png", 32, 1.0),
    ]:
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(size, draw(size, scale)))
        print("wrote", os.path.join(OUT, name))


if __name__ == "__main__":
    main()
