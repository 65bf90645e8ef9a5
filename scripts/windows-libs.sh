#!/usr/bin/env bash
# The C libraries the Windows program links besides Qt, cross-built from Debian's own sources with MinGW-w64 and
# kept in ~/.cache/tinselpick/ like Qt: libcurl (SMTP with Schannel, Windows' own TLS, so no OpenSSL to ship) and
# libcsv. Prints the prefix they are installed in as its last line.
#
#     bash scripts/windows-libs.sh
#
# An interrupted build resumes where it stopped: the fetched sources and the build folders stay until the libraries
# are installed, and only an installed set counts as cached. Any change of the sources' versions, the compiler, the
# options or the toolchain file is a new cache entry.
set -euo pipefail
cd "$(dirname "$0")/.."

log() { echo "== windows-libs: $*" >&2; }
jobs=$(nproc)

curl_options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
    -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON
    -DCURL_DISABLE_LDAPS=ON -DENABLE_UNIX_SOCKETS=OFF -DCMAKE_BUILD_TYPE=Release)

source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

curl_version=$(source_version curl)
csv_version=$(source_version libcsv)
if [ -z "$curl_version" ] || [ -z "$csv_version" ]; then
    echo "windows-libs.sh: apt knows no sources of curl or libcsv (scripts/windows.sh adds a deb-src entry)" >&2
    exit 1
fi
compiler=$(x86_64-w64-mingw32-gcc-posix -dumpfullversion)
key=$(printf '%s\n' "$curl_version" "$csv_version" "$compiler" "${curl_options[@]}" | cat - cmake/MinGW64.cmake |
    sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tinselpick
prefix=$cache/libs-mingw64-$key
if [ -f "$prefix/.complete" ]; then
    log "reusing $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache/libs-work-$key
mkdir -p "$work" "$prefix"
cp cmake/MinGW64.cmake "$work/MinGW64.cmake"

# Fetched once per entry: a run that stops after the fetch finds the sources where it left them.
fetch() {
    local package=$1 version=$2
    if [ ! -f "$work/$package.fetched" ]; then
        log "fetching Debian's $package $version"
        (cd "$work" && rm -rf "$package"-[0-9]* && apt-get source -qq "$package=$version") >"$work/$package-fetch.log" 2>&1 ||
            { tail -n 20 "$work/$package-fetch.log" >&2; exit 1; }
        touch "$work/$package.fetched"
    fi
    find "$work" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1
}

if [ ! -f "$prefix/.libcsv-complete" ]; then
    csv_dir=$(fetch libcsv "$csv_version")
    log "building libcsv"
    mkdir -p "$prefix/include" "$prefix/lib"
    x86_64-w64-mingw32-gcc-posix -O2 -c "$csv_dir/libcsv.c" -I"$csv_dir" -o "$work/libcsv.o"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libcsv.a" "$work/libcsv.o"
    cp "$csv_dir/csv.h" "$prefix/include/csv.h"
    touch "$prefix/.libcsv-complete"
fi

if [ ! -f "$prefix/.curl-complete" ]; then
    curl_dir=$(fetch curl "$curl_version")
    # Configured once; a later run goes straight to the build tool, which carries on where it was stopped.
    if [ ! -f "$work/curl-build/CMakeCache.txt" ]; then
        log "configuring curl"
        cmake -S "$curl_dir" -B "$work/curl-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/MinGW64.cmake" \
            -DCMAKE_INSTALL_PREFIX="$prefix" "${curl_options[@]}" >"$work/curl-configure.log" 2>&1 ||
            { tail -n 40 "$work/curl-configure.log" >&2; rm -f "$work/curl-build/CMakeCache.txt"; exit 1; }
    fi
    log "building curl with $jobs jobs"
    cmake --build "$work/curl-build" --parallel "$jobs" >"$work/curl-build.log" 2>&1 ||
        { tail -n 40 "$work/curl-build.log" >&2; exit 1; }
    cmake --install "$work/curl-build" >/dev/null
    touch "$prefix/.curl-complete"
fi

touch "$prefix/.complete"
rm -rf "$work"
log "ready in $prefix"
echo "$prefix"
