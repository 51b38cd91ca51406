#!/bin/sh
# Runs the damage test of every family at once, one process per family and
# seed, each for SECONDS seconds. Usage: run_damage.sh BUILD_DIR OUT_DIR [SECONDS] [SEEDS]
set -eu
build=$1
out=$2
seconds=${3:-1800}
seeds=${4:-"1 2"}
top=$(cd "$(dirname "$0")/../.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$out"
pids=""
for family in lzh zip cab tar arj ish 7z rar; do
  for seed in $seeds; do
    "$build/bin/damage_test" --family "$family" --seed "$seed" --seconds "$seconds" \
      --data "$top/tests/data" --out "$out/seed$seed" >"$out/$family-seed$seed.log" 2>&1 &
    pids="$pids $!"
  done
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done
tail -n 3 "$out"/*.log
exit $status
