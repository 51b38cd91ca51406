#!/usr/bin/env python3
"""Writes COUNT small archives (LZH, ZIP and tar.gz in turn, a few text files
each) into FOLDER. ZIP and tar.gz come from the standard library; LZH is
written here with level-0 headers and the stored method -lh0-."""
import io
import os
import random
import struct
import sys
import tarfile
import time
import zipfile


def crc16(data: bytes) -> int:
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def dos_time(t: float) -> int:
    lt = time.localtime(t)
    return ((lt.tm_year - 1980) << 25 | lt.tm_mon << 21 | lt.tm_mday << 16 |
            lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec // 2)


def lzh(entries) -> bytes:
    out = bytearray()
    for name, data in entries:
        raw = name.encode("ascii")
        body = (b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), dos_time(time.time()), 0x20, 0,
                                       len(raw)) + raw + struct.pack("<H", crc16(data)))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    out.append(0)
    return bytes(out)


def entries_for(i: int, rnd: random.Random):
    words = ["alpha", "beta", "gamma", "delta", "pelimoor", "archive", "sample", "text"]
    files = []
    for k in range(rnd.randint(2, 4)):
        text = " ".join(rnd.choice(words) for _ in range(rnd.randint(20, 200))) + "\n"
        name = f"file{k}.txt" if k else f"docs/readme{i}.txt"
        files.append((name, text.encode()))
    return files


def main() -> None:
    count, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(1234)
    for i in range(count):
        files = entries_for(i, rnd)
        kind = i % 3
        if kind == 0:
            with open(os.path.join(folder, f"a{i:04d}.lzh"), "wb") as f:
                f.write(lzh(files))
        elif kind == 1:
            with zipfile.ZipFile(os.path.join(folder, f"a{i:04d}.zip"), "w", zipfile.ZIP_DEFLATED) as z:
                for name, data in files:
                    z.writestr(name, data)
        else:
            with tarfile.open(os.path.join(folder, f"a{i:04d}.tar.gz"), "w:gz") as t:
                for name, data in files:
                    info = tarfile.TarInfo(name)
                    info.size = len(data)
                    info.mtime = int(time.time())
                    t.addfile(info, io.BytesIO(data))


if __name__ == "__main__":
    main()
