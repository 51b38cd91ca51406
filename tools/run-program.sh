#!/usr/bin/env bash
# Starts the program from the build tree. Without a display it runs the
# command-line batch on the shipped samples instead and says how to start the window.
set -eu
build=${1:-build}
bin=$build/bin
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$bin/trivo32" ]; then
  exec "$bin/trivo32"
fi
if [ -x "$bin/pelimoor-batch" ]; then
  out=$(mktemp -d /tmp/pelimoor-samples.XXXXXX)
  echo "No display: extracting the samples with pelimoor-batch into $out"
  "$bin/pelimoor-batch" --out "$out" samples/* || true
  echo; echo "Extracted tree:"; (cd "$out" && find . -mindepth 1 | sort)
  echo; echo "To start the window: run $bin/trivo32 on a desktop, or xvfb-run $bin/trivo32."
  exit 0
fi
echo "The window program is not built yet; nothing to start." >&2
exit 1
