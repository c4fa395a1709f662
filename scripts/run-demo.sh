#!/usr/bin/env bash
# Builds the mode, the stream library, the sample servers and hostsim, then
# runs the bundled example session over a small folder tree it makes in a
# temporary folder (the session names it @TREE@).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
tree=$(mktemp -d /tmp/filemode_demo_XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/project/scenes" "$tree/project/objects" "$tree/library/objects" "$tree/elsewhere/textures" \
  "$tree/saved"
cp examples/objects/box.tob "$tree/project/objects/lamp.tob"
cp examples/objects/box.tob "$tree/library/objects/bench.tob"
printf 'TEXTIMAGE 1\n' > "$tree/elsewhere/textures/brick.tim"
sed "s|@TREE@|$tree|g" examples/demo.session > "$tree/demo.session"
build/bin/hostsim "$tree/demo.session"
