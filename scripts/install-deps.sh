#!/bin/sh
# Installs the Debian packages Orvane needs to build, test and run, when any is missing.
# Works as root or through sudo. Safe to run again: it installs nothing that is present.
set -eu

PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra \
libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth locales-all \
qt6-charts-dev libqt6opengl6-dev libnlopt-cxx-dev nlohmann-json3-dev ccache \
python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-distributed \
python3-matplotlib python3-pytest python3-hypothesis libdxflib-dev poppler-utils"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: missing packages:$missing; run as root or install sudo" >&2
    exit 1
fi

echo "install-deps: installing$missing" >&2
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
