#!/usr/bin/env python3
"""Writes the fixtures listed in LOCAL_MANIFEST.tsv (run once; the outputs are committed).
Needs Info-ZIP zip and 7z for the encrypted ones."""
import hashlib, io, os, random, shutil, subprocess, tempfile, zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATE = (2000, 1, 1, 0, 0, 0)

NAMES = {
    "日本語/": None,
    "日本語/ソフト表.txt": b"soft hyou\n",
    "能力.txt": b"nouryoku\n",
    "①髙～.txt": b"maru ichi, hashigo-daka, wave\n",
    "ｱｲｳｴｵ.txt": b"hankaku kana\n",
}


def expected(name, names):
    rows = ["path\tsize\tsha256"]
    for path, data in sorted(names.items()):
        rows.append(f"{path}\t-\t-" if data is None else f"{path}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    with open(os.path.join(HERE, "expected", name + ".tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


def raw_zip(names, encoding, flag):
    """A ZIP whose names are stored as encoding's bytes, with or without the UTF-8 flag."""
    buf = io.BytesIO()
    original = zipfile.ZipInfo._encodeFilenameFlags

    def encode(self):
        return self.filename.encode(encoding), self.flag_bits | (0x800 if flag else 0)

    zipfile.ZipInfo._encodeFilenameFlags = encode
    try:
        with zipfile.ZipFile(buf, "w") as zf:
            for name, data in names.items():
                info = zipfile.ZipInfo(name, DATE)
                info.create_system = 0  # MS-DOS, as Japanese Windows tools write
                if data is None:
                    info.external_attr = 0x10
                    zf.writestr(info, b"")
                else:
                    info.compress_type = zipfile.ZIP_DEFLATED
                    info.external_attr = 0x20
                    zf.writestr(info, data)
    finally:
        zipfile.ZipInfo._encodeFilenameFlags = original
    return buf.getvalue()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


write("sjis_kana.zip", raw_zip(NAMES, "cp932", False))
expected("sjis_kana.zip", NAMES)
write("utf8_noflag.zip", raw_zip(NAMES, "utf-8", False))
expected("utf8_noflag.zip", NAMES)

big = {"zeros.bin": bytes(1 << 20), "small.txt": b"small\n"}
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as zf:
    for name, data in big.items():
        zf.writestr(zipfile.ZipInfo(name, DATE), data, zipfile.ZIP_DEFLATED)
write("big_zeros.zip", buf.getvalue())
expected("big_zeros.zip", big)

write("zero.zip", b"")
write("empty_archive.zip", b"PK\x05\x06" + bytes(18))

tree = open(os.path.join(HERE, "tree_deflate.zip"), "rb").read()
rng = random.Random(7)


def stub(size):
    # A program stub that also holds stray signature bytes, which a scan for
    # a bare magic number would take for an archive.
    body = bytearray(rng.getrandbits(8) for _ in range(size))
    body[0:2] = b"MZ"
    for at in (1000, size // 2, size - 100):
        body[at:at + 4] = b"PK\x05\x06"
        body[at + 40:at + 44] = b"PK\x03\x04"
    return bytes(body)


write("sfx_66k.exe", stub(66 * 1024) + tree)            # offsets count from the archive
write("sfx_200k.exe", stub(200 * 1024) + tree)
write("stub_only.exe", stub(66 * 1024))
write("trailing_data.zip", tree + bytes(rng.getrandbits(8) for _ in range(100 * 1024)))
for name in ("sfx_66k.exe", "sfx_200k.exe", "trailing_data.zip"):
    shutil.copy(os.path.join(HERE, "expected", "tree_deflate.zip.tsv"), os.path.join(HERE, "expected", name + ".tsv"))
adjusted = os.path.join(HERE, "sfx_66k_adjusted.exe")
write("sfx_66k_adjusted.exe", stub(66 * 1024) + tree)
subprocess.run(["zip", "-q", "-A", adjusted], check=True)  # offsets count from the file's start
shutil.copy(os.path.join(HERE, "expected", "tree_deflate.zip.tsv"),
            os.path.join(HERE, "expected", "sfx_66k_adjusted.exe.tsv"))

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "secret.txt"), "wb") as f:
        f.write(b"secret content\n")
    with open(os.path.join(tmp, "plain.txt"), "wb") as f:
        f.write(b"plain content\n")
    for name in ("encrypted.zip", "aes.zip"):
        if os.path.exists(os.path.join(HERE, name)):
            os.remove(os.path.join(HERE, name))
    subprocess.run(["zip", "-q", "-P", "secret", os.path.join(HERE, "encrypted.zip"), "secret.txt"], cwd=tmp, check=True)
    subprocess.run(["zip", "-q", os.path.join(HERE, "encrypted.zip"), "plain.txt"], cwd=tmp, check=True)
    subprocess.run(["7z", "a", "-bd", "-tzip", "-psecret", "-mem=AES256", os.path.join(HERE, "aes.zip"), "secret.txt"],
                   cwd=tmp, check=True, stdout=subprocess.DEVNULL)

# Large enough (12 MiB in all) to be extracted by several threads at once.
par = {"a/": None, "a/b/": None}
for i in range(6):
    par[f"a/b/part{i}.bin" if i % 2 else f"part{i}.bin"] = bytes([i + 1]) + bytes((2 << 20) - 1)
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as zf:
    for name, data in par.items():
        info = zipfile.ZipInfo(name, DATE)
        if data is None:
            info.external_attr = 0x10
            zf.writestr(info, b"")
        else:
            zf.writestr(info, data, zipfile.ZIP_DEFLATED)
whole = buf.getvalue()
write("parallel.zip", whole)
expected("parallel.zip", par)

# The same with part3.bin's CRC32 changed in its local and central headers.
bad = bytearray(whole)
with zipfile.ZipFile(io.BytesIO(whole)) as zf:
    info = zf.getinfo("a/b/part3.bin")
    crc = info.CRC.to_bytes(4, "little")
    wrong = ((info.CRC ^ 0x1) & 0xFFFFFFFF).to_bytes(4, "little")
at = bytes(bad).find(crc, info.header_offset)
bad[at:at + 4] = wrong
at = bytes(bad).rfind(crc)
bad[at:at + 4] = wrong
write("parallel_crc.zip", bytes(bad))

# CP932 names that claim the UTF-8 flag (some tools set it wrongly): the
# bytes are not UTF-8, so they are read as CP932.
bad_flag = {"表.txt": b"hyou\n", "ok.txt": b"ok\n"}
write("bad_utf8_flag.zip", raw_zip(bad_flag, "cp932", True))
expected("bad_utf8_flag.zip", bad_flag)

# Entries written to a stream that cannot seek: flag bit 3, zero sizes in the
# local headers, the sizes and CRC32 in data descriptors after the data.
class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


streamed_names = {"first.txt": b"streamed first\n" * 40, "empty.txt": b"", "last.txt": b"streamed last\n"}
out = Unseekable()
with zipfile.ZipFile(out, "w") as zf:
    for name, data in streamed_names.items():
        info = zipfile.ZipInfo(name, DATE)
        info.compress_type = zipfile.ZIP_DEFLATED
        with zf.open(info, "w") as f:
            f.write(data)
streamed = bytes(out.data)
write("streamed.zip", streamed)
expected("streamed.zip", streamed_names)
# The same cut in its central directory: read from the local headers.
write("streamed_no_directory.zip", streamed[:streamed.find(b"PK\x01\x02") + 30])

# tree_stored.zip whose last central record's local-header offset is damaged
# so that it names empty.txt's local header: one entry fewer comes out than
# the directory counts.
shared = bytearray(open(os.path.join(HERE, "tree_stored.zip"), "rb").read())
with zipfile.ZipFile(io.BytesIO(bytes(shared))) as zf:
    last, before = zf.infolist()[-1], zf.infolist()[-2]
record = bytes(shared).rfind(b"PK\x01\x02")
assert int.from_bytes(shared[record + 42:record + 46], "little") == last.header_offset
shared[record + 42:record + 46] = before.header_offset.to_bytes(4, "little")
write("shared_local_offset.zip", bytes(shared))

# tree_stored.zip with readme.txt's sizes zeroed, its CRC32 kept: the reader
# would end the entry at once, unchecked. In the local and central records,
# and in the local record of a copy cut in its central directory.
sizes = bytearray(open(os.path.join(HERE, "tree_stored.zip"), "rb").read())
sizes[18:26] = bytes(8)  # compressed and uncompressed size of the first local header
intact = bytes(sizes)
cd = intact.find(b"PK\x01\x02")
write("empty_sizes_no_directory.zip", intact[:cd + 30])
sizes[cd + 20:cd + 28] = bytes(8)
write("empty_sizes_with_crc.zip", bytes(sizes))

# zip64.zip with the sizes in readme.txt's local Zip64 extra field zeroed
# (its CRC32 kept), and a copy of that cut in its central directory.
z64 = bytearray(open(os.path.join(HERE, "zip64.zip"), "rb").read())
assert z64[40:44] == b"\x01\x00\x10\x00"  # the Zip64 extra field after the name
z64[44:60] = bytes(16)
write("zip64_empty_sizes.zip", bytes(z64))
write("zip64_empty_sizes_no_directory.zip", bytes(z64[:bytes(z64).find(b"PK\x01\x02") + 30]))

# Zip64 end records with real counts in the classic end record: Info-ZIP zip
# reading a pipe cannot know the size in advance and writes Zip64 records,
# while no field of the end record overflows. Its entry "-" is renamed "r" in
# the local and the central header (zipnote would rewrite the archive).
README = b"Zip64 end records, real counts in the end record.\n" * 8
with tempfile.TemporaryDirectory() as tmp:
    piped = os.path.join(tmp, "piped.zip")
    subprocess.run(["zip", "-q", piped, "-"], input=README, check=True)
    z = bytearray(open(piped, "rb").read())
    cd = z.find(b"PK\x01\x02")
    assert z[26:28] == b"\x01\x00" and z[30:31] == b"-" and z[cd + 46:cd + 47] == b"-"
    z[30:31] = z[cd + 46:cd + 47] = b"r"
    assert z.rfind(b"PK\x06\x07") == z.rfind(b"PK\x05\x06") - 20
    write("zip64_real_counts.zip", bytes(z))

# Exact modification times in the extra fields, where the DOS time is off: an
# odd second (DOS keeps two-second steps) and 1975 (DOS starts in 1980).
# 7-Zip writes the NTFS field (0x000a), Info-ZIP zip the extended timestamp
# (0x5455); the old Info-ZIP Unix field (0x5855) and a record holding several
# of them are written with Python's zipfile.
import calendar, struct


def utc(*t):
    return calendar.timegm(t + (0,) * (6 - len(t)))


with tempfile.TemporaryDirectory() as tmp:
    for name, data, when in [("odd.txt", b"odd second\n", "2021-03-04 05:06:07"),
                             ("old.txt", b"from 1975\n", "1975-06-01 12:00:00")]:
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
        subprocess.run(["touch", "-d", when + " UTC", name], cwd=tmp, check=True)
    for out, cmd in [("times_ntfs.zip", ["7z", "a", "-bd", "-tzip", "-mtc=on"]), ("times_ut.zip", ["zip", "-q"])]:
        target = os.path.join(HERE, out)
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(cmd + [target, "odd.txt", "old.txt"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)


def ux(mtime):
    return struct.pack("<HHII", 0x5855, 8, mtime, mtime)


def ut(mtime):
    return struct.pack("<HHBI", 0x5455, 5, 1, mtime)


def ntfs(mtime, ticks=0):
    t = (mtime + 11644473600) * 10**7 + ticks
    return struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 1, 24, t, t, t)


buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as zf:
    for name, data, dos, extra in [
        ("odd.txt", b"odd second\n", (2021, 3, 4, 5, 6, 8), ux(utc(2021, 3, 4, 5, 6, 7))),
        ("old.txt", b"from 1975\n", (1980, 1, 1, 0, 0, 0), ux(utc(1975, 6, 1, 12))),
        ("all_three.txt", b"x\n", (2010, 1, 1, 0, 0, 0),
         ux(utc(2001, 1, 1, 0, 0, 1)) + ntfs(utc(2002, 1, 1, 0, 0, 1)) + ut(utc(2003, 1, 1, 0, 0, 1))),
        ("ntfs_and_unix.txt", b"x\n", (2010, 1, 1, 0, 0, 0),
         ux(utc(2001, 1, 1, 0, 0, 1)) + ntfs(utc(2002, 1, 1, 0, 0, 1), 1234567)),
    ]:
        info = zipfile.ZipInfo(name, dos)
        info.create_system = 3
        info.extra = extra
        zf.writestr(info, data)
write("times_unix.zip", buf.getvalue())

# The old Info-ZIP Unix field holds the access time first: a reader that took
# it for the modification time would give this file 1999.
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as zf:
    info = zipfile.ZipInfo("accessed.txt", (2010, 1, 1, 0, 0, 0))
    info.create_system = 3
    info.extra = struct.pack("<HHII", 0x5855, 8, utc(1999, 9, 9, 9, 9, 9), utc(2021, 3, 4, 5, 6, 7))
    zf.writestr(info, b"read in 1999\n")
write("times_unix_atime.zip", buf.getvalue())

# The same copy cut in its central directory with readme.txt's CRC32 zeroed
# too: an empty entry that checks, but its 3,360 bytes of data follow where
# the next record should start, so it fails and leaves no file.
sizes_crc = bytearray(intact)
sizes_crc[14:18] = bytes(4)
write("empty_sizes_and_crc_no_directory.zip", bytes(sizes_crc[: cd + 30]))


# Real symbolic links, as Info-ZIP zip -y stores them (the target as the
# entry's data, the link mode in the Unix attributes).
def central_records(data):
    """Offset of each central record by its stored name."""
    records, at = {}, data.find(b"PK\x01\x02")
    while at >= 0:
        size = int.from_bytes(data[at + 28:at + 30], "little")
        records[bytes(data[at + 46:at + 46 + size])] = at
        at = data.find(b"PK\x01\x02", at + 4)
    return records


with tempfile.TemporaryDirectory() as tmp:
    tree_dir = os.path.join(tmp, "src")
    os.makedirs(os.path.join(tree_dir, "dir"))
    with open(os.path.join(tree_dir, "t.txt"), "wb") as f:
        f.write(b"link target\n")
    os.symlink("t.txt", os.path.join(tree_dir, "l"))
    os.symlink("../t.txt", os.path.join(tree_dir, "dir", "up"))
    stamp = calendar.timegm(DATE + (0, 0, 0))
    for path in ("t.txt", "l", "dir/up", "dir"):
        os.utime(os.path.join(tree_dir, path), (stamp, stamp), follow_symlinks=False)
    subprocess.run(["zip", "-q", "-y", "-X", os.path.join(tmp, "links.zip"), "t.txt", "l", "dir", "dir/up"],
                   cwd=tree_dir, check=True)
    links = open(os.path.join(tmp, "links.zip"), "rb").read()
write("links.zip", links)
with open(os.path.join(HERE, "expected", "links.zip.tsv"), "w") as f:
    f.write("path\tsize\tsha256\ndir/\t-\t-\ndir/up\t->\t../t.txt\nl\t->\tt.txt\n"
            f"t.txt\t12\t{hashlib.sha256(b'link target' + bytes([10])).hexdigest()}\n")

# links.zip with l's target changed to "u.txt" and dir/up's cut by a NUL: the
# link data no longer matches its CRC32 (and size, once cut).
def local_data(data, name):
    """Offset of the data of the entry name, after its local header."""
    at = data.find(b"PK\x03\x04")
    while at >= 0:
        size, extra = (int.from_bytes(data[at + n:at + n + 2], "little") for n in (26, 28))
        if data[at + 30:at + 30 + size] == name:
            return at + 30 + size + extra
        at = data.find(b"PK\x03\x04", at + 4)
    raise KeyError(name)


damaged_links = bytearray(links)
at = local_data(links, b"l")
assert links[at:at + 5] == b"t.txt"
damaged_links[at] = ord("u")
at = local_data(links, b"dir/up")
assert links[at:at + 8] == b"../t.txt"
damaged_links[at + 4] = 0
write("links_damaged.zip", bytes(damaged_links))

# Damaged Unix modes in streamed.zip's central records: the top byte of
# first.txt's attributes (0xf7, 01 -> aa) and of empty.txt's makes each a
# symbolic link, whose "target" is the file's text, or nothing.
modes = bytearray(streamed)
for name in (b"first.txt", b"empty.txt"):
    top = central_records(modes)[name] + 41
    assert modes[top] == 0x01
    modes[top] = 0xAA
assert central_records(modes)[b"first.txt"] + 41 == 0xF7
write("link_mode_damaged.zip", bytes(modes))

# cp932_name.zip with the DOS folder attribute set in 表.txt's central
# record: a "folder" that holds 26 bytes of data.
folder = bytearray(open(os.path.join(HERE, "cp932_name.zip"), "rb").read())
attributes = central_records(folder)["表.txt".encode("cp932")] + 38
assert folder[attributes] == 0x20
folder[attributes] |= 0x10
write("folder_attribute_damaged.zip", bytes(folder))

# cp932_name.zip with every count and the size of the directory zeroed in its
# end record, and the first local header's name length zeroed: the end record
# says "empty", but a local header starts the file.
counts = bytearray(open(os.path.join(HERE, "cp932_name.zip"), "rb").read())
end = counts.rfind(b"PK\x05\x06")
counts[end + 8:end + 16] = bytes(8)
assert counts[:4] == b"PK\x03\x04" and counts[26:28] == b"\x07\x00"
counts[26:28] = bytes(2)
write("end_record_empty_name_zeroed.zip", bytes(counts))

# evil_abs.zip with a NUL in the name "/tmp/abs.txt" (local and central): cut
# there, the name is "/", which libarchive takes for a folder that holds the
# file's 28 bytes.
cut = open(os.path.join(HERE, "evil_abs.zip"), "rb").read()
assert cut.count(b"/tmp/abs.txt") == 2
write("folder_name_cut.zip", cut.replace(b"/tmp/abs.txt", b"/\x00mp/abs.txt"))

# Writer safety: a name of 32000 folders (a crash once), a name holding a NUL
# (never cut short into another name), and one name twice (the later wins).
def small_zip(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data in entries:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data)
    return buf.getvalue()


write("deep_name.zip", small_zip([("d/" * 32000 + "x.txt", b"deep\n"), ("ok.txt", b"ok\n")]))
nul = small_zip([("subX/../../v/pn.txt", b"nul\n"), ("ok.txt", b"ok\n")])
assert nul.count(b"subX/../../v/pn.txt") == 2
write("nul_name.zip", nul.replace(b"subX/../../v/pn.txt", b"sub\x00/../../v/pn.txt"))
import warnings
with warnings.catch_warnings():
    warnings.simplefilter("ignore")  # zipfile warns of the repeated name
    write("duplicate_names.zip", small_zip([("a.txt", b"old\n"), ("b.txt", b"b\n"), ("a.txt", b"newer copy\n")]))

# Every file of a tree encrypted, its folders stored as entries: ZipCrypto
# (zip -e) and AES-256 (7z). The call fails and leaves no folder it made.
with tempfile.TemporaryDirectory() as tmp:
    for rel in ("docs/a.txt", "docs/inner/b.txt", "notes/c.txt"):
        os.makedirs(os.path.join(tmp, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(tmp, rel), "wb") as f:
            f.write(b"secret " + rel.encode() + b"\n")
    for name in ("encrypted_tree.zip", "aes_tree.zip"):
        if os.path.exists(os.path.join(HERE, name)):
            os.remove(os.path.join(HERE, name))
    subprocess.run(["zip", "-q", "-r", "-X", "-P", "secret", os.path.join(HERE, "encrypted_tree.zip"), "docs", "notes"],
                   cwd=tmp, check=True)
    subprocess.run(["7z", "a", "-bd", "-tzip", "-psecret", "-mem=AES256", os.path.join(HERE, "aes_tree.zip"), "docs",
                    "notes"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)


def reversed_directory(data):
    """data with its central directory records in reverse order (offsets unchanged)."""
    end = data.rindex(b"PK\x05\x06")
    size, start = struct.unpack_from("<II", data, end + 12)
    records, pos = [], start
    while pos < start + size:
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        length = 46 + name_len + extra_len + comment_len
        records.append(data[pos:pos + length])
        pos += length
    return data[:start] + b"".join(reversed(records)) + data[start + size:]


import struct
# times_ntfs.zip with its directory in the reverse order of the local headers:
# the times (read from the directory only) must still reach their own files.
with open(os.path.join(HERE, "times_ntfs.zip"), "rb") as f:
    write("directory_out_of_order.zip", reversed_directory(f.read()))
