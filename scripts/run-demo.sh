#!/usr/bin/env bash
# Builds the mode, the stream library, the sample servers and hostsim, then
# runs the bundled example session.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/bin/hostsim examples/demo.session
