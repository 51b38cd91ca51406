#!/usr/bin/env python3
"""Writes MSZIP cabinets for the file records themselves:
many_records.cab, 2600 files "many\\NNNN.txt" (file N holds "N\\n") in one
folder, so that the records (78 KB) fill more than a read of the header area;
and repeated_names.cab: "a.txt" twice ("first\\n", then "second\\n"), then
"dir\\x.txt" ("one\\n") and "dir/x.txt" ("two\\n"), two stored names of one path.
Usage: make_records.py OUTPUT_FOLDER"""
import sys
from pathlib import Path

from make_mszip import cabinet


def main():
    out = Path(sys.argv[1])
    many = [("many\\%04d.txt" % n, b"%d\n" % n) for n in range(2600)]
    (out / "many_records.cab").write_bytes(cabinet([many]))
    repeated = [("a.txt", b"first\n"), ("a.txt", b"second\n"), ("dir\\x.txt", b"one\n"), ("dir/x.txt", b"two\n")]
    (out / "repeated_names.cab").write_bytes(cabinet([repeated]))


if __name__ == "__main__":
    main()
