#!/usr/bin/env python3
"""Writes the fixtures listed in LOCAL_MANIFEST.tsv (run once; the outputs are committed)."""
import gzip, hashlib, io, os, subprocess, tarfile, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MTIME = 946684800

# Names whose CP932 bytes hold 0x5C (表 ソ 能), NEC/IBM extensions (① 髙),
# the wave dash ～ and half-width kana.
NAMES = {
    "日本語/": None,
    "日本語/ソフト表.txt": b"soft hyou\n",
    "能力.txt": b"nouryoku\n",
    "①髙～.txt": b"maru ichi, hashigo-daka, wave\n",
    "ｱｲｳｴｵ.txt": b"hankaku kana\n",
}


def add(tf, name, data):
    info = tarfile.TarInfo(name.rstrip("/"))
    info.mtime = MTIME
    if data is None:
        info.type = tarfile.DIRTYPE
        info.mode = 0o755
        tf.addfile(info)
    else:
        info.size = len(data)
        info.mode = 0o644
        tf.addfile(info, io.BytesIO(data))


def tar_bytes(fmt, encoding, names):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=fmt, encoding=encoding) as tf:
        for name, data in names.items():
            add(tf, name, data)
    return buf.getvalue()


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def expected(name, names):
    rows = ["path\tsize\tsha256"]
    for path, data in sorted(names.items()):
        if data is None:
            rows.append(f"{path}\t-\t-")
        else:
            rows.append(f"{path}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    with open(os.path.join(HERE, "expected", name + ".tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


def gz(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


sjis = tar_bytes(tarfile.GNU_FORMAT, "cp932", NAMES)
write("sjis_names.tar", sjis)
write("sjis_names.tar.gz", gz(sjis))
expected("sjis_names.tar", NAMES)
expected("sjis_names.tar.gz", NAMES)

utf8 = tar_bytes(tarfile.PAX_FORMAT, "utf-8", NAMES)
write("utf8_pax.tar", utf8)
expected("utf8_pax.tar", NAMES)

# A megabyte that does not fit on a 256 KB file system, then a small file.
big = {"zeros.bin": bytes(1 << 20), "small.txt": b"small\n"}
write("big_zeros.tar.gz", gz(tar_bytes(tarfile.GNU_FORMAT, "utf-8", big)))
expected("big_zeros.tar.gz", big)

# A gzip member that inflates fine but whose stored length is wrong.
good = gz(tar_bytes(tarfile.GNU_FORMAT, "utf-8", {"a.txt": b"length check\n"}))
bad_len = good[:-4] + ((int.from_bytes(good[-4:], "little") + 1) & 0xFFFFFFFF).to_bytes(4, "little")
write("bad_length.tar.gz", bad_len)

# Two gzip members back to back (as "cat a.gz b.gz" makes): one stream.
whole = tar_bytes(tarfile.GNU_FORMAT, "utf-8", {"first.txt": b"first\n", "second.txt": b"second\n"})
write("two_members.tar.gz", gz(whole[:1024]) + gz(whole[1024:]))
expected("two_members.tar.gz", {"first.txt": b"first\n", "second.txt": b"second\n"})

write("zero.tar", b"")
write("zero.gz", b"")
write("text.tar", b"This is a plain text file, not a tar archive.\n" * 20)
write("text.gz", b"This is a plain text file, not gzip data.\n")
# A gzip file whose stored name climbs out: the name is never used.
write("evil_name.gz", bytes.fromhex("1f8b0808") + (0).to_bytes(4, "little") + b"\x00\x03"
      + b"../escape.txt\x00" + gzip.compress(b"escape\n", mtime=0)[10:])
write("empty.gz", gz(b""))
subprocess.run(["sh", "-c", f"printf 'compressed\\n' | compress -f -c > '{HERE}/small.Z'"], check=True)

# Device, FIFO and set-uid entries next to a regular file.
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as tf:
    for name, kind in (("chardev", tarfile.CHRTYPE), ("blockdev", tarfile.BLKTYPE), ("fifo", tarfile.FIFOTYPE)):
        info = tarfile.TarInfo(name)
        info.type = kind
        info.devmajor, info.devminor = 1, 3
        info.mtime = MTIME
        tf.addfile(info)
    info = tarfile.TarInfo("setuid.sh")
    data = b"#!/bin/sh\necho hi\n"
    info.size, info.mode, info.mtime = len(data), 0o6755, MTIME
    tf.addfile(info, io.BytesIO(data))
write("device_entries.tar", buf.getvalue())
with open(os.path.join(HERE, "expected", "device_entries.tar.tsv"), "w") as f:
    f.write("path\tsize\tsha256\nsetuid.sh\t%d\t%s\n" % (len(data), hashlib.sha256(data).hexdigest()))

# A symbolic link and a hard link inside, gzip-compressed (their files wait
# for the gzip trailer like the others).
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as tf:
    add(tf, "dir/", None)
    add(tf, "dir/t.txt", b"target\n")
    info = tarfile.TarInfo("l")
    info.type, info.linkname, info.mtime = tarfile.SYMTYPE, "dir/t.txt", MTIME
    tf.addfile(info)
    info = tarfile.TarInfo("h")
    info.type, info.linkname, info.mtime = tarfile.LNKTYPE, "dir/t.txt", MTIME
    tf.addfile(info)
write("links.tar.gz", gz(buf.getvalue()))
# The same plain: the walk over its headers finds the hard link, so the
# writer still remembers the files it wrote.
write("links.tar", buf.getvalue())

# "./a.txt" and then "a.txt", two stored names that meet in one path: the
# first stays and the second fails, as two different stored names always do
# (the walk over a plain tar's headers sees them as one path).
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as tf:
    add(tf, "./a.txt", b"first\n")
    add(tf, "a.txt", b"second\n")
write("met_paths.tar", buf.getvalue())

# The first non-ASCII name is CP932 that happens to be valid UTF-8 (ﾃｩ is
# C3 A9, "é" in UTF-8); a later one is not. Decided once for the archive,
# both are CP932.
ambiguous = {"ﾃｩ.txt": b"half-width te and small e\n", "表.txt": b"hyou\n"}
write("ambiguous_first.tar.gz", gz(tar_bytes(tarfile.GNU_FORMAT, "cp932", ambiguous)))
expected("ambiguous_first.tar.gz", ambiguous)

# Zero padding after the last member (as tape blocking leaves) is no damage;
# any other bytes there are a member with a damaged header.
write("padded.tar.gz", gz(whole) + bytes(2048))
expected("padded.tar.gz", {"first.txt": b"first\n", "second.txt": b"second\n"})
write("padded.txt.gz", gz(b"first\n") + bytes(100))
second = gz(b"second\n")
write("second_member_damaged.txt.gz", gz(b"first\n") + second[:1] + b"\xa3" + second[2:])
write("trailing_text.txt.gz", gz(b"first\n") + b"not gzip data\n")
# Padding that stops before the end: what follows it is still damage.
write("padded_then_junk.tar.gz", gz(whole) + bytes(2048) + b"junk after the padding\n")
write("padded_then_junk.txt.gz", gz(b"first\n") + bytes(100) + b"junk after the padding\n")

# Sparse files (GNU tar --sparse): one ending in a hole, one ending in data;
# the data comes back with its holes, at the size the header states.
sparse_names = {
    "holes.bin": bytes(8192) + b"data in the middle\n" + bytes(65536 - 8192 - 19),
    "front.bin": b"front\n" + bytes(32768 - 6) + b"end\n",
}
with tempfile.TemporaryDirectory() as tmp:
    for name, data in sparse_names.items():
        with open(os.path.join(tmp, name), "wb") as f:
            # Written with holes so that tar finds them.
            for at in range(0, len(data), 4096):
                block = data[at:at + 4096]
                if block.strip(b"\0"):
                    f.seek(at)
                    f.write(block)
            f.truncate(len(data))
    for fmt, name in (("gnu", "gnu_sparse.tar"), ("pax", "pax_sparse.tar")):
        extra = ["--pax-option=delete=atime,delete=ctime,exthdr.name=%d/PaxHeaders/%f"] if fmt == "pax" else []
        subprocess.run(["tar", "--sparse", f"--format={fmt}", "--owner=0", "--group=0", "--numeric-owner",
                        "--mtime=@%d" % MTIME, *extra, "-C", tmp, "-cf", os.path.join(HERE, name),
                        "holes.bin", "front.bin"], check=True)
        expected(name, sparse_names)

# A damaged or truncated .tar.gz keeps the files that were read whole. GNU tar
# and gzip make a tar of three text files; 27 bytes of garbage follow its one
# member, and a copy is cut in the middle of the third file's data.
import random

rng = random.Random(17)
PARTS = {
    "part1.txt": "".join(f"line {i} of the first part\n" for i in range(800)).encode(),
    "part2.txt": "".join(f"{rng.random():.12f}\n" for i in range(3000)).encode(),
    "part3.txt": "".join(f"{rng.random():.12f} third\n" for i in range(6000)).encode(),
}
with tempfile.TemporaryDirectory() as tmp:
    for name, data in PARTS.items():
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
    subprocess.run(["touch", "-d", "@%d" % MTIME] + list(PARTS), cwd=tmp, check=True)
    tarred = subprocess.run(["tar", "--format=gnu", "--owner=0", "--group=0", "-cf", "-"] + list(PARTS),
                            cwd=tmp, check=True, stdout=subprocess.PIPE).stdout
member = subprocess.run(["gzip", "-9", "-n", "-c"], input=tarred, check=True, stdout=subprocess.PIPE).stdout
write("trailing_garbage.tar.gz", member + bytes(rng.getrandbits(8) | 1 for _ in range(27)))
expected("trailing_garbage.tar.gz", PARTS)
# Cut where the deflate data of part3.txt is: part1 and part2 are whole.
write("cut_in_third.tar.gz", member[: int(len(member) * 0.7)])
expected("cut_in_third.tar.gz", {k: v for k, v in PARTS.items() if k != "part3.txt"})
# One byte of the same member changed where zlib then meets invalid deflate
# data: the damage lies somewhere before that point, so no file stays.
import zlib


def deflate_error_at(data, start):
    for pos in range(start, len(data) - 8):
        for value in (0xFF, 0x00, 0x55):
            if data[pos] == value:
                continue
            bad = bytearray(data)
            bad[pos] = value
            try:
                zlib.decompressobj(31).decompress(bytes(bad))
            except zlib.error as e:
                if "invalid" in str(e):
                    return bytes(bad)
    raise RuntimeError("no position gives a deflate error")


write("deflate_error.tar.gz", deflate_error_at(member, int(len(member) * 0.6)))

# "tar uf" appends a newer copy of a member: the later one is what comes out.
with tempfile.TemporaryDirectory() as tmp:
    common = ["--format=gnu", "--owner=0", "--group=0", "--numeric-owner", "--mtime=@%d" % MTIME, "-C", tmp]
    with open(os.path.join(tmp, "notes.txt"), "wb") as f:
        f.write(b"first version\n")
    with open(os.path.join(tmp, "other.txt"), "wb") as f:
        f.write(b"other\n")
    subprocess.run(["tar", *common, "-cf", os.path.join(HERE, "updated.tar"), "notes.txt", "other.txt"], check=True)
    with open(os.path.join(tmp, "notes.txt"), "wb") as f:
        f.write(b"second version, updated\n")
    os.utime(os.path.join(tmp, "notes.txt"), (MTIME + 60, MTIME + 60))
    subprocess.run(["tar", "--format=gnu", "--owner=0", "--group=0", "--numeric-owner", "-C", tmp,
                    "-uf", os.path.join(HERE, "updated.tar"), "notes.txt"], check=True)
    expected("updated.tar", {"notes.txt": b"second version, updated\n", "other.txt": b"other\n"})

# A member named with 32000 folders (a pax path of 64 KB) before ok.txt.
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.PAX_FORMAT) as tf:
    add(tf, "d/" * 32000 + "x.txt", b"deep\n")
    add(tf, "ok.txt", b"ok\n")
write("deep_name.tar", buf.getvalue())
write("updated.tar.gz", gz(open(os.path.join(HERE, "updated.tar"), "rb").read()))
expected("updated.tar.gz", {"notes.txt": b"second version, updated\n", "other.txt": b"other\n"})

# 300 small files and 9 MB of zeros: a stream read in blocks whose files
# pile up waiting for its trailer (checked apart once 64 wait); and the same
# with its trailer's CRC32 damaged (no file may stay).
many = {f"m/{i:03d}.txt": (b"file %d\n" % i) * 3 for i in range(300)}
many["zeros.bin"] = bytes(9 << 20)
packed = gz(tar_bytes(tarfile.GNU_FORMAT, "utf-8", many))
write("many_files.tar.gz", packed)
expected("many_files.tar.gz", dict(many, **{"m/": None}))
bad = bytearray(packed)
bad[-8] ^= 0xFF  # the CRC32 of the trailer
write("many_files_bad_crc.tar.gz", bytes(bad))

# Regular-file entries with data whose names are only a folder: "./", "/" and
# "sub/./", between two ordinary files.
def named_as_folder(name):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.GNU_FORMAT) as tf:
        for path, data in (("before.txt", b"before\n"), (name, b"data of a file without a name\n"),
                           ("after.txt", b"after\n")):
            info = tarfile.TarInfo(path)
            info.mtime = MTIME
            info.mode = 0o644
            info.size = len(data)
            tf.addfile(info, io.BytesIO(data))
    return buf.getvalue()


for fixture, name in (("dot_file.tar", "./"), ("slash_file.tar", "/"), ("subdot_file.tar", "sub/./")):
    write(fixture, named_as_folder(name))
write("dot_file.tar.gz", gz(named_as_folder("./")))

# What compress writes for an empty input (its header alone): an empty file;
# and the magic of small.Z without the flags byte that follows it.
subprocess.run(["sh", "-c", f"compress -f -c < /dev/null > '{HERE}/empty.Z'"], check=True)
write("header_cut.Z", open(os.path.join(HERE, "small.Z"), "rb").read()[:2])

# GNU tar -M: first.txt and split.bin, which goes on from the first 20 KB
# volume into the second (that starts with its rest, a header of type M).
with tempfile.TemporaryDirectory() as tmp:
    split = bytes((i * 7919) % 251 for i in range(30000))
    for name, data in (("first.txt", b"first\n"), ("split.bin", split)):
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
        os.utime(os.path.join(tmp, name), (MTIME, MTIME))
    subprocess.run(["tar", "--format=gnu", "--owner=0", "--group=0", "--numeric-owner", "-C", tmp, "-M", "-L", "20",
                    "-cf", os.path.join(HERE, "volume1.tar"), "-f", os.path.join(HERE, "volume2.tar"),
                    "first.txt", "split.bin"], check=True)
