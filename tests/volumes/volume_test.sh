#!/bin/bash
# pelimoor-batch onto a real mounted volume, as users carry them:
#   volume_test.sh KIND BIN_DIR TESTDATA SAMPLES REFUSING_FS
# KIND: fat32 (an image through fusefat), exfat (an image on a loop device
# through exfat-fuse), ntfs (an image through ntfs-3g), or refuse-tmpfile,
# refuse-link, refuse-rename, refuse-chmod (our FUSE passthrough refusing
# that one call). On the volume: every sample extracts, copy and move work,
# an archive of links and one of names that FAT refuses fail alone while the
# next archive is extracted, a time before 1980 is clamped and reported, and
# kill -9 leaves no incomplete file under its own name.
# Needs root and /dev/fuse; exits 77 (skipped) saying why when a part is missing.
set -u
kind=$1 bin=$2 data=$3 samples=$4 refusing=$5
batch=$bin/pelimoor-batch

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting volumes needs root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is missing (Debian package $2)"; }
need python3 python3

work=$(mktemp -d /tmp/pelimoor-volume-$kind.XXXXXX)
mnt=$work/mnt loop=
mkdir -p "$mnt" "$work/in" "$work/ref" "$work/config"
unmount() {
    mountpoint -q "$mnt" && { fusermount3 -u "$mnt" 2>/dev/null || fusermount -u "$mnt" 2>/dev/null || umount "$mnt"; }
    [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null
    loop=
}
cleanup() {
    unmount
    rm -rf "$work"
}
trap cleanup EXIT

# Makes the volume and mounts it on $mnt; the FAT family folds case, keeps no
# links and no time before 1980.
fat_like=no links=yes
make_volume() {
    case $kind in
    fat32)
        need fusefat fusefat
        need mkfs.vfat dosfstools
        truncate -s 96M "$work/volume.img" && mkfs.vfat -F 32 "$work/volume.img" >/dev/null || return 1
        fat_like=yes links=no
        ;;
    exfat)
        need mount.exfat-fuse exfat-fuse
        need mkfs.exfat exfatprogs
        need losetup util-linux
        truncate -s 96M "$work/volume.img" && mkfs.exfat "$work/volume.img" >/dev/null || return 1
        fat_like=yes links=no
        ;;
    ntfs)
        need ntfs-3g ntfs-3g
        need mkfs.ntfs ntfs-3g
        truncate -s 96M "$work/volume.img" && mkfs.ntfs -F -Q "$work/volume.img" >/dev/null 2>&1 || return 1
        ;;
    refuse-*)
        need fusermount3 fuse3
        [ -x "$refusing" ] || skip "the passthrough was not built (libfuse3-dev missing)"
        mkdir -p "$work/lower"
        ;;
    esac
}
mount_volume() {
    case $kind in
    fat32) fusefat -o rw+ "$work/volume.img" "$mnt" >/dev/null 2>&1 ;;
    exfat)
        loop=$(losetup -f --show "$work/volume.img") || skip "no loop device"
        mount.exfat-fuse "$loop" "$mnt" >/dev/null 2>&1
        ;;
    ntfs) ntfs-3g "$work/volume.img" "$mnt" ;;
    refuse-*) "$refusing" "${kind#refuse-}" "$work/lower" "$mnt" ;;
    esac
}
make_volume || skip "the $kind volume could not be made"
mount_volume || skip "the $kind volume could not be mounted"
mountpoint -q "$mnt" || skip "the $kind volume could not be mounted"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
settings() { printf '[Pelimoor%%20Win32]\nFile=%s\n' "$1" >"$work/config/TRIVO.ini"; }
run() { XDG_CONFIG_HOME=$work/config "$batch" --verbose "$@" >"$work/log" 2>&1; }

# Every sample, against the same run onto the local disk. fusefat names
# only ASCII: there the samples with Japanese names fail alone, each for the
# name the volume refuses, and the run goes on.
settings 0
cp "$samples"/* "$work/in/"
run --mode 0 --out "$work/ref" "$work/in"/* || fail "the samples do not extract onto the local disk"
mkdir "$mnt/samples"
run --mode 0 --out "$mnt/samples" "$work/in"/*
rc=$?
for folder in "$work/ref"/*; do
    name=$(basename "$folder")
    if [ "$kind" = fat32 ] && printf '%s' "$name" | LC_ALL=C grep -q '[^ -~]'; then
        [ ! -e "$mnt/samples/$name" ] || fail "fusefat took the name $name after all"
        continue
    fi
    diff -r "$folder" "$mnt/samples/$name" >/dev/null || fail "$name does not extract the same onto $kind"
done
if [ "$kind" = fat32 ]; then
    grep -q "volume refuses the destination's name" "$work/log" || fail "no reason for the names fusefat refuses"
fi
if [ "$kind" = fat32 ]; then [ $rc = 1 ] || fail "samples onto fusefat: exit $rc, not 1"; else [ $rc = 0 ] || fail "samples: exit $rc"; fi

# Copy and move: the archive lands in its folder, byte for byte.
for action in 1 2; do
    settings $action
    out=$mnt/post$action
    mkdir "$out"
    cp "$data/volumes/next.zip" "$work/in/post.zip"
    run --mode 0 --out "$out" "$work/in/post.zip" || fail "post action $action: exit $?: $(cat "$work/log")"
    cmp -s "$data/volumes/next.zip" "$out/POST/post.zip" || fail "post action $action: no copy in the folder"
    if [ $action = 2 ]; then [ ! -e "$work/in/post.zip" ] || fail "move kept the archive"; fi
    [ -z "$(ls -A "$out/POST" | grep '^\.pm')" ] || fail "post action $action left a temporary"
done

# What the volume cannot hold fails that archive alone: it stays (the delete
# action does not touch it), and the next archive is extracted and deleted.
settings 3
for fixture in links.tar names.zip old_times.tar; do
    out=$mnt/${fixture%%.*}
    mkdir "$out"
    cp "$data/volumes/$fixture" "$data/volumes/next.zip" "$work/in/"
    run --mode 1 --out "$out" "$work/in/$fixture" "$work/in/next.zip"
    rc=$?
    holds=yes
    case $fixture in
    links.tar) [ $links = yes ] || holds=no ;;
    *) [ $fat_like = no ] || holds=no ;;
    esac
    if [ $holds = yes ]; then
        [ $rc = 0 ] || fail "$fixture onto $kind: exit $rc: $(cat "$work/log")"
        [ ! -e "$work/in/$fixture" ] || fail "$fixture was extracted whole, yet not deleted"
    else
        [ $rc = 1 ] || fail "$fixture onto $kind: exit $rc, not 1: $(cat "$work/log")"
        [ -e "$work/in/$fixture" ] || fail "$fixture failed, yet it was deleted"
        grep -q "cannot hold" "$work/log" || fail "$fixture: no reason in the report: $(cat "$work/log")"
    fi
    [ ! -e "$work/in/next.zip" ] || fail "the archive after $fixture was not extracted and deleted"
    cmp -s "$out/next/next.txt" <(printf 'the next archive\n') || fail "the archive after $fixture was not extracted"
    case $fixture in
    links.tar)
        for f in file.txt hardlink.txt after.txt; do
            cmp -s "$out/links/$f" <(tar -xOf "$data/volumes/links.tar" "links/${f/hardlink/file}") ||
                fail "links.tar: $f is not there as the archive holds it"
        done
        ;;
    names.zip)
        cmp -s "$out/names/ok.txt" <(printf 'content of names/ok.txt\n') || fail "names.zip: ok.txt is missing"
        if [ $fat_like = yes ]; then
            left=$(ls "$out/names" | grep -v -x -e ok.txt -e Case.txt)
            [ -z "$left" ] || fail "names.zip: names FAT refuses were written: $left"
        fi
        ;;
    old_times.tar)
        # What the volume keeps, not what the kernel remembers: mounted again.
        unmount
        mount_volume && mountpoint -q "$mnt" || fail "the $kind volume does not mount again"
        [ "$(stat -c %Y "$out/old/2010.txt")" = 1262304000 ] || fail "old_times.tar: 2010.txt lost its time"
        if [ $fat_like = yes ]; then
            grep -q "before 1980" "$work/log" || fail "old_times.tar: the clamped time is not reported"
            [ "$(stat -c %Y "$out/old/1975.txt")" -ge 315500000 ] || fail "old_times.tar: the time was not clamped"
        fi
        ;;
    esac
done

# kill -9 at several moments of the run: whatever stands under a name of the
# archive is complete. The moments are fractions of a whole run onto this volume.
python3 - "$work/big.zip" <<'EOF'
import random, sys, zipfile
random.seed(7)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(3):
        z.writestr("big/part%d.bin" % i, random.randbytes(12 << 20))
EOF
settings 0
mkdir "$work/bigref" "$mnt/whole"
run --mode 1 --out "$work/bigref" "$work/big.zip" || fail "big.zip does not extract onto the local disk"
start=$(date +%s%N)
run --mode 1 --out "$mnt/whole" "$work/big.zip" || fail "big.zip does not extract onto $kind"
whole=$((($(date +%s%N) - start) / 1000000))
echo "a whole run of big.zip onto $kind: $whole ms"
for percent in 10 30 50 70 90; do
    out=$mnt/kill$percent
    mkdir "$out"
    XDG_CONFIG_HOME=$work/config "$batch" --mode 1 --out "$out" "$work/big.zip" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk "BEGIN { print $whole * $percent / 100000 }")"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    echo "kill -9 at $percent%: $(ls "$out/big" 2>/dev/null | wc -l) of 3 files named," \
        "$(ls -A "$out/big" 2>/dev/null | grep -c '^\.pm') temporaries left"
    for f in "$out"/big/*; do
        [ -e "$f" ] || continue
        cmp -s "$f" "$work/bigref/big/$(basename "$f")" || fail "kill -9 at $percent% left an incomplete $(basename "$f")"
    done
done

unmount
[ $failures = 0 ] || exit 1
echo "all checks passed on $kind"
