#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GoogleTest and Qt Test on the
# offscreen platform) through ctest; then the reliability checks: the whole suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, the worker tests under ThreadSanitizer
# (tools/sanitize.sh) and a short run of every fuzz target (tools/fuzz.sh --smoke).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)")
echo "test.sh: build and tests $((SECONDS - started)) s"
step=$SECONDS
bash "$here/tools/sanitize.sh" asan
echo "test.sh: AddressSanitizer + UndefinedBehaviorSanitizer $((SECONDS - step)) s"
step=$SECONDS
bash "$here/tools/sanitize.sh" tsan
echo "test.sh: ThreadSanitizer $((SECONDS - step)) s"
step=$SECONDS
bash "$here/tools/fuzz.sh" --smoke
echo "test.sh: fuzz smoke $((SECONDS - step)) s"
echo "test.sh: everything $((SECONDS - started)) s"
