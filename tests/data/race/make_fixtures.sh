#!/bin/sh
# Remakes the race fixtures: four files of 3,033,396 bytes, archived by the
# format tools (zip, lha, arj, gcab, GNU tar, 7z).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 -c "
for i in range(4):
    open('part%d.bin' % i, 'wb').write((b'part %d of the race fixture\n' % i) * (3 * 1024 * 1024 // 28 + 1))
"
rm -f "$here"/big.zip "$here"/big.lzh "$here"/big.arj "$here"/big.cab "$here"/big.tar.gz "$here"/big.7z
zip -9 -q "$here/big.zip" part*.bin
lha -ao7q "$here/big.lzh" part*.bin
arj a -m1 -y "$here/big.arj" part*.bin >/dev/null
gcab -c -z "$here/big.cab" part*.bin
tar czf "$here/big.tar.gz" part*.bin
7z a -mx=9 -bd -bso0 "$here/big.7z" part*.bin
