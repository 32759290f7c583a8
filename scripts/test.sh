#!/bin/sh
# Installs what is missing, builds Orvane and runs every test.
#   scripts/test.sh            the default build (build/)
#   scripts/test.sh sanitize   the AddressSanitizer + UndefinedBehaviorSanitizer build
#   scripts/test.sh tsan       the ThreadSanitizer build, its multi-threaded tests only
set -eu
cd "$(dirname "$0")/.."
preset="${1:-default}"
./scripts/install-deps.sh
cmake --preset "$preset"
if [ "$preset" = tsan ]; then
    # only the tests that run several threads (CTest label "threads")
    cmake --build --preset tsan --target analysis_test analysis_background_test study_run_test \
        optimiser_test scene_analysis_test design_runs_test free_form_wall_test
else
    cmake --build --preset "$preset"
fi
ctest --preset "$preset"
