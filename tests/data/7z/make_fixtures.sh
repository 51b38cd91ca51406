#!/bin/sh
# Makes the 7z fixtures and the tar fixtures in bzip2, xz, lzma and zstd with
# the independent tools (7z of p7zip-full, GNU tar, bsdtar, bzip2, xz, zstd)
# from one small tree. Run from tests/data/7z; the tar fixtures go to ../tar.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src/sub" "$src/empty"
printf 'hello 7z\n' >"$src/a.txt"
python3 -c "
import random; random.seed(1)
open('$src/sub/data.bin','wb').write(bytes(random.getrandbits(8) for _ in range(1500))+b'abc'*3000)"
printf '日本語\n' >"$src/sub/日本語.txt"
ln -s a.txt "$src/link.txt"
touch -d 2024-01-02T03:04:05Z "$src"/* "$src"/sub/* "$src"/empty
here=$(pwd)
# 7z a adds to an archive that exists: start from none.
rm -f "$here"/*.7z "$here"/*.7z.0*
(cd "$src" &&
  for m in LZMA LZMA2 PPMd BZip2 Deflate; do 7z a -bd -snl -m0=$m "$here/tree_$m.7z" . >/dev/null; done &&
  7z a -bd -snl -mf=BCJ -m0=LZMA2 "$here/tree_BCJ.7z" . >/dev/null &&
  7z a -bd -v4k -mx=0 "$here/split.7z" . >/dev/null &&
  7z a -bd -pSecret "$here/encrypted_data.7z" a.txt sub >/dev/null &&
  7z a -bd -pSecret -mhe=on "$here/encrypted_headers.7z" a.txt >/dev/null)
# Hostile entries: an absolute name (7z -spf keeps it), a link out of the destination.
echo abs >/tmp/abs.txt
7z a -bd -spf "$here/evil_abs.7z" /tmp/abs.txt >/dev/null
rm /tmp/abs.txt
mkdir "$work/evil" && echo safe >"$work/evil/safe.txt" && ln -s ../../outside.txt "$work/evil/evil_link"
(cd "$work/evil" && 7z a -bd -snl "$here/evil_symlink.7z" safe.txt evil_link >/dev/null)
tar=$here/../tar
names="a.txt empty link.txt sub"
tar -C "$src" -cjf "$tar/tree_gnu.tar.bz2" $names
tar -C "$src" -cJf "$tar/tree_gnu.tar.xz" $names
tar -C "$src" --zstd -cf "$tar/tree_gnu.tar.zst" $names
bsdtar -C "$src" -cjf "$tar/tree_bsd.tbz" $names
bsdtar -C "$src" -cjf "$tar/tree_bsd.tbz2" $names
bsdtar -C "$src" -cJf "$tar/tree_bsd.txz" $names
bsdtar -C "$src" --zstd -cf "$tar/tree_bsd.tzst" $names
for i in $(seq 1 40); do echo "line $i of a single compressed file"; done >"$work/plain.txt"
bzip2 -c "$work/plain.txt" >"$tar/plain.txt.bz2"
xz -c "$work/plain.txt" >"$tar/plain.txt.xz"
xz -c --format=lzma "$work/plain.txt" >"$tar/plain.txt.lzma"
zstd -q -c "$work/plain.txt" >"$tar/plain.txt.zst"
