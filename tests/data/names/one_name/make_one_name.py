#!/usr/bin/env python3
"""Builds the one-name archives of this folder and their MANIFEST.tsv.

Each archive holds one file (or one folder of two) whose name is stored as
raw bytes in one charset, as the tool of that system writes it:
  - EUC-JP from Unix: GNU tar, Info-ZIP zip (host Unix) and an LZH level-2
    header with the UNIX OS byte (LHa for UNIX's layout; no such tool ships
    in Debian, so the header is written by ../make_names.py);
  - CP932 from Windows and DOS: jlha (which writes Shift_JIS names), a ZIP
    with the MS-DOS host byte (../make_names.py), and GNU tar;
  - Latin-1 from Unix: GNU tar and Info-ZIP zip;
  - UTF-8: bsdtar and Info-ZIP zip.
The tools run in the C locale on files whose names are the raw bytes (jlha in
ja_JP.UTF-8 on UTF-8 names). Run from anywhere: python3 make_one_name.py
(needs tar, bsdtar, zip, jlha and the ja_JP.UTF-8 locale, which
`localedef -i ja_JP -f UTF-8 ja_JP.UTF-8` makes).
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import make_names  # noqa: E402

C = dict(os.environ, LC_ALL="C")

JAPANESE = ["写真.txt", "音楽", "申請.doc", "表.txt", "旅行.jpg", "家族.jpg", "資料.pdf", "日本語.txt",
            "会議.txt", "報告書.doc", "見積.xls", "請求書.pdf", "地図.png", "名簿.csv", "予定表.txt",
            "議事録.txt", "新しいフォルダ", "テスト.txt", "データ.csv", "説明書.txt", "東京.txt", "一覧.txt",
            "ﾃｽﾄ.txt", "ｶﾀｶﾅ.txt"]
FOLDER = ["写真/旅行.jpg", "写真/家族.jpg"]
LATIN1 = ["café.txt", "Ægir.txt", "Müller.txt", "naïve.txt", "École.txt", "größe.txt", "señor.txt",
          "crème brûlée.txt", "Åland.txt", "façade.txt"]
UTF8 = ["café.txt", "日本語.txt", "Ελληνικά.txt"]


def populate(folder, raws):
    make_names.populate(folder, raws)


def gnu_tar(path, raws):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, raws)
        subprocess.run([b"tar", b"--format=gnu", b"--blocking-factor=1", b"--owner=0", b"--group=0", b"-cf", os.fsencode(path),
                        b"-C", os.fsencode(tmp)] + raws, check=True, env=C)


def bsd_tar(path, raws):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, raws)
        subprocess.run([b"bsdtar", b"--format=ustar", b"-b", b"1", b"-cf", os.fsencode(path), b"-C", os.fsencode(tmp)] + raws,
                       check=True, env=C)


def info_zip(path, raws):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, raws)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([b"zip", b"-q", b"-X", os.fsencode(path)] + raws, check=True, cwd=os.fsencode(tmp), env=C)


def dos_zip(path, raws):
    make_names.write_zip(path, [(r, False, 0, make_names.content(repr(r))) for r in raws])


def unix_lzh(path, raws):
    make_names.write_lzh(path, raws, b"U")


def jlha(path, names):
    with tempfile.TemporaryDirectory() as tmp:
        populate(tmp, [n.encode("utf-8") for n in names])
        if os.path.exists(path):
            os.remove(path)
        subprocess.run(["lha", "aq", path] + names, check=True, cwd=tmp,
                       env=dict(os.environ, LC_ALL="ja_JP.UTF-8"), stdout=subprocess.DEVNULL)


def main():
    for f in os.listdir(HERE):
        if f.endswith((".tar", ".zip", ".lzh")):
            os.remove(os.path.join(HERE, f))
    rows = []

    def add(name, writer, names, charset, how, expected=None):
        raws = [n.encode(charset) for n in names] if charset else None
        path = os.path.join(HERE, name)
        if writer is jlha:
            jlha(path, names)
        else:
            writer(path, raws)
        rows.append((name, "|".join(expected or names), how))

    for i, n in enumerate(JAPANESE):
        add(f"euc{i:02d}.tar", gnu_tar, [n], "euc_jp", "EUC-JP, GNU tar")
        add(f"euc{i:02d}.zip", info_zip, [n], "euc_jp", "EUC-JP, Info-ZIP zip on Unix")
        add(f"euc{i:02d}.lzh", unix_lzh, [n], "euc_jp", "EUC-JP, LZH level 2 from UNIX")
        add(f"sjis{i:02d}.zip", dos_zip, [n], "cp932", "CP932, ZIP from MS-DOS")
        add(f"sjis{i:02d}.lzh", jlha, [n], None, "CP932, jlha")
        # A tar is a Unix host's: CP932 half-width kana that are also EUC-JP
        # level-1 kanji (ｶﾀｶﾅ is 鏡凝) read as the kanji.
        kanji = n.encode("cp932").decode("euc_jp") if n == "ｶﾀｶﾅ.txt" else None
        add(f"sjis{i:02d}.tar", gnu_tar, [n], "cp932",
            "CP932, GNU tar" + (": read as EUC-JP kanji" if kanji else ""), [kanji] if kanji else None)
    add("euc_folder.tar", gnu_tar, FOLDER, "euc_jp", "EUC-JP folder, GNU tar", ["写真/旅行.jpg", "写真/家族.jpg"])
    add("euc_folder.zip", info_zip, FOLDER, "euc_jp", "EUC-JP folder, Info-ZIP zip on Unix")
    add("sjis_folder.zip", dos_zip, FOLDER, "cp932", "CP932 folder, ZIP from MS-DOS")
    for i, n in enumerate(LATIN1):
        add(f"latin1_{i:02d}.tar", gnu_tar, [n], "latin-1", "Latin-1, GNU tar")
        add(f"latin1_{i:02d}.zip", info_zip, [n], "latin-1", "Latin-1, Info-ZIP zip on Unix")
    for i, n in enumerate(UTF8):
        add(f"utf8_{i:02d}.tar", bsd_tar, [n], "utf-8", "UTF-8, bsdtar")
        add(f"utf8_{i:02d}.zip", info_zip, [n], "utf-8", "UTF-8, Info-ZIP zip on Unix")
    with open(os.path.join(HERE, "MANIFEST.tsv"), "w") as f:
        f.write("fixture\tfiles (| between them)\tname bytes and tool\n")
        for row in rows:
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
