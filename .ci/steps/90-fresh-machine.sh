#!/usr/bin/env bash
# A newcomer on a fresh Debian 12: a minimal system made with mmdebstrap in a
# temporary folder, the committed tree copied into it, and the README followed
# as written. Play: the Play section's `apt-get install` line, then its run
# command in an 80x25 pseudo-terminal until the difficulty prompt is on the
# screen. Test: the Test section's line, then its test command, which must
# pass, leave nothing out at configure ("NUV: left out:") and skip no test.
# Nothing else is installed in the fresh system: tmux runs here, outside it,
# with the chroot as its pane's command. The fresh system starts no service
# (a policy-rc.d that forbids it; the PostgreSQL tests start their own
# cluster), and the folder and every mount go when the step ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

ci_install mmdebstrap tmux

work=$(mktemp -d /tmp/nuv-fresh.XXXXXX)
root=$work/root
socket="nuv-fresh-$$"
pane() { tmux -L "$socket" -f /dev/null "$@"; }
mounted=()

# Mounts go in reverse order; the folder is removed only when nothing is
# mounted below it any more, and never across a file system.
cleanup() {
  pane kill-server 2>/dev/null || true
  # Whatever still runs in the fresh system (a build, a test's database server) was started here.
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ] && kill -KILL "$pid" 2>/dev/null
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "FAIL: mounts are left below $root; not removing it" >&2
    return 1
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

mount_in_root() {  # mount_in_root TARGET MOUNT-ARGUMENTS...
  local target=$root$1
  shift
  mount "$@" "$target"
  mounted+=("$target")
}

# Runs a command in the fresh system as its root user with a login's plain
# environment, in the copied tree.
fresh() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${FRESH_TERM:-xterm-256color}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive sh -c "cd /root/nuv && $1"
}

play_packages=$(readme_packages Play ci:run-command)
test_packages=$(readme_packages Test ci:test-command)
run_command=$(readme_command ci:run-command)
test_command=$(readme_command ci:test-command)
[ -n "$run_command" ] && [ -n "$test_command" ] || { echo "README has no run or test command" >&2; exit 1; }

echo "+ mmdebstrap --variant=apt bookworm $root"
started=$SECONDS
mmdebstrap --variant=apt bookworm "$root" >"$work/mmdebstrap.log" 2>&1 || { cat "$work/mmdebstrap.log"; exit 1; }
echo "a fresh Debian 12 in $((SECONDS - started)) s"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# As Debian's build tools do: maintainer scripts may not start services here.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount_in_root /proc -t proc proc
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs tmpfs
# Only what is committed, as a clone has it.
mkdir "$root/root/nuv"
git archive HEAD | tar -x -C "$root/root/nuv"
# An installed system has its package lists; mmdebstrap leaves them empty.
fresh "apt-get update -qq"

step_failed() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "+ Play: apt-get install $play_packages"
fresh "apt-get install -y -q $play_packages" >"$work/play-install.log" 2>&1 ||
  { cat "$work/play-install.log"; step_failed "the Play section's install line"; }
echo "+ Play, in an 80x25 terminal: $run_command"
started=$SECONDS
# The pane's script: the run command in the pane's terminal, as typed there,
# its exit code kept.
{
  echo "root='$root'"
  declare -f fresh
  printf 'FRESH_TERM=$TERM fresh %q\n' "$run_command"
  echo "echo \$? >'$work/play-code'"
  echo "sleep 600"
} >"$work/play.sh"
pane new-session -d -x 80 -y 25 -s game "bash $work/play.sh"
pane set-option -g status off
prompt=no
# The build comes first: on two cores it takes a few minutes.
for ((tries = 0; tries < 1200; ++tries)); do
  if pane capture-pane -p -t game | sed -n 23p | grep -q "Difficulty level (1..5, 1=Slow, 5=Fast)?"; then
    prompt=yes
    break
  fi
  [ -s "$work/play-code" ] && break
  sleep 0.5
done
if [ "$prompt" != yes ]; then
  pane capture-pane -p -S -60 -t game >&2 || true
  step_failed "the Play section's commands did not bring the difficulty prompt"
fi
echo "the difficulty prompt after $((SECONDS - started)) s"
pane send-keys -t game Escape
for ((tries = 0; tries < 100; ++tries)); do
  [ -s "$work/play-code" ] && break
  sleep 0.1
done
[ "$(cat "$work/play-code" 2>/dev/null)" == 0 ] || step_failed "the game did not end with 0 after ESC"
# The Play line brings none of the server's libraries: configure said so, on
# its one line, naming the packages, and went on without it.
left_out=$(pane capture-pane -p -J -S - -t game | grep '^NUV: left out:' || true)
echo "configure said: ${left_out:-nothing left out}"
[[ "$left_out" == *nuv-server*libboost-system-dev* ]] ||
  step_failed "configure after the Play line did not say that it left the server out, and which packages bring it"
pane kill-server 2>/dev/null || true

echo "+ Test: apt-get install $test_packages"
fresh "apt-get install -y -q $test_packages" >"$work/test-install.log" 2>&1 ||
  { cat "$work/test-install.log"; step_failed "the Test section's install line"; }
echo "+ Test: $test_command"
started=$SECONDS
status=0
fresh "$test_command" >"$work/test.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/test.log" >&2
  step_failed "the Test section's command exited with $status"
fi
if grep -q '^NUV: left out:' "$work/test.log"; then
  grep '^NUV: left out:' "$work/test.log" >&2
  step_failed "after the Test section's install line, configure still leaves something out"
fi
ctest_ran_everything "$work/test.log"
grep -E '^[0-9]+% tests passed' "$work/test.log"
echo "the Test section's command passed in $((SECONDS - started)) s"
echo "a fresh Debian 12 plays and passes every test with the README's commands alone"
