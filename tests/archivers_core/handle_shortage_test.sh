#!/bin/bash
# Each family through pelimoor-batch with few file handles (ulimit -n 64) on
# an archive of thousands of small files in hundreds of folders: more folders
# than handles, so the folder handles kept for the next entry must be given
# back for the files. Every file must come out as with plenty of handles.
#   handle_shortage_test.sh BIN_DIR
set -u
batch=$1/pelimoor-batch
[ -x "$batch" ] || { echo "SKIPPED: $batch is not built"; exit 77; }
command -v python3 >/dev/null || { echo "SKIPPED: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pelimoor-handles.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import io, os, random, sys, tarfile, zipfile
random.seed(7)
work = sys.argv[1]
files = []
for d in range(300):
    for i in range(10):
        files.append(("tree/d%03d/s%d/f%02d.txt" % (d, d % 7, i), random.randbytes(random.randint(50, 2000))))
for name, data in files:
    os.makedirs(os.path.dirname(os.path.join(work, "ref", name)), exist_ok=True)
    with open(os.path.join(work, "ref", name), "wb") as f:
        f.write(data)
with zipfile.ZipFile(os.path.join(work, "tree.zip"), "w", zipfile.ZIP_DEFLATED) as zf:
    for name, data in files:
        zf.writestr(name, data)
with tarfile.open(os.path.join(work, "tree.tar.gz"), "w:gz") as tf:
    for name, data in files:
        ti = tarfile.TarInfo(name)
        ti.size, ti.mtime, ti.mode = len(data), 1262304000, 0o644
        tf.addfile(ti, io.BytesIO(data))
PY
archives="tree.zip tree.tar.gz"
# LZH and ARJ when their tools are there (they are not needed to build).
if command -v lha >/dev/null && (cd "$work/ref" && lha -aq "$work/tree.lzh" tree >/dev/null 2>&1); then
    archives="$archives tree.lzh"
else
    echo "note: no lha, the LZH round is left out"
fi
if command -v arj >/dev/null && (cd "$work/ref" && arj a -r -y "$work/tree.arj" tree >/dev/null 2>&1); then
    archives="$archives tree.arj"
else
    echo "note: no arj, the ARJ round is left out"
fi

export XDG_CONFIG_HOME=$work/config
failures=0
for archive in $archives; do
    for handles in 64 24; do
        out=$work/out-$archive-$handles
        mkdir "$out"
        (ulimit -n $handles && exec "$batch" --verbose --mode 1 --out "$out" "$work/$archive" >"$out.log" 2>&1) || {
            echo "FAIL: $archive with $handles handles; its log:"
            grep -v '^$' "$out.log" | grep -v '^  *OK' | tail -10
            failures=$((failures + 1))
        }
        if diff -r "$work/ref" "$out" >/dev/null; then
            echo "$archive with $handles handles: every file"
        else
            echo "FAIL: $archive with $handles handles does not give the archive's files"
            failures=$((failures + 1))
        fi
        rm -rf "$out"
    done
done
[ $failures = 0 ] || exit 1
