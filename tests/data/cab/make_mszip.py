#!/usr/bin/env python3
"""Writes MSZIP cabinets whose blocks refer back into the previous block's
output, as Microsoft's makecab does (gcab starts every block afresh):
history_mszip.cab, one folder of three blocks: a.txt (32768 bytes, block 0
exactly), b.txt (40000, blocks 1 and 2) and sub\\c.txt (3000, in block 2); and
two_folders_mszip.cab: a.txt alone in folder 0, b.txt and sub\\c.txt in folder 1.
Usage: make_mszip.py OUTPUT_FOLDER"""
import random
import struct
import sys
import zlib
from pathlib import Path

WORDS = "cabinet folder block history window deflate inflate archive header record checksum".split()
DOS_DATE = ((2003 - 1980) << 9) | (4 << 5) | 5  # 2003-04-05
DOS_TIME = (12 << 11) | (34 << 5) | (56 // 2)  # 12:34:56
ATTR_ARCHIVE = 0x20


def text(size, seed):
    r = random.Random(seed)
    out, n = [], 0
    while n < size:
        line = " ".join(r.choice(WORDS) for _ in range(r.randint(3, 12))) + " %d\n" % r.randint(0, 99999)
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def checksum(data, seed):
    s = seed
    whole = len(data) & ~3
    for i in range(0, whole, 4):
        s ^= struct.unpack_from("<I", data, i)[0]
    tail = 0
    for c in data[whole:]:
        tail = (tail << 8) | c
    return s ^ tail


def mszip_blocks(data):
    """CFDATA records of data: 32 KiB blocks, each deflated with the previous
    block's bytes as its dictionary and ended with a final block."""
    records, previous = [], b""
    for at in range(0, len(data), 0x8000):
        chunk = data[at:at + 0x8000]
        z = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=previous) if previous else \
            zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = b"CK" + z.compress(chunk) + z.flush(zlib.Z_FINISH)
        sizes = struct.pack("<HH", len(packed), len(chunk))
        records.append(struct.pack("<I", checksum(sizes, checksum(packed, 0))) + sizes + packed)
        previous = chunk
    return records


def cabinet(folders):
    """folders: lists of (name, bytes); every folder MSZIP."""
    files = [(k, name, data) for k, entries in enumerate(folders) for name, data in entries]
    header_size, folder_size = 36, 8
    files_offset = header_size + folder_size * len(folders)
    file_records = b""
    offsets = [0] * len(folders)
    for k, name, data in files:
        file_records += struct.pack("<IIHHHH", len(data), offsets[k], k, DOS_DATE, DOS_TIME, ATTR_ARCHIVE)
        file_records += name.encode() + b"\0"
        offsets[k] += len(data)
    data_offset = files_offset + len(file_records)
    folder_records, blocks = b"", b""
    for entries in folders:
        records = mszip_blocks(b"".join(data for _, data in entries))
        folder_records += struct.pack("<IHH", data_offset + len(blocks), len(records), 1)
        blocks += b"".join(records)
    total = data_offset + len(blocks)
    head = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, files_offset, 0, 3, 1, len(folders),
                       len(files), 0, 0, 0)
    return head + folder_records + file_records + blocks


def main():
    out = Path(sys.argv[1])
    a, b, c = text(32768, 1), text(40000, 2), text(3000, 3)
    (out / "history_mszip.cab").write_bytes(cabinet([[("a.txt", a), ("b.txt", b), ("sub\\c.txt", c)]]))
    (out / "two_folders_mszip.cab").write_bytes(cabinet([[("a.txt", a)], [("b.txt", b), ("sub\\c.txt", c)]]))


if __name__ == "__main__":
    main()
