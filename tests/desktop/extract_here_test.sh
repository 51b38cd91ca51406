#!/bin/sh
# Extract here from the file managers: the KDE service menu, the Nemo actions
# and the desktop actions are well formed, name only MIME types the program
# claims, and their commands, run as the file manager runs them (%F: the
# chosen files), extract two archives next to themselves.
# Usage: extract_here_test.sh BIN_DIR DATA_DIR TRIVO32_DESKTOP SERVICE_MENU NEMO_ACTION...
set -eu
bin=$(cd "$1" && pwd) data=$2 desktop=$3 servicemenu=$4
shift 4
status=0
fail() { echo "FAIL: $*"; status=1; failed=1; }

# The value of KEY in GROUP of an ini-style FILE.
value() { awk -v g="[$2]" -v k="$3" '
  /^\[/ { in_group = ($0 == g); next }
  in_group && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$1"; }

claimed=$(value "$desktop" "Desktop Entry" MimeType)
# Every MIME type of a context-menu file is one the program claims.
check_mimes() {
  for m in $(echo "$2" | tr ';' ' '); do
    case ";$claimed" in *";$m;"*) ;; *) fail "$1: $m is not claimed by $desktop" ;; esac
  done
  [ -n "$2" ] || fail "$1: no MIME types"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/runtime"
export PATH="$bin:$PATH"

# Runs EXEC with %F as two archives in a fresh folder; checks what came out.
run_exec() {
  name=$1 exec=$2 failed=0
  dir="$work/run-$(echo "$name" | tr -c 'A-Za-z0-9\n' '_')"
  mkdir -p "$dir/with space"
  cp "$data/lzh/h1_tree.lzh" "$dir/with space/tree one.lzh"
  cp "$data/zip/tree_deflate.zip" "$dir/two.zip"
  case "$exec" in *" %F") ;; *) fail "$name: Exec does not end in %F: $exec"; return ;; esac
  # The program and its options, then the chosen files (no shell parsing of them).
  set -- ${exec% %F} "$dir/with space/tree one.lzh" "$dir/two.zip"
  command -v "$1" >/dev/null || { fail "$name: $1 not found"; return; }
  (cd "$work" && "$@" 2>"$work/stderr") || { fail "$name: exit status $?"; cat "$work/stderr"; return; }
  case "$exec" in
  *--extract-here-no-folder*)
    [ -f "$dir/with space/dir1/sub/deep.txt" ] || fail "$name: tree one.lzh not extracted into its folder"
    [ -f "$dir/dir1/sub/deep.txt" ] || fail "$name: two.zip not extracted into its folder" ;;
  *)
    # Mode 0 names the new folder after the archive, in capitals.
    [ -f "$dir/with space/TREE ONE/dir1/sub/deep.txt" ] || fail "$name: no folder 'TREE ONE' next to tree one.lzh"
    [ -f "$dir/TWO/dir1/sub/deep.txt" ] || fail "$name: no folder 'TWO' next to two.zip" ;;
  esac
  [ ! -e "$XDG_CONFIG_HOME/TRIVO.ini" ] || fail "$name: settings written"
  [ "$failed" = 1 ] || echo "ok: $name"
}

# The KDE service menu.
[ "$(value "$servicemenu" "Desktop Entry" Type)" = Service ] || fail "$servicemenu: Type is not Service"
[ -n "$(value "$servicemenu" "Desktop Entry" X-KDE-ServiceTypes)" ] || fail "$servicemenu: no X-KDE-ServiceTypes"
check_mimes "$servicemenu" "$(value "$servicemenu" "Desktop Entry" MimeType)"
for action in $(value "$servicemenu" "Desktop Entry" Actions | tr ';' ' '); do
  for key in Name 'Name[ja]' Icon Exec; do
    [ -n "$(value "$servicemenu" "Desktop Action $action" "$key")" ] || fail "$servicemenu: $action has no $key"
  done
  run_exec "service menu $action" "$(value "$servicemenu" "Desktop Action $action" Exec)"
done

# The Nemo actions.
for nemo in "$@"; do
  for key in Name 'Name[ja]' Exec Selection Icon-Name; do
    [ -n "$(value "$nemo" "Nemo Action" "$key")" ] || fail "$nemo: no $key"
  done
  check_mimes "$nemo" "$(value "$nemo" "Nemo Action" Mimetypes)"
  run_exec "nemo $(basename "$nemo")" "$(value "$nemo" "Nemo Action" Exec)"
done

# The desktop actions of the program's own desktop file.
for action in $(value "$desktop" "Desktop Entry" Actions | tr ';' ' '); do
  run_exec "desktop action $action" "$(value "$desktop" "Desktop Action $action" Exec)"
done
exit $status
