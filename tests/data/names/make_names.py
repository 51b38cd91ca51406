#!/usr/bin/env python3
"""Builds the name-charset test archives of this folder.

ZIP, LZH and CAB are written header by header here (stored data), so that
every name byte and flag is exactly as given; TAR comes from GNU tar
(--format=ustar and --format=gnu) and ARJ from Debian's arj, both run on
files whose names are the raw bytes. Names are encoded with Python's codecs.
Run from anywhere: python3 make_names.py (needs tar and arj).
"""
import os
import shutil
import struct
import subprocess
import tempfile
import unicodedata
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MTIME = 1262304000  # 2010-01-01 00:00:00 UTC


def content(name):
    return ("data of " + name + "\n").encode("utf-8")


# ---- ZIP -------------------------------------------------------------------

def write_zip(path, entries):
    """entries: (raw name bytes, utf8 flag, host system, data)"""
    out = bytearray()
    central = bytearray()
    for raw, flagged, host, data in entries:
        flags = 0x0800 if flagged else 0
        crc = zlib.crc32(data)
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0, 0x3C21, crc, len(data), len(data),
                           len(raw), 0) + raw + data
        external = (0o100644 << 16) if host == 3 else 0x20
        if raw.endswith(b"/"):
            external = (0o040755 << 16 | 0x10) if host == 3 else 0x10
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, host << 8 | 20, 20, flags, 0, 0, 0x3C21, crc,
                               len(data), len(data), len(raw), 0, 0, 0, 0, external, offset) + raw
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0)
    with open(path, "wb") as f:
        f.write(out)


# ---- LZH (level 2, -lh0-) ----------------------------------------------------

def crc16(data, crc=0):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_entry(raw_path, data, os_id=b"U"):
    """raw_path: folder components and name joined by b"/" (a trailing / is a folder)."""
    is_dir = raw_path.endswith(b"/")
    parts = raw_path.rstrip(b"/").split(b"/")
    folder = parts if is_dir else parts[:-1]
    name = b"" if is_dir else parts[-1]
    exts = [b"\x00\x00\x00"]  # common header: the header CRC, filled in below
    exts.append(b"\x01" + name)
    if folder:
        exts.append(b"\x02" + b"\xff".join(folder) + b"\xff")
    body = b""
    sizes = [len(e) + 2 for e in exts]
    for i, e in enumerate(exts):
        nxt = sizes[i + 1] if i + 1 < len(exts) else 0
        body += e + struct.pack("<H", nxt)
    method = b"-lhd-" if is_dir else b"-lh0-"
    if is_dir:
        data = b""
    total = 26 + len(body)
    head = struct.pack("<H5sIIIBBH", total, method, len(data), len(data), MTIME, 0x20, 2, crc16(data))
    head += os_id + struct.pack("<H", sizes[0])
    header = bytearray(head + body)
    header[27:29] = struct.pack("<H", crc16(header))
    return bytes(header) + data


def write_lzh(path, entries, os_id=b"U"):
    with open(path, "wb") as f:
        for raw in entries:
            f.write(lzh_entry(raw, b"" if raw.endswith(b"/") else content(repr(raw)), os_id))
        f.write(b"\x00")


# ---- CAB (one folder, stored) ------------------------------------------------

def write_cab(path, names):
    datas = [content(repr(n)) for n in names]
    files = bytearray()
    offset = 0
    for n, d in zip(names, datas):
        files += struct.pack("<IIHHHH", len(d), offset, 0, 0x3C21, 0, 0x20) + n + b"\x00"
        offset += len(d)
    block = b"".join(datas)
    header_size = 36 + 8
    coff_files = header_size
    data_start = coff_files + len(files)
    total = data_start + 8 + len(block)
    out = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, coff_files, 0, 3, 1, 1, len(names), 0, 0x1234, 0)
    out += struct.pack("<IHH", data_start, 1, 0)
    out += files
    out += struct.pack("<IHH", 0, len(block), len(block)) + block
    with open(path, "wb") as f:
        f.write(out)


# ---- TAR and ARJ through their own tools ------------------------------------

def populate(folder, raw_paths):
    for raw in raw_paths:
        target = os.path.join(os.fsencode(folder), raw)
        if raw.endswith(b"/"):
            os.makedirs(target, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(content(repr(raw)))
        os.utime(target, (MTIME, MTIME))


def write_tar(path, raw_paths, fmt):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, raw_paths)
        members = [p.rstrip(b"/") for p in raw_paths]
        env = dict(os.environ, LC_ALL="C")
        subprocess.run([b"tar", b"--format=" + fmt.encode(), b"--no-recursion", b"--owner=0", b"--group=0",
                        b"-cf", os.fsencode(path), b"-C", os.fsencode(tmp)] + members, check=True, env=env)


def write_arj(path, raw_names):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, raw_names)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([b"arj", b"a", b"-y", os.fsencode(path)] + raw_names, check=True, cwd=os.fsencode(tmp),
                       env=dict(os.environ, LC_ALL="C"), stdout=subprocess.DEVNULL)


def euc(text):
    return text.encode("euc_jp")


def sjis(text):
    return text.encode("cp932")


def nfd(text):
    return unicodedata.normalize("NFD", text).encode("utf-8")


# The EUC-JP set: kanji and kana, half-width kana in the SS2 form (8E xx),
# a JIS X 0212 kanji in the SS3 form (丂 is 8F B0 A1) and a folder.
EUC_FILES = ["日本語のファイル.txt", "ﾃｽﾄ資料.txt", "丂の字.txt"]
EUC_TREE = EUC_FILES + ["フォルダ/", "フォルダ/データ.csv"]


def main():
    out = lambda name: os.path.join(HERE, name)
    tree = [euc(n) for n in EUC_TREE]
    write_zip(out("euc_jp.zip"), [(r, False, 3, b"" if r.endswith(b"/") else content(repr(r))) for r in tree])
    write_lzh(out("euc_jp.lzh"), tree)
    write_tar(out("euc_jp_ustar.tar"), tree, "ustar")
    write_tar(out("euc_jp_gnu.tar"), tree, "gnu")
    write_arj(out("euc_jp.arj"), [euc(n) for n in EUC_FILES])
    write_cab(out("euc_jp.cab"), [euc(n) for n in EUC_FILES])
    # Mostly ASCII names and one Japanese one.
    ascii_names = [b"file%02d.txt" % i for i in range(20)]
    write_tar(out("euc_jp_one_name.tar"), ascii_names + [euc("説明書.txt")], "ustar")
    write_lzh(out("euc_jp_one_name.lzh"), ascii_names + [euc("説明書.txt")])

    # CP932 names that are also valid UTF-8 and EUC-JP.
    write_zip(out("cp932_tesu.zip"), [(sjis("ﾃｽﾃｽ.txt"), False, 0, b"tesu\n")])
    write_tar(out("cp932_tesu.tar"), [sjis("ﾃｽﾃｽ.txt")], "ustar")
    write_lzh(out("cp932_tesu.lzh"), [sjis("ﾃｽﾃｽ.txt")], b"M")
    # A short name valid in CP932 and EUC-JP; the other name is CP932 only.
    write_zip(out("cp932_ambiguous.zip"),
              [(sjis("ｶﾀｶﾅ.txt"), False, 0, b"kana\n"), (sjis("表.txt"), False, 0, b"hyou\n")])
    write_lzh(out("cp932_ambiguous.lzh"), [sjis("ｶﾀｶﾅ.txt"), sjis("表.txt")], b"M")
    write_tar(out("cp932_ambiguous.tar"), [sjis("ｶﾀｶﾅ.txt"), sjis("表.txt")], "gnu")

    # Decomposed names as a Mac writes them, without the UTF-8 flag and with it.
    nfd_names = ["データ.txt", "パンフレット/", "パンフレット/ガイド.pdf"]
    write_zip(out("nfd_unflagged.zip"),
              [(nfd(n), False, 3, b"" if n.endswith("/") else content(n)) for n in nfd_names])
    write_zip(out("nfd_flagged.zip"),
              [(nfd(n), True, 3, b"" if n.endswith("/") else content(n)) for n in nfd_names])
    # One name stored composed and decomposed, same data; and the same name twice.
    write_zip(out("nfc_nfd_pair.zip"), [("データ.txt".encode(), False, 3, b"same\n"),
                                         (nfd("データ.txt"), False, 3, b"same\n")])
    write_zip(out("same_name_pair.zip"), [("データ.txt".encode(), False, 3, b"same\n"),
                                           ("データ.txt".encode(), False, 3, b"same\n")])

    # UTF-8 and CP932 names side by side, no flag.
    write_zip(out("mixed_utf8_cp932.zip"),
              [(b"readme.txt", False, 0, b"r\n"), ("日本語.txt".encode(), False, 0, b"u\n"),
               (sjis("表示.txt"), False, 0, b"s\n")])

    # Bytes valid in no candidate (FF), a literal percent beside them.
    write_zip(out("undecodable.zip"),
              [(sjis("資料") + b"\xff.txt", False, 0, b"a\n"), (b"100%\xff.txt", False, 0, b"b\n"),
               (sjis("表.txt"), False, 0, b"c\n")])

    # ISO-2022-JP (本 is 4B 5C in JIS: the 0x5C is no separator).
    write_lzh(out("iso2022jp.lzh"), ["日本.txt".encode("iso2022_jp"), "ﾃｽﾄ.txt".encode("iso2022_jp_ext")])

    backslash()


def backslash():
    """A "\\" in a name: a character on Unix, a separator from DOS and Windows."""
    out = lambda name: os.path.join(HERE, name)
    write_tar(out("backslash_unix.tar"), [b"back\\slash.txt"], "gnu")
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, [b"back\\slash.txt"])
        if os.path.exists(out("backslash_unix.zip")):
            os.remove(out("backslash_unix.zip"))
        subprocess.run(["zip", "-q", "-X", out("backslash_unix.zip"), "back\\slash.txt"], check=True, cwd=tmp)
    write_lzh(out("backslash_unix.lzh"), [b"back\\slash.txt"], b"U")
    write_zip(out("backslash_dos.zip"), [(b"back\\slash.txt", False, 0, b"dos\n")])
    write_lzh(out("backslash_dos.lzh"), [b"back\\slash.txt"], b"M")


if __name__ == "__main__":
    main()
