#!/bin/sh
# Installs what is missing, builds Orvane and starts the window.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target orvane
exec ./build/orvane "$@"
