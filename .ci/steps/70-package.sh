#!/usr/bin/env bash
# NUV as an installed program: the manual pages lint clean; the Release
# build with the tests and warnings as errors, made with Debian's build flags,
# passes its tests; `cmake --install` puts every file in its place; the game's
# Debian package made from the same build passes lintian, installs, runs,
# shows its manual and its intro screen, and purges without a trace; and so
# does the server's, whose installed program answers over 127.0.0.1. The
# server's package holds the built page when build-web/web is there (the web
# step, which runs before this one, builds it).
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install mandoc man-db lintian dpkg-dev file tmux curl systemd

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "+ manual pages"
for page in man/*.6 man/*.8; do
  lint=$(mandoc -T lint -W all "$page" 2>&1 || true)
  [ -z "$lint" ] || fail "mandoc on $page: $lint"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
done

echo "+ Release build with the tests, warnings as errors, Debian's hardening flags"
build=build-release
# The prefix is the packages' own, where nuv-server looks for its page.
web=
[ -f build-web/web/index.html ] && web=$PWD/build-web/web
echo "the page for the server's package: ${web:-none (no build-web/web)}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUV_BUILD_TESTS=ON -DNUV_WARNINGS_AS_ERRORS=ON -DNUV_BUILD_SERVER=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DNUV_SERVER_WEB_DIR="$web"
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

# The commands of docs/packaging.md, as root runs them: the same build folder,
# configured again without the tests (the programs do not change).
[ "$build" == build-release ] || fail "docs/packaging.md builds in build-release, this step in $build"
echo "+ cmake --install, as docs/packaging.md gives it, into a temporary folder"
install_command=$(as_ci_runs "$(doc_command docs/packaging.md ci:install-command)")
[ -n "$install_command" ] || fail "docs/packaging.md has no install command"
echo "+ $install_command"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" bash -c "$install_command" >/dev/null
# Nothing may land outside the prefix that the page names.
outside=$(cd "$stage" && find . -type f -not -path './usr/local/*')
[ -z "$outside" ] || fail "cmake --install put files outside /usr/local: $outside"
installed=$(cd "$stage/usr/local" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" == "$expected_files" ] || fail "cmake --install gave:
$installed"
"$stage/usr/local/games/nuv" --version | head -n 1 | grep -qx "nuv 1.1" || fail "the installed nuv --version"

echo "+ cpack -G DEB and the game's package installed, as docs/packaging.md gives it"
rm -f "$build"/nuv_*.deb "$build"/nuv-server_*.deb
dpkg --purge nuv >/dev/null 2>&1 || true
package_command=$(as_ci_runs "$(doc_command docs/packaging.md ci:package-command)")
[ -n "$package_command" ] || fail "docs/packaging.md has no package command"
echo "+ $package_command"
bash -c "$package_command" >/dev/null
deb=$(ls "$build"/nuv_*.deb)
server_deb=$(ls "$build"/nuv-server_*.deb)
dpkg-deb -I "$deb"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
[ "$packaged" == "$expected_files" ] || fail "the package holds:
$packaged"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" == games ] || fail "Section is '$(field Section)'"
# The project has no web site: neither package may name one.
[ -z "$(field Homepage)" ] || fail "the game's package names a Homepage: $(field Homepage)"
[ "$(field Recommends)" == "libasound2, libcurl4" ] || fail "Recommends is '$(field Recommends)'"
[[ "$(field Depends)" == *libc6* && "$(field Depends)" == *libstdc++6* ]] ||
  fail "Depends is '$(field Depends)', not what dpkg-shlibdeps finds"
# libcurl is loaded only when a server is named: the game must not link it.
[[ "$(field Depends)" != *libcurl* ]] || fail "the game links libcurl: Depends is '$(field Depends)'"

# Informational tags are shown; an error or a warning fails the step.
lint_package() {
  local report lintian_failed=no
  report=$(lintian --fail-on error,warning -I --pedantic "$1" 2>&1) || lintian_failed=yes
  echo "$report" | grep -v '^running with root privileges' || true
  [ "$lintian_failed" == no ] || fail "lintian reports errors or warnings on $1"
}
echo "+ lintian"
lint_package "$deb"

echo "+ the installed game"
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

# --- the server's package ---
echo "+ the server's package"
dpkg-deb -I "$server_deb"
server_files="lib/systemd/system/nuv-server.service
sbin/nuv-server
share/doc/nuv-server/changelog.gz
share/doc/nuv-server/copyright
share/man/man8/nuv-server.8.gz"
if [ -n "$web" ]; then
  server_files=$(printf '%s\n%s\n' "$server_files" "$(cd "$web" && find . -type f | sed 's|^\./|share/nuv-server/web/|')" | sort)
fi
packaged=$(dpkg-deb -c "$server_deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
[ "$packaged" == "$server_files" ] || fail "the server's package holds:
$packaged"
server_field() { dpkg-deb -f "$server_deb" "$1"; }
for library in libpq5 libsqlite3-0 libssl3 libicu72 libstdc++6; do
  [[ "$(server_field Depends)" == *"$library"* ]] || fail "the server's Depends '$(server_field Depends)' lacks $library"
done
[ -z "$(server_field Recommends)" ] || fail "the server recommends '$(server_field Recommends)'"
[ -z "$(server_field Homepage)" ] || fail "the server's package names a Homepage: $(server_field Homepage)"
lint_package "$server_deb"

echo "+ apt-get install of the server's package, as docs/packaging.md gives it"
dpkg --purge nuv-server >/dev/null 2>&1 || true
server_package_command=$(as_ci_runs "$(doc_command docs/packaging.md ci:server-package-command)")
echo "+ $server_package_command"
bash -c "$server_package_command" >/dev/null
dpkg-query -W -f='${Status}' nuv-server | grep -q 'install ok installed' || fail "nuv-server is not installed"
/usr/sbin/nuv-server --version | head -n 1 | grep -qx "nuv-server 1.1" || fail "/usr/sbin/nuv-server --version"
[ "$(man -w 8 nuv-server)" == /usr/share/man/man8/nuv-server.8.gz ] || fail "man -w 8 nuv-server gives '$(man -w 8 nuv-server 2>&1)'"
unit=/usr/lib/systemd/system/nuv-server.service
cmp -s "$unit" packaging/nuv-server.service || fail "$unit is not packaging/nuv-server.service"
report=$(systemd-analyze verify "$unit" 2>&1 || echo "exit status $?")
[ -z "$report" ] || fail "systemd-analyze verify $unit: $report"
# No systemd runs here, so nothing started; the unit was enabled for the next boot.
wants=/etc/systemd/system/multi-user.target.wants/nuv-server.service
[ "$wants" -ef "$unit" ] || fail "the unit is not enabled ($wants: '$(readlink "$wants")')"

echo "+ the installed nuv-server by hand, as nobody, on port 0"
run=$(mktemp -d)
chown nobody "$run"
trap 'pane kill-server 2>/dev/null || true; [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null; rm -rf "$stage" "$work" "$run"' EXIT
setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
  /usr/sbin/nuv-server --listen 127.0.0.1:0 --database "sqlite:$run/scores.sqlite" --workers 1 \
  >"$run/out" 2>"$run/err" &
server_pid=$!
address=
for ((tries = 0; tries < 200; ++tries)); do
  address=$(sed -n 's|^listening on http://\(127\.0\.0\.1:[0-9]*\)/$|\1|p' "$run/out")
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$address" ]; then
  health=$(curl -s -w ' %{http_code}' "http://$address/healthz") || true
  [ "$health" == "ok 200" ] || fail "/healthz of the installed server gave '$health'"
  # Without --web, the server serves the page that its package installed.
  if [ -n "$web" ]; then
    curl -s -o "$run/index.html" "http://$address/" && cmp -s "$run/index.html" "$web/index.html" ||
      fail "the installed server does not serve the packaged page at /"
  else
    status=$(curl -s -o /dev/null -w '%{http_code}' "http://$address/") || true
    [ "$status" == 404 ] || fail "with no page packaged, / gave $status"
  fi
  kill -TERM "$server_pid"
  code=0
  wait "$server_pid" || code=$?
  [ "$code" == 0 ] || fail "the installed server ended with $code after SIGTERM: $(cat "$run/err")"
  [ -s "$run/scores.sqlite" ] || fail "the installed server made no database in $run"
else
  fail "the installed server did not listen: $(cat "$run/out" "$run/err")"
  kill "$server_pid" 2>/dev/null || true
fi
server_pid=

echo "+ dpkg --purge nuv-server"
# The scores that systemd would have kept for the service's dynamic user, so
# that the purge shows it removes them; /var/lib/private stays if it was there.
private_made=no
[ -d /var/lib/private ] || { mkdir -m 0700 /var/lib/private; private_made=yes; }
mkdir -p /var/lib/private/nuv-server
touch /var/lib/private/nuv-server/scores.sqlite
ln -sfn private/nuv-server /var/lib/nuv-server
owned=$(dpkg-query -L nuv-server)
dpkg --purge nuv-server >/dev/null
dpkg-query -W -f='${Status}' nuv-server 2>/dev/null | grep -q 'install ok' && fail "nuv-server is still installed"
shared_dirs="/. /usr /usr/sbin /usr/lib /usr/lib/systemd /usr/lib/systemd/system /usr/share /usr/share/doc /usr/share/man /usr/share/man/man8"
for path in $owned; do
  [[ " $shared_dirs " == *" $path "* ]] && continue
  [ -e "$path" ] && fail "$path is left after the purge"
done
for path in "$wants" /etc/systemd/system/nuv-server.service /var/lib/nuv-server /var/lib/private/nuv-server \
  /var/lib/systemd/deb-systemd-helper-enabled/nuv-server.service.dsh-also \
  /var/lib/systemd/deb-systemd-helper-enabled/multi-user.target.wants/nuv-server.service; do
  [ -e "$path" ] || [ -L "$path" ] && fail "$path is left after the purge"
done
if [ "$private_made" == yes ]; then rmdir /var/lib/private; fi

[ "$failures" -eq 0 ] || exit 1
echo "manual pages, Release build, install and both Debian packages as expected"
