#!/usr/bin/env python3
"""Writes escape_names.tar (run once; the output is committed)."""
import io, os, tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
MTIME = 946684800

# Names holding what a terminal obeys: an OSC title, CSI sequences, CR, LF,
# BEL, DEL and the C1 CSI (U+009B). The links point outside and are refused,
# so their names reach the report; the last entry names what the progress
# line shows at the start of the next archive.
FILES = [
    "\x1b]0;pwned\x07title.txt",
    "\x1b[2J\x1b[Hclear.txt",
    "cr\rforged.txt",
]
LINKS = [
    "lf\nforged line",
    "c1\u009b2Jcsi\x7f",
    "\x1b[31mred\x1b[0m",
    "\x1b]2;last\x07",
]

buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w", format=tarfile.PAX_FORMAT, encoding="utf-8") as tf:
    for name in FILES:
        data = b"hostile name\n"
        info = tarfile.TarInfo(name)
        info.mtime, info.mode, info.size = MTIME, 0o644, len(data)
        tf.addfile(info, io.BytesIO(data))
    # A file entry named only "./" that holds data: the archive fails, so
    # --verbose prints its report.
    info = tarfile.TarInfo("./")
    info.mtime, info.mode, info.size = MTIME, 0o644, 5
    tf.addfile(info, io.BytesIO(b"data\n"))
    for name in LINKS:
        info = tarfile.TarInfo(name)
        info.type, info.linkname, info.mtime = tarfile.SYMTYPE, "../../outside", MTIME
        tf.addfile(info)
with open(os.path.join(HERE, "escape_names.tar"), "wb") as f:
    f.write(buf.getvalue())
