#!/bin/bash
# nuv.exe's command line under wine: --help, /? and --version print and end
# with 0 without a console, a bad line is one line and the hint with code 2,
# and --speed opens the field in an 80x25 tmux pane without the prompt.
#
#   nuv_exe_command_line_test.sh NUV_EXE WINEPREFIX
set -u
exe=$1
. "$(dirname "$0")/wine_pane.sh" nuv-exe-cli "$2"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs nuv.exe with the arguments, standard output and error into files; the
# Windows text mode's CR before each LF is taken out.
run() {
  timeout 120 wine "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
  code=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
  tr -d '\r' <"$work/err" >"$work/err.txt"
}

for arguments in "--help" "-h" "/?" "--version" "-V"; do
  # shellcheck disable=SC2086 # one word each
  run $arguments
  case $arguments in
    --version | -V) expected="nuv 1.1" ;;
    *) expected="Usage: nuv [OPTION]..." ;;
  esac
  [ "$code" -eq 0 ] || fail "$arguments ended with $code, not 0"
  [ "$(head -n 1 "$work/out.txt")" == "$expected" ] || fail "$arguments printed '$(head -n 1 "$work/out.txt")'"
  [ -s "$work/err.txt" ] && fail "$arguments wrote to standard error: $(cat "$work/err.txt")"
done
run --help
grep -q -- "--speed N" "$work/out.txt" || fail "the help has no line for --speed"

bad_line() {
  local named=$1
  shift
  run "$@"
  [ "$code" -eq 2 ] || fail "$* ended with $code, not 2"
  [ "$(wc -l <"$work/err.txt")" -eq 2 ] || fail "$* wrote $(wc -l <"$work/err.txt") lines to standard error"
  [[ "$(head -n 1 "$work/err.txt")" == "nuv: "*"$named"* ]] || fail "$* said '$(head -n 1 "$work/err.txt")'"
  [ "$(sed -n 2p "$work/err.txt")" == "Try 'nuv --help'." ] || fail "$* gave no hint"
  [ -s "$work/out.txt" ] && fail "$* wrote to standard output"
}
bad_line "'--speed'" --speed 9
bad_line "'--seed'" --seed
bad_line "'--fast'" --fast
bad_line "'play'" play
bad_line "--overwrite needs --record" --overwrite

# The game's own options reach the game: the field at speed 2 at once.
session_tmux new-session -d -x 80 -y 25 -s game \
  "wine $(printf '%q' "$exe") --speed 2 --mute --seed 5; echo \$? >$work/code; sleep 60"
session_tmux set-option -g status off
shown=no
for ((tries = 0; tries < 300; ++tries)); do
  screen=$(session_tmux capture-pane -p -t game)
  [[ "$screen" == *"Speed 2"* ]] && { shown=yes; break; }
  sleep 0.1
done
[ "$shown" == yes ] || fail "no field at speed 2; the screen: $screen"
[[ "$screen" == *"Difficulty level"* ]] && fail "the difficulty prompt was shown"
session_tmux send-keys -t game Escape
for ((tries = 0; tries < 100; ++tries)); do
  [ -s "$work/code" ] && break
  sleep 0.1
done
[ "$(cat "$work/code" 2>/dev/null)" == "0" ] || fail "nuv.exe --speed 2 did not end with 0 after ESC"

[ "$failures" -eq 0 ] || exit 1
echo "nuv.exe under wine: help, version, bad lines and --speed as expected"
