#!/usr/bin/env bash
# Google Benchmark for the Windows build of tinselpick_bench, cross-built from Debian's own source with MinGW-w64 and
# kept in ~/.cache/tinselpick/ like Qt and the other libraries. Prints the prefix it is installed in as its last line.
#
#     bash scripts/windows-benchmark.sh
#
# An interrupted build resumes where it stopped, and only an installed library counts as cached. Any change of the
# source's version, the compiler, the options or the toolchain file is a new cache entry.
set -euo pipefail
cd "$(dirname "$0")/.."

log() { echo "== windows-benchmark: $*" >&2; }
jobs=${TINSELPICK_JOBS:-$(nproc)}

options=(-DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON
    -DBENCHMARK_INSTALL_DOCS=OFF -DCMAKE_BUILD_TYPE=Release)

version=$(apt-cache showsrc benchmark | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)
[ -n "$version" ] || { echo "windows-benchmark.sh: apt knows no sources of benchmark (scripts/windows.sh adds a deb-src entry)" >&2; exit 1; }
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(printf '%s\n' "$version" "$compiler" "${options[@]}" | cat - cmake/MinGW64.cmake | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tinselpick
prefix=$cache/benchmark-mingw64-$key
if [ -f "$prefix/.complete" ]; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache/benchmark-work-$key
mkdir -p "$work"
cp cmake/MinGW64.cmake "$work/MinGW64.cmake"
if [ ! -f "$work/benchmark.fetched" ]; then
    log "fetching Debian's benchmark $version"
    (cd "$work" && rm -rf benchmark-[0-9]* && apt-get source -qq "benchmark=$version") >"$work/fetch.log" 2>&1 ||
        { tail -n 20 "$work/fetch.log" >&2; exit 1; }
    touch "$work/benchmark.fetched"
fi
source_dir=$(find "$work" -maxdepth 1 -type d -name 'benchmark-[0-9]*' | head -n 1)
# Debian's source reads its version from Debian's build rules instead of Git tags: it is given here the same way.
upstream_version=${version#*:}
upstream_version=${upstream_version%-*}
# Configured once; a later run goes straight to the build tool, which carries on where it was stopped.
if [ ! -f "$work/build/CMakeCache.txt" ]; then
    log "configuring benchmark"
    cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/MinGW64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DGIT_VERSION="${upstream_version}" "${options[@]}" >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; rm -f "$work/build/CMakeCache.txt"; exit 1; }
fi
log "building benchmark with $jobs jobs"
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
rm -rf "$work"
log "ready in $prefix"
echo "$prefix"
