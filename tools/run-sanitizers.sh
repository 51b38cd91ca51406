#!/bin/sh
# The sanitizer pass: the whole suite on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then the tests of the archiver
# libraries on a build with ThreadSanitizer (build-tsan/). Warnings of the
# product's code are errors in both builds. The package test is left to the
# regular build: a package of sanitized programs is not what is shipped.
#
#   tools/run-sanitizers.sh [JOBS]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
launcher=
command -v ccache > /dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache

# Any finding fails the test that met it.
export ASAN_OPTIONS=detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$src/tools/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=suppressions=$src/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1
export QT_QPA_PLATFORM=offscreen

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite"
cmake -S "$src" -B "$src/build-asan" -G Ninja $launcher -DPELIMOOR_SANITIZE=address,undefined -DPELIMOOR_WERROR=ON
cmake --build "$src/build-asan" -j "$jobs"
(cd "$src/build-asan" && ctest -j "$jobs" --output-on-failure -LE package)

echo "== ThreadSanitizer: the archiver libraries' tests"
cmake -S "$src" -B "$src/build-tsan" -G Ninja $launcher -DPELIMOOR_SANITIZE=thread -DPELIMOOR_WERROR=ON
cmake --build "$src/build-tsan" -j "$jobs" --target archiver_tests
(cd "$src/build-tsan" && ctest -j "$jobs" --output-on-failure -R '^(unprivileged\.)?archivers_')
