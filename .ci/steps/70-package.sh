#!/usr/bin/env bash
# NUV as an installed program: both manual pages lint clean; the Release
# build with the tests and warnings as errors, made with Debian's build flags,
# passes its tests; `cmake --install` puts every file in its place; and the
# Debian package made from the same build passes lintian, installs, runs,
# shows its manual and its intro screen, and purges without a trace.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install mandoc man-db lintian dpkg-dev file tmux

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "+ manual pages"
for page in man/*.6; do
  lint=$(mandoc -T lint -W all "$page" 2>&1 || true)
  [ -z "$lint" ] || fail "mandoc on $page: $lint"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
done

echo "+ Release build with the tests, warnings as errors, Debian's hardening flags"
build=build-release
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUV_BUILD_TESTS=ON -DNUV_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Every file that an install holds, below its prefix.
expected_files="games/nuv
games/nuv-headless
share/doc/nuv/LICENSE
share/doc/nuv/README.md
share/doc/nuv/changelog.gz
share/doc/nuv/copyright
share/man/man6/nuv-headless.6.gz
share/man/man6/nuv.6.gz"

echo "+ cmake --install"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
installed=$(cd "$stage/usr/local" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" == "$expected_files" ] || fail "cmake --install gave:
$installed"
"$stage/usr/local/games/nuv" --version | head -n 1 | grep -qx "nuv 1.1" || fail "the installed nuv --version"

echo "+ cpack -G DEB"
rm -f "$build"/nuv_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/nuv_*.deb)
dpkg-deb -I "$deb"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
[ "$packaged" == "$expected_files" ] || fail "the package holds:
$packaged"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" == games ] || fail "Section is '$(field Section)'"
[ "$(field Recommends)" == libasound2 ] || fail "Recommends is '$(field Recommends)'"
[[ "$(field Depends)" == *libc6* && "$(field Depends)" == *libstdc++6* ]] ||
  fail "Depends is '$(field Depends)', not what dpkg-shlibdeps finds"

echo "+ lintian"
# Informational tags are shown; an error or a warning fails the step.
if report=$(lintian --fail-on error,warning -I --pedantic "$deb" 2>&1); then
  lintian_failed=no
else
  lintian_failed=yes
fi
echo "$report" | grep -v '^running with root privileges' || true
[ "$lintian_failed" == no ] || fail "lintian reports errors or warnings"

echo "+ dpkg -i, and the installed game"
dpkg --purge nuv >/dev/null 2>&1 || true
dpkg -i "$deb" >/dev/null
/usr/games/nuv --version | head -n 1 | grep -qx "nuv 1.1" || fail "/usr/games/nuv --version"
[ "$(man -w nuv)" == /usr/share/man/man6/nuv.6.gz ] || fail "man -w nuv gives '$(man -w nuv 2>&1)'"
[ "$(man -w 6 nuv-headless)" == /usr/share/man/man6/nuv-headless.6.gz ] || fail "man -w 6 nuv-headless"

socket="nuv-package-$$"
pane() { tmux -L "$socket" -f /dev/null "$@"; }
work=$(mktemp -d)
trap 'pane kill-server 2>/dev/null || true; rm -rf "$stage" "$work"' EXIT
pane new-session -d -x 80 -y 25 -s game \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 /usr/games/nuv; echo \$? >$work/code; sleep 60"
pane set-option -g status off
intro=no
for ((tries = 0; tries < 200; ++tries)); do
  if pane capture-pane -p -t game | sed -n 23p | grep -q "Difficulty level (1..5, 1=Slow, 5=Fast)?"; then
    intro=yes
    break
  fi
  sleep 0.1
done
if [ "$intro" == yes ]; then
  pane capture-pane -p -t game | grep -q -- "-+\[   NUV  1.1   \]+-" || fail "the intro screen has no title"
  pane send-keys -t game Escape
  for ((tries = 0; tries < 100; ++tries)); do
    [ -s "$work/code" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/code" 2>/dev/null)" == 0 ] || fail "the installed game did not end with 0 after ESC"
else
  fail "the installed game showed no intro screen:
$(pane capture-pane -p -t game)"
fi
pane kill-server 2>/dev/null || true

echo "+ dpkg --purge"
owned=$(dpkg-query -L nuv)
dpkg --purge nuv >/dev/null
dpkg-query -W -f='${Status}' nuv 2>/dev/null | grep -q 'install ok' && fail "nuv is still installed"
# The folders that other packages share stay; everything of the package's own goes.
shared_dirs="/. /usr /usr/games /usr/share /usr/share/doc /usr/share/man /usr/share/man/man6"
for path in $owned; do
  [[ " $shared_dirs " == *" $path "* ]] && continue
  [ -e "$path" ] && fail "$path is left after the purge"
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages, Release build, install and Debian package as expected"
