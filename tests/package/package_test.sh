#!/bin/sh
# Builds the Debian package of this build tree, installs it on this machine
# with apt-get, runs the installed programs, removes the package (purge) and
# checks that nothing of it is left. Needs root; skipped (77) otherwise, and
# when a pelimoor package is already installed, which it leaves alone.
# Usage: package_test.sh BUILD_DIR SAMPLES_DIR
set -eu
build=$1
samples=$2
skip=77

if [ "$(id -u)" != 0 ]; then
  echo "package test: needs root (it installs the package); skipped"
  exit $skip
fi
for tool in apt-get dpkg-query cpack flock; do
  command -v "$tool" >/dev/null || { echo "package test: $tool missing; skipped"; exit $skip; }
done

# One package test at a time on this machine.
exec 9>/tmp/pelimoor-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' pelimoor 2>/dev/null | grep -q 'ok installed'; then
  echo "package test: a pelimoor package is installed here already; skipped"
  exit $skip
fi

work=$(mktemp -d /tmp/pelimoor-package-XXXXXX)
installed=no
window=
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null || true
  if [ $installed = yes ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 pelimoor >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test: FAILED: $*"
  exit 1
}

echo "== building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/pelimoor_*.deb)
dpkg-deb -f "$deb" Package Version Depends Recommends
# Depends: only what the programs cannot run without; the fonts and Qt's
# translations are recommended.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in fonts-ipafont-mincho fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n; do
  case ", $depends," in *", $p,"* | *", $p "*) fail "$p is a dependency" ;; esac
  case ", $recommends," in *", $p,"*) ;; *) fail "$p is not recommended" ;; esac
done
for p in libqt6widgets6 libqt6network6 libarchive13; do
  case "$depends" in *"$p"*) ;; *) fail "$p missing from Depends: $depends" ;; esac
done

echo "== apt-get install ./$(basename "$deb")"
installed=yes
(cd "$work/package" && DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=300 \
  "./$(basename "$deb")") >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
dpkg-query -L pelimoor | sort >"$work/files"
libdir=$(grep '/pelimoor/libunlha32.so$' "$work/files" | sed 's#/libunlha32.so$##')
[ -n "$libdir" ] || fail "no private library folder in the package"
for f in /usr/bin/trivo32 /usr/bin/pelimor /usr/bin/pelimoor-batch /usr/share/pelimoor/TRIVO.html \
         /usr/share/man/man1/pelimoor-batch.1.gz /usr/share/man/man1/trivo32.1.gz /usr/share/man/man1/pelimor.1.gz \
         /usr/share/doc/pelimoor/copyright /usr/share/doc/pelimoor/changelog.gz /usr/share/mime/packages/pelimoor.xml \
         /usr/share/applications/org.pelimoor.trivo32.desktop /usr/share/applications/org.pelimoor.pelimor.desktop \
         /usr/share/metainfo/org.pelimoor.trivo32.metainfo.xml /usr/share/icons/hicolor/scalable/apps/pelimoor.svg \
         /usr/share/icons/hicolor/48x48/apps/pelimoor.png /usr/share/kio/servicemenus/pelimoor-extract-here.desktop \
         /usr/share/nemo/actions/pelimoor-extract-here.nemo_action \
         /usr/share/nemo/actions/pelimoor-extract-here-no-folder.nemo_action; do
  [ -f "$f" ] || fail "$f not installed"
done
# Every picture the help document shows is installed beside it.
pictures=$(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' /usr/share/pelimoor/TRIVO.html)
[ -n "$pictures" ] || fail "the help document shows no picture"
for picture in $pictures; do
  [ -f "/usr/share/pelimoor/$picture" ] || fail "help picture $picture not installed"
done
for lib in unlha32 unzip32 ish32 unarj32j tar32 cab32 un7zip32 unrar32; do
  [ -f "$libdir/lib$lib.so" ] || fail "lib$lib.so not in $libdir"
done
case "$libdir" in /usr/lib/*/pelimoor | /usr/lib/pelimoor) ;; *) fail "library folder $libdir" ;; esac

echo "== desktop databases refreshed by the triggers"
grep -q '^application/x-lha=.*org\.pelimoor\.trivo32\.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "mimeinfo.cache does not offer trivo32 for application/x-lha"
grep -q '^text/x-ish=.*org\.pelimoor\.trivo32\.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "mimeinfo.cache does not offer trivo32 for text/x-ish"
# TRIVO32 is the default opener: Pelimor claims no type, and stays in the menu.
! grep -q 'org\.pelimoor\.pelimor\.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "mimeinfo.cache offers pelimor as an opener"
grep -q '^Exec=pelimor %F$' /usr/share/applications/org.pelimoor.pelimor.desktop || fail "pelimor no longer offered"
for type in application/x-7z-compressed application/vnd.rar application/x-xz-compressed-tar application/zstd; do
  grep -q "^$type=.*org\.pelimoor\.trivo32\.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "mimeinfo.cache does not offer trivo32 for $type"
done
[ -f /usr/share/mime/text/x-ish.xml ] || fail "the MIME database does not know text/x-ish"
grep -q '\*\.ish' /usr/share/mime/globs2 || fail "the MIME globs lack *.ish"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/out"
chmod 700 "$XDG_RUNTIME_DIR"

echo "== the installed pelimoor-batch on the samples"
count=$(ls "$samples" | wc -l)
/usr/bin/pelimoor-batch --out "$work/out" "$samples"/* >"$work/batch.log" 2>&1 ||
  { cat "$work/batch.log"; fail "pelimoor-batch exited with $?"; }
ok=$(grep -c '解凍正常終了しました' "$work/batch.log" || true)
[ "$ok" = "$count" ] || { cat "$work/batch.log"; fail "$ok of $count samples extracted"; }
tail -n 1 "$work/batch.log" | grep -q '全て終了しました' || fail "the run did not end with 全て終了しました"
[ -n "$(ls -A "$work/out")" ] || fail "nothing extracted"
echo "$ok of $count samples extracted"

# Starts the installed trivo32 offscreen in the samples folder, waits until its
# window is shown, ends it, and leaves its start-up lines in $work/window.log.
start_window() {
  (cd "$samples" && QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='pelimoor.startup.info=true' \
    exec /usr/bin/trivo32) >"$work/window.log" 2>&1 &
  window=$!
  for _ in $(seq 1 300); do
    grep -q 'main window shown' "$work/window.log" && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
  done
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  window=
  cat "$work/window.log"
  grep -q 'main window shown: yes' "$work/window.log" || fail "trivo32 did not show its window"
  grep -q "library folder: $libdir\$" "$work/window.log" || fail "trivo32 looked for its libraries elsewhere"
}

echo "== the installed trivo32, offscreen, up to its window"
start_window
found=$(grep -c ': found, version' "$work/window.log" || true)
[ "$found" = 8 ] || fail "trivo32 found $found of the eight libraries"

echo "== a second start hands its archive to the running window and ends"
first=$(ls "$samples" | head -n 1)
(cd "$samples" && QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='pelimoor.startup.info=true' \
  exec /usr/bin/trivo32) >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 1 300); do
  grep -q 'main window shown' "$work/window.log" && break
  sleep 0.1
done
(cd "$samples" && QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='pelimoor.startup.info=true' \
  timeout 60 /usr/bin/trivo32 "$first") >"$work/second.log" 2>&1 || { cat "$work/second.log"; fail "the second start exited with $?"; }
grep -q 'archives handed to the running window' "$work/second.log" || { cat "$work/second.log"; fail "the second start opened a window of its own"; }
kill "$window"
wait "$window" 2>/dev/null || true
window=

echo "== Extract here on two archives, as the file managers run it"
mkdir -p "$work/here/two words"
cp "$samples/$first" "$work/here/two words/"
second=$(ls "$samples" | sed -n 2p)
cp "$samples/$second" "$work/here/"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/kio/servicemenus/pelimoor-extract-here.desktop | head -n 1)
[ "$exec_line" = "trivo32 --extract-here %F" ] || fail "service menu command: $exec_line"
QT_QPA_PLATFORM=offscreen timeout 60 trivo32 --extract-here "$work/here/two words/$first" "$work/here/$second" \
  >"$work/here.log" 2>&1 || { cat "$work/here.log"; fail "Extract here exited with $?"; }
[ "$(ls "$work/here/two words" | wc -l)" = 2 ] || fail "no folder next to $first"
[ "$(ls "$work/here" | wc -l)" = 3 ] || fail "no folder next to $second"

echo "== a library missing from the library folder: that family only is unavailable"
mv "$libdir/libcab32.so" "$work/libcab32.so"
start_window
found=$(grep -c ': found, version' "$work/window.log" || true)
[ "$found" = 7 ] || fail "with CAB32 gone trivo32 found $found libraries"
grep -q 'CAB32.DLL: not found' "$work/window.log" || fail "CAB32 not reported missing"
rm -rf "$work/out" && mkdir "$work/out"
status=0
/usr/bin/pelimoor-batch --out "$work/out" "$samples"/* >"$work/batch.log" 2>&1 || status=$?
mv "$work/libcab32.so" "$libdir/libcab32.so"
[ $status = 1 ] || { cat "$work/batch.log"; fail "pelimoor-batch without CAB32 exited with $status, not 1"; }
ok=$(grep -c '解凍正常終了しました' "$work/batch.log" || true)
[ "$ok" = $((count - 1)) ] || { cat "$work/batch.log"; fail "without CAB32 $ok of $count samples extracted"; }

echo "== apt-get purge pelimoor"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=300 pelimoor >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get purge"; }
installed=no
if dpkg-query -W -f='${Status}' pelimoor 2>/dev/null | grep -q 'installed'; then
  fail "dpkg still knows pelimoor"
fi
left=
while read -r path; do
  [ -f "$path" ] || [ -L "$path" ] && left="$left $path"
done <"$work/files"
[ -z "$left" ] || fail "left behind:$left"
for d in "$libdir" /usr/share/pelimoor /usr/share/doc/pelimoor; do
  [ ! -e "$d" ] || fail "$d left behind"
done
! grep -q 'org\.pelimoor\.' /usr/share/applications/mimeinfo.cache 2>/dev/null || fail "mimeinfo.cache still names the programs"
[ ! -e /usr/share/mime/text/x-ish.xml ] || fail "the MIME database still knows text/x-ish"
echo "package test: passed"
