#!/bin/bash
# Runs a Windows program under wine for CTest:  wine-run.sh PREFIX PROGRAM [ARG...]
# The program runs in a pane of a tmux server of its own, because wine gives a
# program on a terminal a console that the console functions work on. Its own
# output goes to a file and comes back here unchanged, and so does its exit code.
set -u
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"

# Wine fills a new prefix on its first start. Done once, under a lock, so that
# test programs started side by side do not each try it.
mkdir -p "$(dirname "$WINEPREFIX")"
flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wine wineboot -i >/dev/null 2>&1'

work=$(mktemp -d)
socket="nuv-wine-$$-$RANDOM"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 124' HUP INT TERM
# A test that hangs is ended by CTest, at times without a chance to clean up
# here; the time limit inside the pane then still ends the program and with it
# its tmux server. The program stays in the terminal's foreground, where
# wine's console reads its input.
command="timeout --foreground 900 $(printf '%q ' wine "$@") >$work/output 2>&1; echo \$? >$work/status; tmux -L $socket wait-for -S done"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "$command"
# Waiting in the background lets a signal from CTest's timeout end this at once.
tmux -L "$socket" wait-for done &
wait $!
cat "$work/output"
exit "$(cat "$work/status")"
