#!/usr/bin/env bash
# Configures build/, the one build folder that scripts/run.sh and scripts/test.sh
# share: both use this configuration, so neither rebuilds what the other built.
# -O1 without debug info: CI compiles quickly on two cores; asserts stay on.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 >/dev/null
