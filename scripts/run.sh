#!/bin/sh
# Installs what is missing, builds the window and orvane-batch, and starts the window.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target orvane orvane-batch
exec ./build/orvane "$@"
