#!/usr/bin/env python3
"""Draws the default character's pixel-art faces.

Each face is drawn on a 32x32 grid and scaled up by a whole factor with
nearest-neighbour, so the pixels stay crisp at the size the cards show them.
Only the standard library is used, so the art can be redrawn anywhere:

    resources/tools/draw_zuv_faces.py resources/DefaultCharacters/Zuv/faces
    resources/tools/draw_zuv_faces.py --sheet /tmp/zuv-faces.png
"""

import argparse
import os
import struct
import zlib

GRID = 32
SCALE = 3

PALETTE = {
    ".": None,
    "O": (0x1B, 0x3A, 0x4B, 255),  # outline
    "B": (0x7F, 0xD6, 0xFF, 255),  # body, the character's accent
    "S": (0x4F, 0xA8, 0xD8, 255),  # shade
    "H": (0xD4, 0xF3, 0xFF, 255),  # highlight
    "E": (0x10, 0x20, 0x2A, 255),  # eyes, brows and mouth
    "W": (0xFF, 0xFF, 0xFF, 255),  # eye glint, teeth
    "C": (0xFF, 0x9E, 0xB5, 255),  # blush
    "T": (0xE0, 0x50, 0x6A, 255),  # inside of the mouth, hearts
    "Y": (0xFF, 0xD1, 0x66, 255),  # antenna bulb
    "R": (0xE5, 0x39, 0x35, 255),  # anger mark
    "D": (0x2F, 0x6F, 0xE0, 255),  # tear
    "G": (0xE8, 0xE8, 0xE8, 255),  # thought bubbles, sleep letters
}

CENTRE_X, CENTRE_Y = 15.5, 18.5
HALF_W, HALF_H = 12.2, 11.2


def inside_head(x, y):
    dx = abs(x + 0.5 - (CENTRE_X + 0.5)) / HALF_W
    dy = abs(y + 0.5 - (CENTRE_Y + 0.5)) / HALF_H
    return dx ** 4 + dy ** 4 <= 1.0


def blank():
    return [["." for _ in range(GRID)] for _ in range(GRID)]


def put(grid, x, y, code):
    if 0 <= x < GRID and 0 <= y < GRID:
        grid[y][x] = code


def stamp(grid, x0, y0, rows):
    """Copies a small picture onto the grid; '.' leaves the pixel as it is."""
    for dy, row in enumerate(rows):
        for dx, code in enumerate(row):
            if code != ".":
                put(grid, x0 + dx, y0 + dy, code)


def draw_head(grid):
    for y in range(GRID):
        for x in range(GRID):
            if not inside_head(x, y):
                continue
            edge = any(not inside_head(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                grid[y][x] = "O"
            elif not inside_head(x + 2, y + 2) or not inside_head(x + 1, y + 3):
                grid[y][x] = "S"
            else:
                grid[y][x] = "B"
    stamp(grid, 7, 9, [".HHH", "H...", "H..."])
    # Antenna: a stalk and a bulb above the head.
    stamp(grid, 14, 1, [".OOO.", "OYYYO", "OYWYO", "OYYYO", ".OOO."])
    stamp(grid, 16, 6, ["O", "O"])


def cheeks(grid):
    stamp(grid, 6, 20, ["CC"])
    stamp(grid, 24, 20, ["CC"])


def open_eyes(grid, look_x=0, look_y=0):
    eye = [".EE.", "EWEE", "EEEE", ".EE."]
    stamp(grid, 8 + look_x, 14 + look_y, eye)
    stamp(grid, 20 + look_x, 14 + look_y, eye)


def neutral():
    g = blank()
    draw_head(g)
    open_eyes(g)
    cheeks(g)
    stamp(g, 14, 22, ["EEEE"])
    return g


def happy():
    g = blank()
    draw_head(g)
    arc = [".EE.", "E..E"]
    stamp(g, 8, 15, arc)
    stamp(g, 20, 15, arc)
    cheeks(g)
    stamp(g, 12, 21, ["EEEEEEEE", ".ETTTTE.", "..EEEE.."])
    return g


def sad():
    g = blank()
    draw_head(g)
    stamp(g, 8, 11, ["...E", "EEE."])
    stamp(g, 20, 11, ["E...", ".EEE"])
    open_eyes(g, look_y=1)
    stamp(g, 9, 19, [".D", "DD", "DD"])
    stamp(g, 13, 23, [".EEEE.", "E....E"])
    return g


def surprised():
    g = blank()
    draw_head(g)
    stamp(g, 8, 10, [".EEE"])
    stamp(g, 20, 10, ["EEE."])
    big_eye = [".EE.", "EWWE", "EWEE", "EEEE", ".EE."]
    stamp(g, 8, 13, big_eye)
    stamp(g, 20, 13, big_eye)
    stamp(g, 14, 21, [".EE.", "ETTE", "ETTE", ".EE."])
    return g


def thinking():
    g = blank()
    draw_head(g)
    stamp(g, 20, 11, [".EEE"])
    stamp(g, 8, 13, ["EEEE"])
    stamp(g, 20, 14, [".EE.", "EEWE", "EEEE", ".EE."])
    stamp(g, 8, 15, [".EE.", "EEWE", ".EE."])
    stamp(g, 15, 22, ["EEE."])
    stamp(g, 18, 21, ["E"])
    # Thought bubbles rising to the upper right.
    stamp(g, 25, 6, ["G"])
    stamp(g, 26, 3, ["GG", "GG"])
    stamp(g, 28, 0, [".GG.", "GGGG", ".GG."])
    return g


def angry():
    g = blank()
    draw_head(g)
    stamp(g, 8, 11, ["EE...", "..EE.", "....E"])
    stamp(g, 19, 11, ["...EE", ".EE..", "E...."])
    stamp(g, 8, 15, ["EEEE", ".EE."])
    stamp(g, 20, 15, ["EEEE", ".EE."])
    stamp(g, 12, 21, [".EEEEEE.", "EWEWEWWE", ".EEEEEE."])
    stamp(g, 22, 6, ["R.R", ".R.", "R.R"])
    return g


def sleepy():
    g = blank()
    draw_head(g)
    stamp(g, 8, 16, ["EEEE"])
    stamp(g, 20, 16, ["EEEE"])
    cheeks(g)
    stamp(g, 15, 22, [".E.", "E.E", ".E."])
    letter_z = ["GGGG", "..G.", ".G..", "GGGG"]
    stamp(g, 22, 4, letter_z)
    stamp(g, 27, 0, letter_z)
    return g


def love():
    g = blank()
    draw_head(g)
    heart = ["TT.TT", "TTTTT", ".TTT.", "..T.."]
    stamp(g, 7, 14, heart)
    stamp(g, 20, 14, heart)
    cheeks(g)
    stamp(g, 13, 21, ["E....E", ".EEEE."])
    return g


FACES = {
    "neutral": neutral,
    "happy": happy,
    "sad": sad,
    "surprised": surprised,
    "thinking": thinking,
    "angry": angry,
    "sleepy": sleepy,
    "love": love,
}


def rgba_rows(grid, scale, background=None):
    rows = []
    for row in grid:
        line = bytearray()
        for code in row:
            colour = PALETTE[code] or background or (0, 0, 0, 0)
            line.extend(bytes(colour) * scale)
        for _ in range(scale):
            rows.append(bytes(line))
    return rows


def write_png(path, rows):
    height = len(rows)
    width = len(rows[0]) // 4

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def write_sheet(path):
    """All faces in a row on the card's black, at the face size and doubled."""
    card = (0, 0, 0, 255)
    gap = 8
    tiles = []
    for scale in (SCALE, SCALE * 2):
        band = [rgba_rows(draw(), scale, card) for draw in FACES.values()]
        tiles.append(band)
    width = max(sum(len(t[0]) // 4 + gap for t in band) + gap for band in tiles)
    rows = []
    pad = bytes(card) * gap
    for band in tiles:
        rows.extend([bytes(card) * width] * gap)
        for y in range(len(band[0])):
            line = pad + b"".join(t[y] + pad for t in band)
            rows.append(line + bytes(card) * (width - len(line) // 4))
    rows.extend([bytes(card) * width] * gap)
    write_png(path, rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("faces_dir", nargs="?", help="folder that receives <mood>.png")
    parser.add_argument("--sheet", help="also write a contact sheet of every face")
    args = parser.parse_args()
    if args.faces_dir:
        os.makedirs(args.faces_dir, exist_ok=True)
        for mood, draw in FACES.items():
            write_png(os.path.join(args.faces_dir, mood + ".png"), rgba_rows(draw(), SCALE))
    if args.sheet:
        write_sheet(args.sheet)


if __name__ == "__main__":
    main()
