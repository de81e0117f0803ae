#!/usr/bin/env python3
"""Draws the UI sprites of assets/sprites as white shapes on transparent pixels.

Run from anywhere: python3 tools/make_sprites.py. Only the standard library is used, so the
pictures can be remade on any machine; the PNGs are committed next to this script's output.
Shapes are signed distance fields sampled 4 x 4 times per pixel for smooth edges. The UI tints
them with the image colour, so they are white; the hand has a grey outline so that it reads on
light and dark backgrounds alike.
"""

import math
import os
import struct
import zlib

SAMPLES = 4
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")


def write_png(path, width, height, pixels):
    """pixels: rows from the top, each a list of (r, g, b, a) bytes."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_box(cx, cy, hx, hy, r):
    def d(x, y):
        qx = abs(x - cx) - hx + r
        qy = abs(y - cy) - hy + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py = x - ax, y - ay
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    """A closed polygon given by its corners in order."""
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(x - ax - vx * t, y - ay - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def arc(cx, cy, r, width, start_deg, end_deg):
    """A band of the given width along a circle, from start to end angle (degrees,
    counter-clockwise from +x, y up on the picture)."""
    def d(x, y):
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = start_deg % 360, end_deg % 360
        within = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        if within:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = []
        for deg in (start_deg, end_deg):
            ex = cx + r * math.cos(math.radians(deg))
            ey = cy - r * math.sin(math.radians(deg))
            ends.append(math.hypot(x - ex, y - ey) - width / 2)
        return min(ends)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def render(size, shape, outline=0.0, outline_rgb=(64, 64, 64)):
    """White inside, outline_rgb within `outline` pixels of the edge, transparent outside.
    Transparent pixels keep the nearest visible colour so filtering shows no dark fringe."""
    rows = []
    step = 1.0 / SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            cover = 0
            fill = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    d = shape(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    if d <= 0:
                        cover += 1
                        if d <= -outline:
                            fill += 1
            n = SAMPLES * SAMPLES
            alpha = round(255 * cover / n)
            if outline > 0:
                t = fill / cover if cover else 0.0
                rgb = tuple(round(o + (255 - o) * t) for o in outline_rgb)
            else:
                rgb = (255, 255, 255)
            row.append((*rgb, alpha))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    sprites = {
        # Discs and stage dots.
        "circle.png": (128, render(128, circle(64, 64, 62))),
        # The countdown ring, drawn with a radial fill.
        "ring.png": (128, render(128, subtract(circle(64, 64, 62), circle(64, 64, 50)))),
        # Buttons: drawn sliced with a border of 52 pixels, so corners keep their shape.
        "rounded_rect.png": (128, render(128, rounded_box(64, 64, 62, 62, 48))),
        # The drag hint: a hand pointing up; the fingertip is at (58, 9) from the top-left.
        "hand.png": (128, render(128, union(
            capsule(58, 22, 58, 80, 13),           # index finger
            rounded_box(74, 96, 30, 26, 16),       # palm and folded fingers
            circle(80, 72, 11),                    # knuckles of the folded fingers
            circle(94, 75, 10),
            capsule(46, 100, 28, 80, 10),          # thumb
        ), outline=4.0)),
        # The vibration switch: a phone with its buzz, and the same phone struck through.
        "vibro_on.png": (128, render(128, union(
            subtract(rounded_box(64, 64, 24, 40, 8), rounded_box(64, 62, 16, 30, 3)),
            circle(64, 98, 3.5),
            capsule(22, 44, 22, 84, 4.5), capsule(106, 44, 106, 84, 4.5),
            capsule(10, 54, 10, 74, 4.5), capsule(118, 54, 118, 74, 4.5),
        ))),
        "vibro_off.png": (128, render(128, union(
            subtract(subtract(rounded_box(64, 64, 24, 40, 8), rounded_box(64, 62, 16, 30, 3)),
                     capsule(20, 20, 108, 108, 11)),
            subtract(circle(64, 98, 3.5), capsule(20, 20, 108, 108, 11)),
            capsule(24, 24, 104, 104, 5),
        ))),
        # The sound switch: a speaker with its waves, and the same speaker silenced.
        "sound_on.png": (128, render(128, union(
            rounded_box(28, 64, 12, 16, 3), polygon([(36, 48), (64, 24), (64, 104), (36, 80)]),
            arc(66, 64, 22, 8, -50, 50), arc(66, 64, 40, 8, -50, 50),
        ))),
        "sound_off.png": (128, render(128, union(
            rounded_box(28, 64, 12, 16, 3), polygon([(36, 48), (64, 24), (64, 104), (36, 80)]),
            capsule(80, 46, 114, 82, 5), capsule(80, 82, 114, 46, 5),
        ))),
        # The shop: a bag with its handle.
        "shop.png": (128, render(128, union(
            rounded_box(64, 78, 38, 34, 8),
            subtract(arc(64, 46, 18, 8, 0, 180), rounded_box(64, 78, 38, 34, 8)),
        ))),
        # No ads: a prohibition ring; the button's text sits inside it.
        "no_ads.png": (128, render(128, union(
            subtract(circle(64, 64, 60), circle(64, 64, 48)),
            capsule(28, 100, 100, 28, 6),
        ))),
        # The skip button: fast forward to the end.
        "skip.png": (128, render(128, union(
            polygon([(14, 28), (58, 64), (14, 100)]),
            polygon([(56, 28), (100, 64), (56, 100)]),
            rounded_box(108, 64, 6, 36, 3),
        ))),
        # Next level.
        "play.png": (128, render(128, polygon([(34, 20), (108, 64), (34, 108)]))),
        # Restart: an arrow going round.
        "restart.png": (128, render(128, union(
            arc(64, 66, 38, 14, 120, 420 - 40),
            polygon([(64 + 38 * math.cos(math.radians(95)) - 4, 66 - 38 * math.sin(math.radians(95)) - 22),
                     (64 + 38 * math.cos(math.radians(95)) + 22, 66 - 38 * math.sin(math.radians(95))),
                     (64 + 38 * math.cos(math.radians(95)) - 4, 66 - 38 * math.sin(math.radians(95)) + 22)]),
        ))),
        # Rewarded video: a film camera, on the buttons that play one.
        "video.png": (128, render(128, union(
            rounded_box(52, 64, 40, 30, 10),
            polygon([(90, 64), (120, 40), (120, 88)]),
        ))),
    }
    for name, (size, pixels) in sprites.items():
        write_png(os.path.join(OUT, name), size, size, pixels)
        print("wrote", os.path.normpath(os.path.join(OUT, name)))


if __name__ == "__main__":
    main()
