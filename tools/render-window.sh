#!/bin/sh
# Renders the main window and its dialogs offscreen at their design size, once
# at 1.5 times (the pictures of the README) and once at 1:1 ("-design"; the
# help document shows these, copied without the suffix to app/help/images).
# Usage: tools/render-window.sh [BUILD_DIR] [OUT_DIR]
# A dialog that this build does not have yet is left out.
set -e
build=${1:-build}
out=${2:-docs/images}
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
for form in main default option mkdir about font; do
  case $form in
    main) name=main-window ;;
    font) name=font-dialog ;;
    *) name=$form-dialog ;;
  esac
  if "$build/bin/render-main-window" --form $form "$out/$name-design.png" 2>/dev/null; then
    QT_SCALE_FACTOR=1.5 "$build/bin/render-main-window" --form $form "$out/$name.png"
  else
    echo "$form: not built, left out"
  fi
done
