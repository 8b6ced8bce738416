#!/usr/bin/env bash
# Builds everything and runs every test: the Release build with all tests and a
# short run of each benchmark, then the tests again under AddressSanitizer and the
# threaded tests under ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$VANDREL_ROOT/scripts/setup.sh"

# Tests that need a display (the standalone window, editor images) get a virtual one.
run_with_display()
{
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

run_build()
{
    local dir="$1" label="$2"; shift 2
    echo "== $label build"
    vandrel_configure "$dir" "$@"
    cmake --build "$dir" -j "$VANDREL_JOBS"
    echo "== $label tests"
    run_with_display ctest --test-dir "$dir" --output-on-failure -j "$VANDREL_JOBS" --timeout 600
}

run_build "$VANDREL_ROOT/build" "Release"
run_build "$VANDREL_ROOT/build-asan" "AddressSanitizer" -DVANDREL_SANITIZER=address -DVANDREL_BUILD_BENCHMARKS=OFF
run_build "$VANDREL_ROOT/build-tsan" "ThreadSanitizer" -DVANDREL_SANITIZER=thread -DVANDREL_BUILD_BENCHMARKS=OFF
echo "== all tests passed"
