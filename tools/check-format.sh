#!/bin/sh
# Fails when a C++ source of the project differs from what clang-format makes
# of it under the project's .clang-format. Build trees are left out.
#
#   check-format.sh SOURCE_DIR
set -u
src=$1
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is missing"; exit 77; }
cd "$src" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find . -name 'build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ -n "$files" ] || exit 0
# One clang-format for all files; it names each file that differs.
# shellcheck disable=SC2086
bad=$(clang-format --dry-run -Werror $files 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
[ -z "$bad" ] && exit 0
echo "$bad" | sed 's/^/not formatted: /'
echo "format them with: clang-format -i FILE"
exit 1
