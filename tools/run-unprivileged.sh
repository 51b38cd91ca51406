#!/bin/sh
# Runs a test program as the unprivileged user 65534 (nobody) when the suite
# runs as root, so that the tests of what a user without rights meets (a
# folder that cannot be written, a file that cannot be deleted) run in a root
# CI too. As any other user the regular run covers them: exit 77 (skipped).
#
#   run-unprivileged.sh [--gtest] DATA_DIR PROGRAM [ARG...]
#
# DATA_DIR must be readable by that user. With --gtest, a test that skips
# itself fails the run: these tests are here because they must not skip.
set -u
gtest=0
if [ "${1:-}" = --gtest ]; then
  gtest=1
  shift
fi
data=$1
shift
if [ "$(id -u)" != 0 ]; then
  echo "not root: the regular run covers these tests"
  exit 77
fi
if ! command -v setpriv >/dev/null 2>&1; then
  echo "setpriv (util-linux) is missing"
  exit 77
fi
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}
for path in "$1" "$data"; do
  if ! as_nobody test -r "$path"; then
    echo "user 65534 cannot reach $path: these tests cannot run unprivileged here"
    exit 77
  fi
done
home=$(mktemp -d /tmp/pelimoor-unprivileged-XXXXXX) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/runtime"
chmod 0700 "$home/runtime"
chown -R 65534:65534 "$home"
log="$home/log"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR=/tmp \
  as_nobody "$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" = 0 ] && [ "$gtest" = 1 ] && grep -q '^\[  SKIPPED \]' "$log"; then
  echo "a test skipped itself although it runs unprivileged"
  exit 1
fi
exit "$status"
