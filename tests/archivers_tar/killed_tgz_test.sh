#!/bin/bash
# kill -9 rounds on pelimoor-batch extracting a .tar.gz of thousands of small
# files, whose names wait for the gzip trailer: after each kill, count what
# is left. Nothing hidden may stay (every waiting file is unnamed, and so is
# the spill file that takes their data when handles run short), and every
# file under its own name is complete.
#   killed_tgz_test.sh BIN_DIR
set -u
batch=$1/pelimoor-batch
# A build of the libraries' tests alone (the ThreadSanitizer pass) has no program.
[ -x "$batch" ] || { echo "SKIPPED: $batch is not built"; exit 77; }
command -v python3 >/dev/null || { echo "SKIPPED: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pelimoor-killed.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_RDWR, 0o600))' "$work" 2>/dev/null ||
    { echo "SKIPPED: no O_TMPFILE in $work"; exit 77; }

python3 - "$work" <<'EOF'
import io, os, random, sys, tarfile
random.seed(3)
with tarfile.open(os.path.join(sys.argv[1], "many.tar.gz"), "w:gz") as tf:
    for d in range(20):
        for i in range(250):
            data = random.randbytes(random.randint(200, 4000))
            ti = tarfile.TarInfo("many/d%02d/f%04d.bin" % (d, i))
            ti.size, ti.mtime, ti.mode = len(data), 1262304000, 0o644
            tf.addfile(ti, io.BytesIO(data))
with tarfile.open(os.path.join(sys.argv[1], "many.tar.gz")) as tf:
    tf.extractall(os.path.join(sys.argv[1], "ref"))
EOF
# What a killed run left in a folder: the files under their own names, how
# many of those differ from the archive's, and the hidden entries. One pass
# over the folder: a compare program started per file takes minutes on a
# loaded machine, longer than the runs it checks.
cat >"$work/left.py" <<'EOF'
import os, stat, sys
out, ref = sys.argv[1:3]
named = incomplete = hidden = 0
for root, dirs, files in os.walk(out):
    for name in dirs + files:
        path = os.path.join(root, name)
        if name.startswith(".pm"):
            hidden += 1
        elif stat.S_ISREG(os.lstat(path).st_mode):
            named += 1
            try:
                with open(path, "rb") as f, open(os.path.join(ref, os.path.relpath(path, out)), "rb") as r:
                    same = f.read() == r.read()
            except OSError:
                same = False
            incomplete += not same
print(named, incomplete, hidden)
EOF
export XDG_CONFIG_HOME=$work/config
failures=0
# Handles short before the share for waiting files is reached: the caller
# holds many of 128 (inherited), and the waiting files make room, while the
# decoding and then the commit need handles for new files and folders. The
# counts are those where the spilled files, the files held open and the
# folder handles each once took the last handle.
for taken in 80 94 97 100 115; do
    out=$work/crowded$taken
    mkdir "$out"
    (
        ulimit -n 128
        for fd in $(seq 10 $((9 + taken))); do eval "exec $fd<\"\$work/many.tar.gz\""; done
        "$batch" --verbose --mode 1 --out "$out" "$work/many.tar.gz" >"$out.log" 2>&1
    ) || {
        echo "FAIL: a run with $taken of 128 handles taken; its log:"
        grep -v '^$' "$out.log" | tail -20
        failures=$((failures + 1))
    }
    diff -r "$work/ref" "$out" >/dev/null ||
        { echo "FAIL: a run with $taken of 128 handles taken does not give the archive's files"; failures=$((failures + 1)); }
    rm -rf "$out"
done

for handles in 4096 128; do
    mkdir "$work/whole$handles"
    start=$(date +%s%N)
    (ulimit -n $handles && "$batch" --mode 1 --out "$work/whole$handles" "$work/many.tar.gz" >/dev/null) ||
        { echo "FAIL: a whole run with $handles handles"; failures=$((failures + 1)); }
    whole=$((($(date +%s%N) - start) / 1000000))
    diff -r "$work/ref" "$work/whole$handles" >/dev/null ||
        { echo "FAIL: a whole run with $handles handles does not give the archive's files"; failures=$((failures + 1)); }
    for percent in 10 20 30 40 50 60 70 80 90; do
        out=$work/kill$handles-$percent
        mkdir "$out"
        (ulimit -n $handles && exec "$batch" --mode 1 --out "$out" "$work/many.tar.gz" >/dev/null 2>&1) &
        pid=$!
        sleep "$(awk "BEGIN { print $whole * $percent / 100000 }")"
        kill -9 $pid 2>/dev/null
        wait $pid 2>/dev/null
        read -r named incomplete hidden < <(python3 "$work/left.py" "$out" "$work/ref")
        echo "$handles handles, kill -9 at $percent% of ${whole} ms: $named of 5000 files named, $incomplete incomplete, $hidden hidden left"
        if [ "$hidden" != 0 ] || [ $incomplete != 0 ]; then
            echo "FAIL: the killed run left $hidden hidden and $incomplete incomplete files"
            failures=$((failures + 1))
        fi
    done
done
[ $failures = 0 ] || exit 1
