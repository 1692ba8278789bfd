#!/usr/bin/env bash
# The score server: its tests were built and run by the README's test command;
# here they run once more by database, so that the log says how many ran on
# each. PostgreSQL is installed in CI, so none of them may be skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

tests=build/tests/server/server_tests
[ -x "$tests" ] || { echo "FAIL: the server's tests were not built ($tests)" >&2; exit 1; }
[ -x build/src/server/nuv-server ] || { echo "FAIL: nuv-server was not built" >&2; exit 1; }

# The tests that run once per database end in /sqlite or /postgresql; a few
# are PostgreSQL's alone (two servers on one database, an outage, a
# read-only database).
declare -A filters=([sqlite]="*/sqlite" [postgresql]="*/postgresql:TwoServersOnePostgres.*:PostgresOutage.*:PostgresReadOnly.*")
for database in sqlite postgresql; do
  log=$(mktemp)
  "$tests" --gtest_filter="${filters[$database]}" >"$log" 2>&1 \
    || { cat "$log"; echo "FAIL: server tests on $database" >&2; exit 1; }
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?,.*/\1/p' "$log")
  rm -f "$log"
  echo "server tests on $database: ${passed:-0} passed, ${skipped:-0} skipped"
  [ "${passed:-0}" -gt 0 ] || { echo "FAIL: no server test ran on $database" >&2; exit 1; }
  [ -z "$skipped" ] || [ "$skipped" -eq 0 ] || { echo "FAIL: server tests skipped on $database" >&2; exit 1; }
done

. .ci/lib.sh
ci_install mandoc man-db systemd

echo "+ the manual page nuv-server(8)"
lint=$(mandoc -T lint -W all man/nuv-server.8 2>&1 || true)
[ -z "$lint" ] || { echo "FAIL: mandoc on man/nuv-server.8: $lint" >&2; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l man/nuv-server.8 2>&1 >/dev/null || true)
[ -z "$warnings" ] || { echo "FAIL: man --warnings on man/nuv-server.8: $warnings" >&2; exit 1; }

# These machines run no systemd; the unit is checked as a file, with the built
# program in place of the installed one and the manual page found where it is.
echo "+ systemd-analyze verify packaging/nuv-server.service"
unit_dir=$(mktemp -d)
trap 'rm -rf "$unit_dir"' EXIT
sed "s|/usr/sbin/nuv-server|$PWD/build/src/server/nuv-server|; s|man:nuv-server(8)|file://$PWD/man/nuv-server.8|" \
  packaging/nuv-server.service >"$unit_dir/nuv-server.service"
report=$(systemd-analyze verify "$unit_dir/nuv-server.service" 2>&1 || echo "exit status $?")
[ -z "$report" ] || { echo "FAIL: systemd-analyze verify: $report" >&2; exit 1; }
echo "+ cmake --install --component server"
stage=$(mktemp -d)
trap 'rm -rf "$unit_dir" "$stage"' EXIT
DESTDIR="$stage" cmake --install build --prefix /usr --component server >/dev/null
installed=$(cd "$stage/usr" && find . -type f | sed 's|^\./||' | sort)
expected="lib/systemd/system/nuv-server.service
sbin/nuv-server
share/doc/nuv-server/changelog.gz
share/doc/nuv-server/copyright
share/man/man8/nuv-server.8.gz"
[ "$installed" == "$expected" ] || { echo "FAIL: the server component holds:
$installed" >&2; exit 1; }
"$stage/usr/sbin/nuv-server" --version | head -n 1 | grep -qx "nuv-server 1.1" || { echo "FAIL: nuv-server --version" >&2; exit 1; }
echo "the server's tests, manual page, unit and install as expected"
