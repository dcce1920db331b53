#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, libFuzzer with clang) into build-fuzz/ and runs them.
#   tools/fuzz.sh --smoke            each target for a few seconds (CI: about a minute in all)
#   tools/fuzz.sh [--time S] [T...]  the named targets (default: all) for S seconds each
#                                    (default 600); what they learn stays in build-fuzz/corpus
#   tools/fuzz.sh --merge            folds build-fuzz/corpus into the small corpus in the repo
# Every run starts from the repo's corpus (fuzz/corpus/TARGET). A failing input is saved as
# build-fuzz/artifacts/TARGET-crash-...; rerun it with build-fuzz/TARGET FILE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-fuzz
seconds=600
mode=run
targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --smoke) mode=smoke; seconds=${VORLANE_FUZZ_SECONDS:-11} ;;
        --time) seconds=$2; shift ;;
        --merge) mode=merge ;;
        -*) echo "usage: $0 [--smoke | --merge | --time SECONDS] [TARGET...]" >&2; exit 2 ;;
        *) targets+=("$1") ;;
    esac
    shift
done
if [ ${#targets[@]} -eq 0 ]; then
    targets=(UnscrambleFuzz ProgressiveFuzz ExtractionFuzz GbkCodecFuzz PairsFileFuzz ReplacePlanFuzz
             OnePassFuzz PatternFuzz)
fi

bash "$here/tools/setup.sh" --fuzz
start=$SECONDS
CXX=clang++ cmake -S "$here/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build "$build" -j"${VORLANE_JOBS:-$(nproc)}" --target "${targets[@]}"
echo "fuzz: build $((SECONDS - start)) s"
mkdir -p "$build/artifacts"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
    seeds=$here/fuzz/corpus/$target
    work=$build/corpus/$target
    mkdir -p "$seeds" "$work"
    if [ $mode = merge ]; then
        "$build/$target" -merge=1 "$seeds" "$work" 2>&1 | tail -n 1
        continue
    fi
    if [ $mode = smoke ]; then
        rm -rf "$work" && mkdir -p "$work"  # every smoke run starts from the repo's corpus
    fi
    log=$build/$target.log
    echo "fuzz: $target for $seconds s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "$seeds" >"$log" 2>&1; then
        echo "fuzz: $target FAILED; the log follows" >&2
        tail -n 60 "$log" >&2
        status=1
        continue
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | tr '\n' ' '
    echo
done
echo "fuzz: $mode done in $((SECONDS - start)) s"
exit $status
