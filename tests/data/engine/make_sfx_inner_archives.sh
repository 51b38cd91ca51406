#!/bin/sh
# Builds the self-extractor-like fixtures whose archive holds another archive:
# the 512-byte DOS stub of SFX_MZ.EXE put in front of a real ZIP, ARJ or CAB
# that ships payload/inner.lzh (stored, so its LZH headers show in the file),
# and of an LZH that ships payload/inner.zip. The inner .lzh holds a file of
# 40,000 random bytes, so that in the cabinet it spans two data blocks.
# Needs lha (jlha-utils), zip, arj, gcab and python3.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
head -c 512 "$here/SFX_MZ.EXE" > stub.bin
mkdir -p src payload lzh/payload
printf 'first file of the inner archive\n' > src/a.txt
python3 -c "
import random; r = random.Random(24)
open('src/noise.bin', 'wb').write(bytes(r.getrandbits(8) for _ in range(40000)))"
(cd src && lha aqz ../payload/inner.lzh a.txt noise.bin)
touch -d '2020-01-02 03:04:05' payload/inner.lzh payload

zip -q -0 -X outer.zip payload/inner.lzh
cat stub.bin outer.zip > "$here/zip_sfx_inner_lzh.exe"
zip -q -A "$here/zip_sfx_inner_lzh.exe" # offsets counted from the file's start

arj a -m0 -y outer.arj payload/inner.lzh > /dev/null
cat stub.bin outer.arj > "$here/arj_sfx_inner_lzh.exe"

gcab -c outer.cab payload/inner.lzh # offsets count from "MSCF": nothing to fix
cat stub.bin outer.cab > "$here/cab_sfx_inner_lzh.exe"

(cd src && zip -q -X ../lzh/payload/inner.zip a.txt)
touch -d '2020-01-02 03:04:05' lzh/payload/inner.zip
(cd lzh && lha aqz ../outer.lzh payload/inner.zip)
cat stub.bin outer.lzh > "$here/lzh_sfx_inner_zip.exe"
