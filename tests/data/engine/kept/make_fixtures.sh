#!/usr/bin/env bash
# Makes the archives of this folder with the format tools themselves (Info-ZIP
# zip, GNU tar, lha, arj): the cases in which an entry is placed, refused
# or meets another one, each one an archive a user could be handed.
#   rel.*        main.c and ../shared/lib.c, added from inside the project
#   abs_links.*  etc/hostname and etc/localtime -> /usr/share/zoneinfo/Asia/Tokyo
#   fifo.tar     a file and a FIFO
#   case.*       README.TXT and readme.txt, each with its own content
#   nfc_nfd.*    ガイド.txt composed (as Windows writes it) and decomposed (as a
#                Mac does), each with its own content (lha and gcab cannot
#                store the two names apart)
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC
stamp() { find "$1" -exec touch -h -d '2020-02-02 12:00:00' {} +; }

mkdir -p "$work/project" "$work/shared"
echo 'int main(void) { return lib(); }' >"$work/project/main.c"
echo 'int lib(void) { return 0; }' >"$work/shared/lib.c"
stamp "$work"
(
  cd "$work/project"
  rm -f "$out/rel.zip" "$out/rel.tar" "$out/rel.lzh"
  zip -q -X "$out/rel.zip" main.c ../shared/lib.c
  tar --format=gnu --owner=0 --group=0 -P -cf "$out/rel.tar" main.c ../shared/lib.c
  lha aq "$out/rel.lzh" main.c ../shared/lib.c
)

mkdir -p "$work/root/etc"
echo host >"$work/root/etc/hostname"
ln -s /usr/share/zoneinfo/Asia/Tokyo "$work/root/etc/localtime"
mkfifo "$work/root/etc/initctl"
stamp "$work/root"
(
  cd "$work/root"
  rm -f "$out/abs_links.zip" "$out/abs_links.tar" "$out/fifo.tar"
  zip -q -y -X -r "$out/abs_links.zip" etc/hostname etc/localtime
  tar --format=gnu --owner=0 --group=0 -cf "$out/abs_links.tar" etc/hostname etc/localtime
  tar --format=gnu --owner=0 --group=0 -cf "$out/fifo.tar" etc/hostname etc/initctl
)

composed=$(printf '\xe3\x82\xac\xe3\x82\xa4\xe3\x83\x89.txt')
decomposed=$(printf '\xe3\x82\xab\xe3\x82\x99\xe3\x82\xa4\xe3\x83\x88\xe3\x82\x99.txt')
mkdir -p "$work/nf"
echo 'written on Windows' >"$work/nf/$composed"
echo 'written on a Mac' >"$work/nf/$decomposed"
stamp "$work/nf"
(
  cd "$work/nf"
  rm -f "$out"/nfc_nfd.*
  zip -q -X "$out/nfc_nfd.zip" "$composed" "$decomposed"
  tar --format=gnu --owner=0 --group=0 -cf "$out/nfc_nfd.tar" "$composed" "$decomposed"
  arj a -y "$out/nfc_nfd.arj" "$composed" "$decomposed" >/dev/null
)

mkdir -p "$work/case"
echo 'upper case' >"$work/case/README.TXT"
echo 'lower case' >"$work/case/readme.txt"
stamp "$work/case"
(
  cd "$work/case"
  rm -f "$out"/case.*
  zip -q -X "$out/case.zip" README.TXT readme.txt
  tar --format=gnu --owner=0 --group=0 -cf "$out/case.tar" README.TXT readme.txt
)
