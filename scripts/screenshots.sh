#!/usr/bin/env bash
# Redraws the README's pictures of the two views: builds the standalone instrument, works
# it on a virtual display as the end-to-end test does, and keeps what its window showed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$VANDREL_ROOT/scripts/setup.sh"
vandrel_configure "$VANDREL_ROOT/build" -DVANDREL_BUILD_TESTS=OFF -DVANDREL_BUILD_BENCHMARKS=OFF
cmake --build "$VANDREL_ROOT/build" --target Vandrel_Standalone -j "$VANDREL_JOBS"

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" "$VANDREL_ROOT/tests/standalone/plays.sh" \
    "$VANDREL_ROOT/build/Vandrel_artefacts/Release/Standalone/Vandrel" "$shots"

mkdir -p "$VANDREL_ROOT/docs"
cp "$shots/standalone-video-view.png" "$VANDREL_ROOT/docs/video-view.png"
cp "$shots/standalone-granular-view.png" "$VANDREL_ROOT/docs/granular-view.png"
echo "docs/video-view.png and docs/granular-view.png redrawn"
