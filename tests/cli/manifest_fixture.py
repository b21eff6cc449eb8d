"""Writes the files the complete example of docs/manifest.md names (small PNG
pictures and a WAVE sound) into the current folder, and the example itself as
example.json. Used by the zpf build checks."""
import os
import re
import struct
import sys
import zlib


def png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def disc(cx, colour):
    return lambda x, y: colour if (x - cx) ** 2 + (y - 8) ** 2 < 36 else (0, 0, 0, 0)


def main(doc_path):
    green, pink = (40, 160, 120, 255), (250, 120, 160, 255)
    for i, name in enumerate(["hello_00", "hello_01", "idle_00", "idle_01", "walk_00", "bye_00"]):
        png(f"frames/{name}.png", 16, 16, disc(6 + i, green if i % 2 else pink))
    png("big.png", 40, 16, disc(8, green))
    os.makedirs("sounds", exist_ok=True)
    pcm = bytes(range(200))
    with open("sounds/boop.wav", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt "
                + struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16)
                + b"data" + struct.pack("<I", len(pcm)) + pcm)
    with open("notawave.wav", "wb") as f:
        f.write(b"this is not a wave file")
    doc = open(doc_path, encoding="utf-8").read()
    example = re.search(r"## A complete example.*?```json\n(.*?)```", doc, re.S).group(1)
    with open("example.json", "w", encoding="utf-8") as f:
        f.write(example)


if __name__ == "__main__":
    main(sys.argv[1])
