#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Packs the program's icon, as the Linux build draws it (build/icons/SIZE/kestrova.png, from
# tools/make_icons.cpp), into the Windows .ico the executable carries: one PNG-compressed image
# per size, which every Windows since Vista reads.
#   packaging/windows/make_ico.py BUILD/icons packaging/windows/kestrova.ico
import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)


def main(icons, output):
    images = [open(f"{icons}/{size}/kestrova.png", "rb").read() for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, png in zip(SIZES, images):
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(output, "wb") as out:
        out.write(header + directory + b"".join(images))


if __name__ == "__main__":
    main(*sys.argv[1:3])
