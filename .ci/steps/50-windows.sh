#!/usr/bin/env bash
# The Windows build: a static nuv.exe and the unit tests cross-compiled with
# mingw-w64, then every test under wine, on tmux panes for consoles, and nuv.exe
# itself in an 80x25 pane. The wine prefix is a throwaway one inside the build
# folder, filled once up front, so that its first-start cost is paid only once.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install g++-mingw-w64-x86-64-posix wine wine64 googletest tmux

build=build-windows
export WINEDEBUG=-all
export WINEPREFIX="$PWD/$build/wineprefix"
# The prefix is the one the toolchain file gives CTest; an old one from
# another wine version would be updated test by test.
rm -rf "$WINEPREFIX"
mkdir -p "$build"
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

echo "+ wine's first start (wine $(wine --version 2>/dev/null))"
time timeout 300 wine wineboot -i >/dev/null 2>&1

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DNUV_BUILD_TESTS=ON
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# Needs nothing beyond the system's own libraries.
dlls=$(x86_64-w64-mingw32-objdump -p "$build/nuv.exe" | awk '/DLL Name:/ { print $3 }' | sort -u)
echo "nuv.exe imports: $(echo $dlls)"
unexpected=$(echo "$dlls" | grep -viE '^(kernel32|msvcrt|user32|advapi32|ntdll)\.dll$' || true)
[ -z "$unexpected" ] || { echo "nuv.exe needs DLLs that Windows does not have: $unexpected" >&2; exit 1; }

ctest --test-dir "$build" --output-on-failure -j "${JOBS:-4}"
