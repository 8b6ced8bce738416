#!/usr/bin/env bash
# Builds the standalone instrument and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$VANDREL_ROOT/scripts/setup.sh"
vandrel_configure "$VANDREL_ROOT/build" -DVANDREL_BUILD_TESTS=OFF -DVANDREL_BUILD_BENCHMARKS=OFF
cmake --build "$VANDREL_ROOT/build" --target Vandrel_Standalone -j "$VANDREL_JOBS"
exec "$VANDREL_ROOT/build/Vandrel_artefacts/Release/Standalone/Vandrel" "$@"
