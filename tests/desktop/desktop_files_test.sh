#!/bin/sh
# The desktop files, the AppStream metainfo and the MIME type pass the
# validators of desktop-file-utils, appstream and shared-mime-info.
# Usage: desktop_files_test.sh MIME_XML DESKTOP_OR_METAINFO_FILE...
set -eu
mime=$1
shift
status=0
for f in "$@"; do
  case "$f" in
  *.desktop) desktop-file-validate "$f" || status=1 ;;
  *.metainfo.xml) appstreamcli validate --no-net --pedantic "$f" || status=1 ;;
  esac
done
# The MIME type compiles into a database of its own, with its glob.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/packages"
cp "$mime" "$work/packages/pelimoor.xml"
update-mime-database "$work" || status=1
[ -f "$work/text/x-ish.xml" ] || { echo "text/x-ish not compiled"; status=1; }
grep -q ':text/x-ish:\*\.ish$' "$work/globs2" || { echo "no *.ish glob"; status=1; }
exit $status
