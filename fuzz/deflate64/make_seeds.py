#!/usr/bin/env python3
"""Writes the Deflate64 streams of the method-9 fixtures of tests/data/zip as seeds for deflate64_fuzz, each
twice: fed whole and fed in pieces of 16 bytes (the first byte of an input picks the piece size).
Usage: make_seeds.py OUT_FOLDER"""
import glob, os, struct, sys, zipfile

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sorted(glob.glob(os.path.join(here, "..", "..", "tests", "data", "zip", "deflate64*.zip"))):
    try:
        infos = zipfile.ZipFile(path).infolist()
    except zipfile.BadZipFile:
        continue
    with open(path, "rb") as f:
        for i, info in enumerate(infos):
            if info.compress_type != 9:
                continue
            f.seek(info.header_offset)
            n, m = struct.unpack("<HH", f.read(30)[26:30])
            f.seek(info.header_offset + 30 + n + m)
            data = f.read(info.compress_size)
            for selector in (0, 4):
                name = f"{os.path.basename(path)}-{i}-{selector}"
                with open(os.path.join(out, name), "wb") as seed:
                    seed.write(bytes([selector]) + data)
