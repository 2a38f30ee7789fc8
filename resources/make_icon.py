#!/usr/bin/env python3
"""Draws the program icon (32 x 32, 16 colours) and writes installer.ico.

The picture: a dark blue box with a yellow arrow pointing down into it,
the installer's job at a glance. Run it again only to change the picture.
"""
import struct
import sys

# The standard 16-colour palette as (red, green, blue), in palette order.
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 dark red
    (0, 128, 0),      # 2 dark green
    (128, 128, 0),    # 3 dark yellow
    (0, 0, 128),      # 4 dark blue
    (128, 0, 128),    # 5 dark magenta
    (0, 128, 128),    # 6 dark cyan
    (128, 128, 128),  # 7 grey
    (192, 192, 192),  # 8 light grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 green
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]
BLACK, DARK_BLUE, YELLOW = 0, 4, 11


def picture():
    """Rows top first; None is transparent."""
    rows = [[None] * 32 for _ in range(32)]
    for y in range(16, 30):  # the box
        for x in range(4, 28):
            edge = y in (16, 29) or x in (4, 27)
            rows[y][x] = BLACK if edge else DARK_BLUE
    for y in range(2, 14):  # the arrow's shaft
        for x in range(13, 19):
            rows[y][x] = YELLOW
    for i, y in enumerate(range(14, 24)):  # the arrow's head
        for x in range(6 + i, 26 - i):
            rows[y][x] = YELLOW
    return rows


def icon_image(rows):
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, 0, 0, 0, 0, 0)
    # A DIB's colour table holds blue, green, red and a zero byte.
    colours = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    xor = b''
    mask = b''
    for row in reversed(rows):  # bottom row first
        nibbles = [0 if c is None else c for c in row]
        xor += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 32, 2))
        bits = 0
        for x, c in enumerate(row):
            if c is None:
                bits |= 1 << (31 - x)
        mask += struct.pack('>I', bits)
    image = header + colours + xor + mask
    assert len(image) == 744, len(image)
    return image


def main(path):
    image = icon_image(picture())
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(directory + entry + image)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'installer.ico')
