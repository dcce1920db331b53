#!/usr/bin/env bash
# Sanitizer builds of the whole project with the project's compiler (g++):
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer (leaks included) over every test,
#         in build-asan/;
#   tsan  ThreadSanitizer over the tests that run real worker threads (batch replace with
#         pause, continue and stop, merge with a save during the run, closing the window
#         while a job runs, the command line's parallel replace), in build-tsan/.
# Qt's own libraries are not instrumented; the few reports that come from inside them are
# silenced in tools/sanitizers/, each with its reason.
# The tests run one at a time: a sanitizer slows them several times over, and some window
# tests measure layouts that a second busy process can disturb.
# Usage: tools/sanitize.sh [asan|tsan|all]   (VORLANE_JOBS sets the build's parallelism)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${VORLANE_JOBS:-$(nproc)}
supp=$here/tools/sanitizers

bash "$here/tools/setup.sh"

# The tests that drive real worker threads; the names are ctest's.
tsan_tests=(ReplaceJobTest MergeAndSplitTest FileFaultTest CryptPagesTest ListRunTest cli_tests)

configure() {
    local dir=$1 flags=$2
    cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=None -DVORLANE_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
}

run_asan() {
    local dir=$here/build-asan
    local start=$SECONDS
    configure "$dir" "-fsanitize=address,undefined -fno-sanitize-recover=all"
    cmake --build "$dir" -j"$jobs"
    local built=$SECONDS
    (
        cd "$dir"
        export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        ctest --output-on-failure --timeout 900
    )
    echo "asan: build $((built - start)) s, tests $((SECONDS - built)) s"
}

run_tsan() {
    local dir=$here/build-tsan
    local start=$SECONDS
    configure "$dir" "-fsanitize=thread"
    cmake --build "$dir" -j"$jobs" --target "${tsan_tests[@]}"
    local built=$SECONDS
    (
        cd "$dir"
        export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
        local pattern
        pattern="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
        ctest --output-on-failure --timeout 900 -R "$pattern"
    )
    echo "tsan: build $((built - start)) s, tests $((SECONDS - built)) s"
}

case $what in
    asan) run_asan ;;
    tsan) run_tsan ;;
    all) run_asan && run_tsan ;;
    *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
