#!/usr/bin/env bash
# Builds Tinselpick for 64-bit Windows on Debian, from Debian's packages alone: a static Qt cross-built from Debian's
# own Qt sources (cached, so only the first run pays for it), then tinselpick.exe, its tests under Wine, the NSIS
# installer and a portable zip.
#
#   bash scripts/windows.sh          everything: Qt, program, tests under Wine, installer and zip
#   bash scripts/windows.sh qt       only the cached Qt
#   bash scripts/windows.sh build    Qt and the program, no tests
#   bash scripts/windows.sh test     Qt, the program and its tests under Wine
#   bash scripts/windows.sh package  Qt, the program, the installer and the zip, no tests
#   bash scripts/windows.sh e2e      Qt, the program, the installer and the end-to-end check under Wine
#   bash scripts/windows.sh bench    Qt, the program and tinselpick_bench, and the draw benchmarks run under Wine
#                                    (not part of "all": Google Benchmark is cross-built for it)
#
# TINSELPICK_JOBS sets the parallel build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
stage=${1:-all}
jobs=${TINSELPICK_JOBS:-$(nproc)}
start=$SECONDS

log() { echo "== windows: $* ($((SECONDS - start)) s)"; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

install_packages() {
    # The host Qt of the same version supplies moc, rcc and uic; the -posix MinGW compilers have std::thread.
    local packages=(cmake ninja-build dpkg-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev
        g++-mingw-w64-x86-64-posix nsis zip unzip wine64 xvfb xauth xdotool x11-utils openbox imagemagick)
    # The Wine prefixes' interface and CJK fonts (scripts/wine-fonts.sh); the clipboard the end-to-end check reads
    # back what it typed from; the load the end-to-end check is run under (tests/windows/e2e_under_load.sh).
    packages+=(fonts-dejavu-core fonts-noto-cjk xclip stress-ng)
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry. When none is configured, this adds one for the machine's own suite, from the
# same mirror its binary packages come from.
ensure_deb_src() {
    if grep -rqsE '^\s*(deb-src\b|Types:.*\bdeb-src\b)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local codename uri
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=$(awk -v suite="$codename" '
        /^URIs:/ { uris = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) { print uris; exit } }
    ' /etc/apt/sources.list.d/*.sources 2>/dev/null)
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2; exit }' /etc/apt/sources.list)
    fi
    [ -n "$uri" ] || { echo "windows.sh: no Debian mirror for $codename configured" >&2; exit 1; }
    log "adding deb-src for $codename from $uri"
    $sudo tee /etc/apt/sources.list.d/tinselpick-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uri
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
}

source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Everything the cross-built Qt is made of: any change here is a new cache entry. Only Core, Gui, Widgets,
# PrintSupport, Svg and Test are needed; Debian's source lacks 3rdparty/wintab, hence no tablet events.
qt_options=(-release -static -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests
    -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-tabletevent)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tinselpick
qt_prefix=""

build_qt() {
    ensure_deb_src
    local base_version svg_version compiler key
    base_version=$(source_version qt6-base)
    svg_version=$(source_version qt6-svg)
    [ -n "$base_version" ] && [ -n "$svg_version" ] || { echo "windows.sh: no Qt sources known to apt" >&2; exit 1; }
    compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
    key=$(printf '%s\n' "$base_version" "$svg_version" "$compiler" "${qt_options[@]}" | cat - cmake/MinGW64.cmake |
        sha256sum | cut -c1-12)
    qt_prefix=$cache/qt-${base_version%%+*}-mingw64-$key
    if [ -f "$qt_prefix/.qtbase-complete" ] && [ -f "$qt_prefix/.qtsvg-complete" ]; then
        log "reusing Qt in $qt_prefix"
        return 0
    fi

    # The half-built Qt of an interrupted run (a time-out, a lost session, Ctrl+C) is kept and taken up again: its
    # folder is named by the same key, so the sources, options and compiler are the ones it was started with. Each
    # step leaves a mark only once it has finished; the build tool itself resumes the compiling. Only an installed
    # Qt, marked complete, counts as cached.
    local work=$cache/work-$key
    mkdir -p "$work/src"
    if [ ! -f "$qt_prefix/.qtbase-complete" ]; then
        local base_dir host_cmake_dir
        host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
        if [ ! -f "$work/src/.qtbase-fetched" ]; then
            rm -rf "$work/qtbase" "$work/src"/qt6-base*
            log "fetching Debian's qt6-base $base_version"
            (cd "$work/src" && apt-get source -qq "qt6-base=$base_version")
            touch "$work/src/.qtbase-fetched"
        fi
        base_dir=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)

        # The toolchain file goes with the Qt it built: Qt's own toolchain file loads it again for every program.
        mkdir -p "$qt_prefix"
        cp cmake/MinGW64.cmake "$qt_prefix/MinGW64.cmake"
        if [ ! -f "$work/qtbase/.configured" ]; then
            rm -rf "$work/qtbase"
            mkdir -p "$work/qtbase"
            log "configuring qtbase"
            # Debian keeps the host Qt's CMake files under the multiarch folder, where Qt does not look by itself.
            (cd "$work/qtbase" && "$base_dir/configure" -prefix "$qt_prefix" "${qt_options[@]}" \
                -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/MinGW64.cmake" \
                -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir") >"$work/qtbase-configure.log" 2>&1 ||
                { tail -n 40 "$work/qtbase-configure.log"; exit 1; }
            touch "$work/qtbase/.configured"
        else
            log "resuming the interrupted qtbase build in $work/qtbase"
        fi
        log "building qtbase with $jobs jobs"
        cmake --build "$work/qtbase" --parallel "$jobs" >>"$work/qtbase-build.log" 2>&1 ||
            { tail -n 40 "$work/qtbase-build.log"; exit 1; }
        cmake --install "$work/qtbase" >/dev/null
        touch "$qt_prefix/.qtbase-complete"
    fi

    # Debian's mirrors may lack the qt6-svg sources (this workplace's does); the program then uses its pictures drawn
    # ahead of time instead of Qt SVG (see cmake/Platform.cmake). Each run tries again until it has them.
    if [ ! -f "$qt_prefix/.qtsvg-complete" ]; then
        local have_svg=1
        if [ ! -f "$work/src/.qtsvg-fetched" ]; then
            rm -rf "$work/qtsvg" "$work/src"/qt6-svg*
            log "fetching Debian's qt6-svg $svg_version"
            if (cd "$work/src" && apt-get source -qq "qt6-svg=$svg_version") >"$work/qtsvg-fetch.log" 2>&1; then
                touch "$work/src/.qtsvg-fetched"
            else
                grep -E '^E:' "$work/qtsvg-fetch.log" | head -n 3 >&2 || true
                log "no qt6-svg sources: the pictures are drawn ahead of time instead"
                have_svg=0
            fi
        fi
        if [ "$have_svg" = 1 ]; then
            local svg_dir
            svg_dir=$(find "$work/src" -maxdepth 1 -type d -name 'qt6-svg-*' | head -n 1)
            if [ ! -f "$work/qtsvg/.configured" ]; then
                rm -rf "$work/qtsvg"
                mkdir -p "$work/qtsvg"
                (cd "$work/qtsvg" && "$qt_prefix/bin/qt-configure-module" "$svg_dir") \
                    >"$work/qtsvg-configure.log" 2>&1 || { tail -n 40 "$work/qtsvg-configure.log"; exit 1; }
                touch "$work/qtsvg/.configured"
            fi
            log "building qtsvg"
            cmake --build "$work/qtsvg" --parallel "$jobs" >>"$work/qtsvg-build.log" 2>&1 ||
                { tail -n 40 "$work/qtsvg-build.log"; exit 1; }
            cmake --install "$work/qtsvg" >/dev/null
            touch "$qt_prefix/.qtsvg-complete"
        fi
    fi
    # Once qtbase is installed its build folder is no longer needed, whatever qtsvg's fate.
    rm -rf "$work"
    log "Qt ready in $qt_prefix"
}

out=$root/build-win
wine_loader=/usr/lib/wine/wine64
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

build_program() {
    local extra=()
    # Tools of the program's own, built for this machine: the icon drawn from its SVG (Explorer's, the task bar's
    # and the setup program's), and, without Qt SVG for Windows, the pictures drawn ahead of time.
    local tools=(tinselpick_render_icon)
    [ -f "$qt_prefix/.qtsvg-complete" ] || tools+=(tinselpick_prerender_art)
    cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >"$out/host-configure.log" 2>&1 ||
        { tail -n 40 "$out/host-configure.log"; exit 1; }
    cmake --build "$out/host" --parallel "$jobs" --target "${tools[@]}" >/dev/null
    log "drawing the icon"
    QT_QPA_PLATFORM=offscreen "$out/host/tinselpick_render_icon" src/assets/art/tinselpick.svg "$out/tinselpick.ico" \
        16 20 24 32 40 48 64 256
    extra+=(-DTINSELPICK_WINDOWS_ICON="$out/tinselpick.ico")
    if [ ! -f "$qt_prefix/.qtsvg-complete" ]; then
        log "drawing the pictures ahead of time"
        rm -rf "$out/art"
        QT_QPA_PLATFORM=offscreen "$out/host/tinselpick_prerender_art" 2 "$out/art" src/assets/art/*.svg
        extra+=(-DTINSELPICK_PRERENDERED_ART="$out/art")
    fi
    # libcurl (the slips by e-mail) and libcsv (the participants' spreadsheets), cross-built and cached like Qt.
    local libs
    libs=$(bash scripts/windows-libs.sh | tail -n 1)
    extra+=(-DTINSELPICK_WINDOWS_LIBS="$libs")
    log "building tinselpick.exe and its tests"
    # Qt's own toolchain file loads the MinGW one and finds the cross-built Qt; Wine runs the tests for CTest.
    cmake -S . -B "$out/program" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_loader" -DCMAKE_INSTALL_PREFIX="$out/Tinselpick" "${extra[@]}" \
        >"$out/program-configure.log" 2>&1 || { tail -n 40 "$out/program-configure.log"; exit 1; }
    cmake --build "$out/program" --parallel "$jobs"
    rm -rf "$out/Tinselpick"
    cmake --install "$out/program" --strip >/dev/null
    log "installed into $out/Tinselpick"
}

# A Wine prefix of the build's own, made once: the tests and the end-to-end run never meet the user's.
wine_env() {
    export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    # English, code page 1252, whatever the machine's locale.
    export LANG=en_US.UTF-8 LC_ALL=C.UTF-8
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        log "making the Wine prefix"
        xvfb-run -a "$wine_loader" wineboot --init >/dev/null 2>&1 || true
        /usr/lib/wine/wineserver -w 2>/dev/null || true
    fi
    wine_fonts
}

# A Windows-like sans-serif interface font and a CJK font in the prefix, for a new prefix and an old one alike.
wine_fonts() {
    WINE_LOADER=$wine_loader bash scripts/wine-fonts.sh
}

run_tests() {
    wine_env
    log "running the tests under Wine"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$out/program" --output-on-failure --timeout 300
}

# tinselpick_bench for Windows, with Google Benchmark cross-built like the other libraries, and the draw benchmarks
# run once under Wine: whether the Windows program keeps the frame budget. TINSELPICK_BENCH_FILTER picks others.
run_bench() {
    local benchmark_prefix
    benchmark_prefix=$(bash scripts/windows-benchmark.sh | tail -n 1)
    log "building tinselpick_bench"
    cmake "$out/program" -Dbenchmark_DIR="$benchmark_prefix/lib/cmake/benchmark" >>"$out/program-configure.log" 2>&1 ||
        { tail -n 40 "$out/program-configure.log"; exit 1; }
    cmake --build "$out/program" --parallel "$jobs" --target tinselpick_bench
    wine_env
    log "running the draw benchmarks under Wine (load: $(uptime | sed 's/.*load average: //'))"
    local filter=${TINSELPICK_BENCH_FILTER:-'BM_AutoPickAll|BM_PickWith|BM_DecideHardMutual'}
    xvfb-run -a "$wine_loader" "$out/program/bench/tinselpick_bench.exe" --benchmark_filter="$filter" \
        2>&1 | tr -d '\r' | tee "$out/bench.txt"
    log "the figures are in $out/bench.txt (load: $(uptime | sed 's/.*load average: //'))"
}

run_e2e() {
    log "end-to-end check of the installed program under Wine"
    tests/windows/e2e.sh "$out"
}

package() {
    log "making the installer and the portable zip"
    rm -f "$out/Tinselpick-1.0-setup.exe" "$out/Tinselpick-1.0-portable.zip"
    # First the uninstaller, written by a setup program made only to write it (see tinselpick.nsi), run under Wine.
    rm -f "$out/uninstall.exe" "$out/make-uninstaller.exe"
    makensis -V2 -DMAKE_UNINSTALLER -DSOURCE_DIR="$out/Tinselpick" -DOUTPUT="$out/make-uninstaller.exe" \
        -DICON="$out/tinselpick.ico" packaging/windows/tinselpick.nsi
    (
        wine_env
        xvfb-run -a "$wine_loader" "$out/make-uninstaller.exe" /S >/dev/null 2>&1 || true
        /usr/lib/wine/wineserver -w 2>/dev/null || true
    )
    [ -f "$out/uninstall.exe" ] || { echo "windows.sh: the uninstaller was not written" >&2; exit 1; }
    makensis -V2 -DSOURCE_DIR="$out/Tinselpick" -DOUTPUT="$out/Tinselpick-1.0-setup.exe" -DICON="$out/tinselpick.ico" \
        -DUNINSTALLER="$out/uninstall.exe" packaging/windows/tinselpick.nsi
    (cd "$out" && rm -rf zip && mkdir -p zip && cp -r Tinselpick zip/Tinselpick &&
        cd zip && zip -q -r -X ../Tinselpick-1.0-portable.zip Tinselpick && cd .. && rm -rf zip)
    log "made $out/Tinselpick-1.0-setup.exe and $out/Tinselpick-1.0-portable.zip"
}

# The steps, run when the script is run; tests/windows/qt_resume.sh reads the functions alone.
main() {
    case $stage in
    qt | build | test | package | e2e | bench | all) ;;
    *) echo "usage: windows.sh [qt|build|test|package|e2e|bench|all]" >&2 && exit 2 ;;
    esac
    mkdir -p "$out"
    install_packages
    build_qt
    # One step after the other, outside any "&&" list, so that a failing step stops the script with its status.
    [ "$stage" = qt ] && exit 0
    build_program
    if [ "$stage" = package ] || [ "$stage" = e2e ] || [ "$stage" = all ]; then
        package
    fi
    if [ "$stage" = e2e ] || [ "$stage" = all ]; then
        run_e2e
    fi
    if [ "$stage" = test ] || [ "$stage" = all ]; then
        run_tests
    fi
    if [ "$stage" = bench ]; then
        run_bench
    fi
    log "done"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main
fi
