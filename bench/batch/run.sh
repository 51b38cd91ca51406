#!/usr/bin/env bash
# pelimoor-batch (mode 0) on COUNT small archives against a shell loop that
# runs bsdtar on each archive into its own new folder, side by side in one run.
# Prints both times, the ratio (bar 1.10; exit 1 above it) and the engine's own
# cost per archive (everything but the library calls).
#   bench/batch/run.sh [BUILD_DIR] [COUNT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
count=${2:-1000}
batch=$build/bin/pelimoor-batch
for tool in "$batch" "$build/bin/libunlha32.so" "$build/bin/libunzip32.so" "$build/bin/libtar32.so"; do
  [ -e "$tool" ] || { echo "missing $tool: build pelimoor-batch unlha32 unzip32 tar32 first" >&2; exit 2; }
done
command -v bsdtar >/dev/null || { echo "bsdtar is missing (Debian package libarchive-tools)" >&2; exit 2; }

work=$(mktemp -d /tmp/pelimoor-bench-batch.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_archives.py" "$count" "$work/in"
export XDG_CONFIG_HOME=$work/config   # default settings; nothing of the user's is read
mkdir -p "$work/config"

now() { date +%s.%N; }
shell_loop() {
  local out=$1 f name
  mkdir -p "$out"
  for f in "$work"/in/*; do
    name=${f##*/}; name=${name%%.*}
    mkdir "$out/$name"
    bsdtar -xf "$f" -C "$out/$name"
  done
}
pelimoor() {
  mkdir -p "$1"
  "$batch" --stats --out "$1" "$work"/in/* >"$work/log.txt" 2>"$work/stats.txt"
}

# One warm-up of each, then alternate runs and keep the best of three.
shell_loop "$work/warm-shell"; pelimoor "$work/warm-batch"; rm -rf "$work"/warm-*
best_shell=999999; best_batch=999999
for round in 1 2 3; do
  t0=$(now); shell_loop "$work/shell$round"; t1=$(now)
  pelimoor "$work/batch$round"; t2=$(now)
  best_shell=$(awk -v a="$t0" -v b="$t1" -v m="$best_shell" 'BEGIN { d = b - a; print (d < m ? d : m) }')
  best_batch=$(awk -v a="$t1" -v b="$t2" -v m="$best_batch" 'BEGIN { d = b - a; print (d < m ? d : m) }')
  cp "$work/stats.txt" "$work/stats$round.txt"
  rm -rf "$work/shell$round" "$work/batch$round"
done
tail -1 "$work/log.txt" | grep -q '全て終了しました' || { echo "the batch did not finish:"; tail -5 "$work/log.txt"; exit 1; }
ratio=$(awk -v b="$best_batch" -v s="$best_shell" 'BEGIN { print b / s }')
printf 'archives: %d (LZH, ZIP, tar.gz mixed)\n' "$count"
printf 'shell loop with bsdtar: %.3f s\n' "$best_shell"
printf 'pelimoor-batch mode 0:  %.3f s\n' "$best_batch"
printf 'ratio: %.3f (bar 1.10)\n' "$ratio"
sed 's/^pelimoor-batch: /engine: /' "$work/stats3.txt"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }' 
