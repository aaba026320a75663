#!/usr/bin/env python3
"""Writes Nomvane's icon, res/nomvane.ico: a document page with a red
arrow across it, for renaming.

The file holds one image, 32 x 32 pixels in 16 colours (4 bits per pixel)
with an AND mask; the resource script builds icon 4 from it. The output is
the same on every run, so the committed file can be checked against a fresh
one. Usage: make-icon.py [OUTPUT], OUTPUT defaulting to res/nomvane.ico.
"""

import pathlib
import struct
import sys

SIZE = 32
BITS_PER_PIXEL = 4

# The system's 16 standard colours, in palette order, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# Letters of the drawing and their palette entries; "." is transparent.
INK = {"k": 0, "m": 1, "n": 4, "s": 7, "r": 9, "w": 15}

# Top row first, as the icon is seen.
DRAWING = [
    "................................",
    "...kkkkkkkkkkkkk................",
    "...kwwwwwwwwwwwkk...............",
    "...kwwwwwwwwwwwksk..............",
    "...kwwwwwwwwwwwkssk.............",
    "...kwwwwwwwwwwwksssk............",
    "...kwwnnnnnnnnnkssssk...........",
    "...kwwwwwwwwwwwksssssk..........",
    "...kwwwwwwwwwwwkkkkkkkk.........",
    "...kwwnnnnnnnnnnnnnnwwk.........",
    "...kwwwwwwwwwwwwwwwwwwk.........",
    "...kwwwwwwwwwwwwwwwwwwk.........",
    "...kwwnnnnnnnnnnnnwwwwk.........",
    "...kwwwwwwwwwwwwwwwwwwk.........",
    "...kwwwwwwwwwwwwwwwwwwk.........",
    "...kwwnnnnnnnnnnnnnnwwk.........",
    "...kwwwwwwwwwwwwwwwwwwmmm.......",
    "...kwwwwwwwwwwwwwwwwwmrrrm......",
    "...kwwwwwwwwwwwwwwwwwmrrrrm.....",
    "...kwwwwwwwwwwwwwwwwwmrrrrrm....",
    "...kwwwwwwwmmmmmmmmmmmrrrrrrm...",
    "...kwwwwwwmrrrrrrrrrrrrrrrrrrm..",
    "...kwwwwwwmrrrrrrrrrrrrrrrrrrrm.",
    "...kwwwwwwmrrrrrrrrrrrrrrrrrrrrm",
    "...kwwwwwwmrrrrrrrrrrrrrrrrrrrm.",
    "...kwwwwwwmrrrrrrrrrrrrrrrrrrm..",
    "...kwwwwwwwmmmmmmmmmmmrrrrrrm...",
    "...kwwwwwwwwwwwwwwwwwmrrrrrm....",
    "...kwwwwwwwwwwwwwwwwwmrrrrm.....",
    "...kwwwwwwwwwwwwwwwwwmrrrm......",
    "...kkkkkkkkkkkkkkkkkkkmmm.......",
    "................................",
]


def colour_rows():
    """The XOR image: one byte per two pixels, high nibble first. Transparent
    pixels are black so that the mask alone decides what shows through."""
    for line in DRAWING:
        indices = [INK.get(c, 0) for c in line]
        yield bytes((indices[i] << 4) | indices[i + 1] for i in range(0, SIZE, 2))


def mask_rows():
    """The AND mask: one bit per pixel, set where the screen shows through."""
    for line in DRAWING:
        bits = 0
        for c in line:
            bits = (bits << 1) | (c == ".")
        yield bits.to_bytes(SIZE // 8, "big")


def icon_file():
    if len(DRAWING) != SIZE or any(len(line) != SIZE for line in DRAWING):
        raise SystemExit("the drawing must be 32 x 32")
    unknown = set("".join(DRAWING)) - set(INK) - {"."}
    if unknown:
        raise SystemExit(f"letters without a colour: {''.join(sorted(unknown))}")

    # Bitmap rows run bottom-up. Both row lengths (16 and 4 bytes) are
    # already whole DWORDs, so no padding is needed.
    xor = b"".join(reversed(list(colour_rows())))
    mask = b"".join(reversed(list(mask_rows())))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    # The header's height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, BITS_PER_PIXEL, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + palette + xor + mask

    directory = struct.pack("<HHH", 0, 1, 1)
    entry_size = 16
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, len(PALETTE), 0, 1, BITS_PER_PIXEL,
                        len(image), len(directory) + entry_size)
    return directory + entry + image


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "res" / "nomvane.ico"
    out.write_bytes(icon_file())


if __name__ == "__main__":
    main()
