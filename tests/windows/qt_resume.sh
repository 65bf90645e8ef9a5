#!/usr/bin/env bash
# The cached Qt of scripts/windows.sh, with stand-ins for apt, the compiler, Qt's configure and the build tool: a
# Qt build stopped half way is taken up where it stopped by the next run (the sources not fetched again, the tree
# not configured again), only a finished install counts as cached, and other sources or options start afresh.
#
#     tests/windows/qt_resume.sh        (CTest runs it as windows_qt_resume)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'status=$?; [ "$status" = 0 ] || cat "$scratch/log" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
calls=$scratch/calls

stub() { # stub <name> <body>
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$scratch/bin/$1"
    chmod +x "$scratch/bin/$1"
}
stub apt-cache 'echo "Version: ${QT_STUB_VERSION:-6.4.2+dfsg-1}"'
stub x86_64-w64-mingw32-g++-posix 'echo 12-win32'
stub dpkg-architecture 'echo x86_64-linux-gnu'
# apt-get source: an unpacked source tree whose configure records the call and makes a build folder.
stub apt-get 'echo "fetch $*" >>"'"$calls"'"
package=${3%%=*}
# No qt6-svg sources, as on mirrors that lack them: the program then draws its pictures ahead of time.
[ "$package" != qt6-svg ] || { echo "E: Unable to find a source package for qt6-svg" >&2; exit 100; }
mkdir -p "$package-6.4.2"
printf "#!/usr/bin/env bash\necho configure >>\"%s\"\n" "'"$calls"'" >"$package-6.4.2/configure"
chmod +x "$package-6.4.2/configure"'
# The build tool: one object per run, so a resumed build is one that finds the first one's objects; QT_STUB_STOP
# stops it half way, as a time-out or Ctrl+C would.
stub cmake 'case $1 in
--build)
    echo "build $(ls "$2" | grep -c "\.o$")" >>"'"$calls"'"
    touch "$2/step$(ls "$2" | grep -c "\.o$").o"
    [ -z "${QT_STUB_STOP:-}" ] || exit 130 ;;
--install) echo install >>"'"$calls"'" ;;
esac'

run_qt() { # run_qt: build_qt of scripts/windows.sh, in a subshell, against the stand-ins
    (
        export PATH="$scratch/bin:$PATH" XDG_CACHE_HOME="$scratch/cache"
        # shellcheck source=../../scripts/windows.sh
        source "$here/../../scripts/windows.sh"
        ensure_deb_src() { :; }
        build_qt
    ) >>"$scratch/log" 2>&1
}

failures=0
check() { # check <what> <command...>
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
count() { grep -c "^$1" "$calls" || true; }

: >"$calls"
QT_STUB_STOP=1 run_qt && status=0 || status=$?
check "a stopped Qt build stops the script" test "$status" -ne 0
prefix=$(find "$scratch/cache/tinselpick" -maxdepth 1 -name 'qt-*' | head -n 1)
check "a stopped Qt build is not taken for a cached one" test ! -e "$prefix/.qtbase-complete"
check "its build folder is kept" test -f "$(find "$scratch/cache/tinselpick" -path '*work-*/qtbase/step0.o')"

: >"$calls"
run_qt
check "the next run does not fetch the sources again" test "$(count "fetch source -qq qt6-base")" = 0
check "nor configure the tree again" test "$(count configure)" = 0
check "it goes on from where the build stopped" grep -qx "build 1" "$calls"
check "then installs it and counts it as cached" test -f "$prefix/.qtbase-complete"
check "and throws the finished build's folder away" test -z "$(find "$scratch/cache/tinselpick" -name 'work-*')"

: >"$calls"
run_qt
check "a cached Qt is taken as it is" test "$(grep -cvE '^fetch source -qq qt6-svg' "$calls")" = 0

: >"$calls"
QT_STUB_VERSION=6.4.3+dfsg-1 QT_STUB_STOP=1 run_qt || true
: >"$calls"
QT_STUB_VERSION=6.4.3+dfsg-1 run_qt
check "other Qt sources: their own folder, resumed the same way" grep -qx "build 1" "$calls"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the cached Qt resumes as it should"
