#!/bin/sh
# Renders the main window offscreen at its design size and at 1.5 times it.
# Usage: tools/render-window.sh [BUILD_DIR] [OUT_DIR]
set -e
build=${1:-build}
out=${2:-docs/images}
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
"$build/bin/render-main-window" "$out/main-window-design.png"
QT_SCALE_FACTOR=1.5 "$build/bin/render-main-window" "$out/main-window.png"
