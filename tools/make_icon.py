#!/usr/bin/env python3
"""Draws the desktop icon, packaging/rolvane.png: a corner of the table seen from above, a
coral cushion round teal felt, a pocket, the white ball and the tip of the cue.

Run from anywhere: python3 tools/make_icon.py. Only the standard library is used; the PNG is
committed beside the desktop entry. Colours are the first palette of the table.
"""

import os

from make_sprites import SAMPLES, capsule, circle, rounded_box, write_png

SIZE = 256
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "rolvane.png")


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


# Back to front: each shape painted over the ones before it.
LAYERS = [
    (rounded_box(128, 128, 124, 124, 52), rgb("#FF6F61")),    # cushion
    (rounded_box(128, 128, 100, 100, 34), rgb("#1FB5A8")),    # felt
    (circle(80, 80, 30), rgb("#0E1A2B")),                      # pocket
    (capsule(236, 236, 178, 178, 11), rgb("#E8C89A")),         # cue, light wood
    (capsule(178, 178, 168, 168, 11), rgb("#2E2A3B")),         # its dark tip
    (circle(138, 138, 30), rgb("#FFFFFF")),                    # ball
    (circle(128, 127, 9), rgb("#FFFFFF")),                     # highlight, drawn below
]


def main():
    step = 1.0 / SAMPLES
    n = SAMPLES * SAMPLES
    ball, highlight = LAYERS[-2][0], LAYERS[-1][0]
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) * step, py + (sy + 0.5) * step
                    colour = None
                    for shape, c in LAYERS[:-1]:
                        if shape(x, y) <= 0:
                            colour = c
                    if colour is None:
                        continue
                    if colour == (255, 255, 255) and highlight(x, y) > 0 and ball(x, y) <= 0:
                        # The ball's shaded side: a soft grey away from the light.
                        shade = min(1.0, max(0.0, (ball(x, y) + 30) / 30))
                        colour = tuple(round(255 - 40 * (1 - shade)) for _ in range(3))
                    for i in range(3):
                        acc[i] += colour[i]
                    acc[3] += 1
            cover = acc[3]
            if cover:
                row.append((round(acc[0] / cover), round(acc[1] / cover), round(acc[2] / cover),
                            round(255 * cover / n)))
            else:
                row.append((255, 111, 97, 0))
        rows.append(row)
    write_png(OUT, SIZE, SIZE, rows)
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
