#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite (with the end-to-end check of the installed
# program), then the same suite again built with AddressSanitizer and UndefinedBehaviorSanitizer in ./build-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTINSELPICK_SANITIZE=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure
