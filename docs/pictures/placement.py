#!/usr/bin/env python3
"""Draws docs/pictures/placement.png: where the common placement and stick
rules put a character. Run from the repository root:
    python3 docs/pictures/placement.py
Positions follow the rules of docs/placement.md with parameters 0; random
rules are drawn at one possible place, with their range as a dashed line."""
import os
import struct
import zlib

W, H = 480, 300          # the picture: a screen
TASKBAR = 24             # the work area ends above it
CW, CH = 34, 26          # the character's window
BG, BAR, WIN, TITLE = (236, 240, 244), (70, 80, 96), (255, 255, 255), (92, 124, 180)
CHAR, STICK, TEXT, DASH = (58, 160, 106), (214, 120, 40), (20, 20, 20), (150, 150, 150)

FONT = {  # 3x5 digits
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001001001001", "8": "111101111101111",
    "9": "111101111001111",
}

pixels = [[BG] * W for _ in range(H)]


def rect(x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            pixels[y][x] = colour


def frame(x0, y0, x1, y1, colour):
    rect(x0, y0, x1, y0 + 1, colour), rect(x0, y1 - 1, x1, y1, colour)
    rect(x0, y0, x0 + 1, y1, colour), rect(x1 - 1, y0, x1, y1, colour)


def dashes(x0, y0, x1, y1):
    for x in range(x0, x1, 6):
        rect(x, y0, min(x + 3, x1), y0 + 1, DASH)
    for y in range(y0, y1, 6):
        rect(x0, y, x0 + 1, min(y + 3, y1), DASH)


def text(x, y, s, colour=TEXT, scale=2):
    for ch in s:
        bits = FONT[ch]
        for i, b in enumerate(bits):
            if b == "1":
                rect(x + (i % 3) * scale, y + (i // 3) * scale,
                     x + (i % 3 + 1) * scale, y + (i // 3 + 1) * scale, colour)
        x += 4 * scale


def character(x, y, rule, colour=CHAR):
    rect(x, y, x + CW, y + CH, colour)
    text(x + 4, y + 8, str(rule), (255, 255, 255))


wa = H - TASKBAR
rect(0, wa, W, H, BAR)
# the active window of the stick rules
L, T, R, B = 270, 40, 420, 130
rect(L, T, R, B, WIN), rect(L, T, R, T + 12, TITLE), frame(L, T, R, B, TITLE)

character(0, 0, 2)                       # top left
character(W - CW, 0, 3)                  # top right
character((W - CW) // 2, (H - CH) // 2, 1)   # centre
character(0, wa - CH, 5)                 # work area bottom left
character(W - CW, wa - CH, 6)            # work area bottom right
dashes(60, wa - CH - 4, W - CW - 60, wa - CH - 3)
character(110, wa - CH, 4)               # random on the work area's bottom
character(0, 120, 15)                    # random on the left edge
character(W - CW, 120, 16)               # random on the right edge
character(L + 10, T - CH, 13, STICK)     # on top of the active window
character(L - CW, T + 30, 22, STICK)     # left of it
character(R, T + 30, 24, STICK)          # right of it
character(L + 60, B, 26, STICK)          # under it

os.makedirs(os.path.dirname(os.path.abspath(__file__)), exist_ok=True)
raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "placement.png")
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
