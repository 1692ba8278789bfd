# What every test of nuv.exe under wine starts from, sourced with the test's
# name and the wine prefix: wine quiet in that prefix, a UTF-8 locale, a fresh
# folder $work and a private tmux server (session_tmux), both gone at exit.
# A test runs nuv.exe in the server's pane "game", whose screen() it reads.
#
#   . wine_pane.sh NAME WINEPREFIX
export WINEPREFIX=$2
export WINEDEBUG=-all
export LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d)
socket="$1-$$-$RANDOM"
session_tmux() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'session_tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT

screen() { session_tmux capture-pane -p -t game; }

# Polls the pane for up to a minute, which only a hung program takes.
wait_for_text() {
  local tries
  for ((tries = 0; tries < 600; ++tries)); do
    [[ "$(screen)" == *"$1"* ]] && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to ten seconds for the exit code that the pane's shell writes to $work/code.
wait_for_code() {
  local tries
  for ((tries = 0; tries < 100; ++tries)); do
    [ -s "$work/code" ] && return 0
    sleep 0.1
  done
  return 1
}
