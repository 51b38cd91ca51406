#!/usr/bin/env python3
"""Writes the Deflate64 (method 9) fixtures of LOCAL_MANIFEST.tsv (run once; the outputs are committed).
Needs 7z (p7zip-full): the archives are made with 7z a -tzip -mm=Deflate64. 7-Zip never writes length
symbol 285 (its matches stop at 257 bytes), so deflate64_len285.zip holds a stream encoded here with fixed
Huffman codes."""
import hashlib, io, os, random, shutil, struct, subprocess, tempfile, zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = 946684800  # 2000-01-01 00:00 UTC


def expected(name, files):
    rows = ["path\tsize\tsha256"]
    for path, data in sorted(files.items()):
        rows.append(f"{path}\t-\t-" if data is None else f"{path}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    with open(os.path.join(HERE, "expected", name + ".tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


def sources():
    rng = random.Random(17)
    words = "the archive holds files and folders of old text written by hand over many years".split()
    text, i = "", 0
    while len(text) < 3000:
        i += 1
        text += f"{i:04d} " + " ".join(rng.choice(words) for _ in range(9)) + "\n"
    text = text.encode()
    block = bytes(rng.getrandbits(8) for _ in range(36000))
    noise = bytes(rng.getrandbits(8) for _ in range(40000))
    return {
        "letter.txt": text,
        "docs/": None,
        # Over 64 KiB: a block of noise seen again 36 KB later (distances beyond 32 KiB) and a run of zeros.
        "docs/long.bin": block + b"---" + block + bytes(70000) + block[:20000],
        "empty.txt": b"",
        # Noise between text: the encoder keeps it in stored blocks.
        "mixed.bin": text + noise + text,
    }


def seven_zip(files, name):
    with tempfile.TemporaryDirectory() as tmp:
        for path, data in files.items():
            full = os.path.join(tmp, path)
            if data is None:
                os.makedirs(full, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        for path in files:
            os.utime(os.path.join(tmp, path), (STAMP, STAMP))
        out = os.path.join(tmp, name)
        subprocess.run(["7z", "a", "-bd", "-tzip", "-mm=Deflate64", "-mx=9", out] + sorted(files), cwd=tmp,
                       check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return bytearray(f.read())


def records(data):
    """(local header offset, central record offset) of every entry, by name."""
    z = zipfile.ZipFile(io.BytesIO(bytes(data)))
    end = data.rfind(b"PK\x05\x06")
    cd = struct.unpack_from("<I", data, end + 16)[0]
    out, pos = {}, cd
    for info in z.infolist():
        out[info.filename] = (info.header_offset, pos)
        n, m, k = struct.unpack_from("<HHH", data, pos + 28)
        pos += 46 + n + m + k
    return out


def patch32(data, offset, value):
    struct.pack_into("<I", data, offset, value)


class Bits:
    """An LSB-first bit writer; Huffman codes go in with their first bit first."""

    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):
        self.acc |= value << self.n
        self.n += count
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def code(self, code, length):
        self.put(int(format(code, f"0{length}b")[::-1], 2), length)

    def done(self):
        if self.n:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def fixed_literal(bits, symbol):
    if symbol < 144:
        bits.code(0x30 + symbol, 8)
    elif symbol < 256:
        bits.code(0x190 + symbol - 144, 9)
    elif symbol < 280:
        bits.code(symbol - 256, 7)
    else:
        bits.code(0xC0 + symbol - 280, 8)


def fixed_match(bits, length, distance):
    """Length symbols 257-284 as in Deflate, 285 with 16 extra bits; all 32 distance symbols."""
    lbase = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163,
             195, 227]
    lextra = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4
    if length > 258:
        fixed_literal(bits, 285)
        bits.put(length - 3, 16)
    else:
        s = max(i for i in range(28) if lbase[i] <= length)
        fixed_literal(bits, 257 + s)
        bits.put(length - lbase[s], lextra[s])
    dbase = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049,
             3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153]
    dextra = [0, 0, 0, 0] + [k // 2 for k in range(2, 30)]
    s = max(i for i in range(32) if dbase[i] <= distance)
    bits.code(s, 5)
    bits.put(distance - dbase[s], dextra[s])


def len285_stream():
    """One fixed block: ten digits, a match of 65538 bytes (symbol 285), one from 65536 back (symbol 31), a
    text, one from 40000 back (symbol 30) of 300 bytes (285 again)."""
    bits, data = Bits(), bytearray()
    bits.put(1, 1)
    bits.put(1, 2)
    for c in b"0123456789":
        fixed_literal(bits, c)
        data.append(c)

    def match(length, distance):
        fixed_match(bits, length, distance)
        for _ in range(length):
            data.append(data[-distance])

    match(65538, 10)
    match(100, 65536)
    for c in b"END\n":
        fixed_literal(bits, c)
        data.append(c)
    match(300, 40000)
    fixed_literal(bits, 256)
    return bits.done(), bytes(data)


def method9_zip(entries):
    """A ZIP of method-9 entries whose Deflate64 streams are given: written stored, then relabelled."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, (stream, _) in entries.items():
            zf.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), stream)
    data = bytearray(buf.getvalue())
    for name, (local, central) in records(data).items():
        content = entries[name][1]
        struct.pack_into("<H", data, local + 8, 9)
        struct.pack_into("<H", data, central + 10, 9)
        for at in (local + 14, central + 16):
            patch32(data, at, zipfile.crc32(content))
        patch32(data, local + 22, len(content))
        patch32(data, central + 24, len(content))
    return data


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek in: it writes flag bit 3 and data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def method9_streamed_zip(name, stream, content):
    """One method-9 entry written to an unseekable stream (32-bit data descriptor with its signature)."""
    out = Unseekable()
    with zipfile.ZipFile(out, "w") as zf:
        with zf.open(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), "w") as f:
            f.write(stream)
    data = out.data
    for (local, central) in records(data).values():
        struct.pack_into("<H", data, local + 8, 9)
        struct.pack_into("<H", data, central + 10, 9)
        n, m = struct.unpack_from("<HH", data, local + 26)
        descriptor = local + 30 + n + m + len(stream)
        assert data[descriptor : descriptor + 4] == b"PK\x07\x08"
        for at in (central + 16, descriptor + 4):
            patch32(data, at, zipfile.crc32(content))
        patch32(data, central + 24, len(content))
        patch32(data, descriptor + 12, len(content))
    return data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


files = sources()
good = seven_zip(files, "deflate64.zip")
write("deflate64.zip", good)
expected("deflate64.zip", files)
where = records(good)

# letter.txt's CRC32 changed in its local and central records.
bad = bytearray(good)
local, central = where["letter.txt"]
crc = struct.unpack_from("<I", bad, central + 16)[0] ^ 0x00010000
patch32(bad, local + 14, crc)
patch32(bad, central + 16, crc)
write("deflate64_crc.zip", bad)

# docs/long.bin's compressed size halved in both records: its stream is cut short.
cut = bytearray(good)
local, central = where["docs/long.bin"]
size = struct.unpack_from("<I", cut, central + 20)[0] // 2
patch32(cut, local + 18, size)
patch32(cut, central + 20, size)
write("deflate64_cut.zip", cut)

# The block type of mixed.bin's first block made 3 (invalid).
broken = bytearray(good)
local, central = where["mixed.bin"]
n, m = struct.unpack_from("<HH", broken, local + 26)
broken[local + 30 + n + m] |= 0x06
write("deflate64_bad_block.zip", broken)

# letter.txt's CRC32 and sizes zeroed in its central record only, as if it were empty: the local header
# disagrees, so the entry is damaged rather than an empty file.
emptied = bytearray(good)
local, central = where["letter.txt"]
emptied[central + 16 : central + 28] = bytes(12)
write("deflate64_central_emptied.zip", emptied)

# Written to a pipe (7z -so): flag bit 3, 0xFFFFFFFF sizes with a Zip64 field in the local header, and a
# data descriptor with 64-bit sizes after the data.
piped = subprocess.run(["7z", "a", "-bd", "-tzip", "-mm=Deflate64", "-mx=9", "-so", "-sipiped.bin", "x.zip"],
                       input=files["docs/long.bin"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       check=True).stdout
write("deflate64_streamed.zip", piped)
expected("deflate64_streamed.zip", {"piped.bin": files["docs/long.bin"]})


def cut_in_directory(data):
    return data[: data.rfind(b"PK\x01\x02") + 20]


# Cut in the central directory: read from the local headers.
write("deflate64_streamed_no_directory.zip", cut_in_directory(piped))
write("deflate64_no_directory.zip", cut_in_directory(bytes(good)))

stream, content = len285_stream()
described = method9_streamed_zip("digits.txt", stream, content)
write("deflate64_descriptor32.zip", described)
expected("deflate64_descriptor32.zip", {"digits.txt": content})
write("deflate64_descriptor32_no_directory.zip", cut_in_directory(bytes(described)))
write("deflate64_len285.zip", method9_zip({"digits.txt": (stream, content), "empty64.txt": (b"\x03\x00", b"")}))
expected("deflate64_len285.zip", {"digits.txt": content, "empty64.txt": b""})
