#!/bin/bash
# nuv.exe under wine in an 80x25 tmux pane with --record: a game played to its
# end, then the recording replayed by nuv-headless.exe, whose final screen must
# be the one the pane shows, and by nuv.exe --replay, which must end on that
# screen and stay there until a key is pressed.
#
#   nuv_exe_recording_test.sh NUV_EXE HEADLESS_EXE WINEPREFIX
set -u
exe=$1
headless=$2
. "$(dirname "$0")/wine_pane.sh" nuv-rec "$3"

fail() {
  echo "FAIL: $*"
  echo "--- the screen as tmux shows it:"
  screen
  exit 1
}

# The pane's rows without their trailing blanks, one a line.
pane_rows() { screen | sed -e 's/ *$//' | head -25; }

start() {
  session_tmux kill-session -t game 2>/dev/null
  rm -f "$work/code"
  session_tmux new-session -d -x 80 -y 25 -s game "wine $(printf '%q ' "$exe" "$@"); echo \$? >$work/code; sleep 60"
  session_tmux set-option -g status off
}

# The "screen" rows of nuv-headless's one-line report, without trailing blanks.
# The rows hold no quote or backslash, so the JSON strings are taken as they are.
report_rows() {
  sed -e 's/.*"screen":\["//' -e 's/"\],"attrs".*//' -e 's/","/\n/g' "$1" | sed -e 's/ *$//'
}

# A path from the root: wine's drive Z: is the root of the file system.
start --record "$work/game.rec"
wait_for_text "Difficulty level" || fail "no difficulty prompt"
session_tmux send-keys -t game 5
wait_for_text "Speed 5" || fail "no field at speed 5"
session_tmux send-keys -t game Right
sleep 0.3
session_tmux send-keys -t game Down Space
sleep 0.4
session_tmux send-keys -t game Left
sleep 0.5
session_tmux send-keys -t game Up
wait_for_text "Play again? (Y/N)" || fail "the game did not end"

# The game polls its prompt: every key it saw is in the file.
cp "$work/game.rec" "$work/at-prompt.rec"
pane_rows >"$work/pane"
wine "$headless" "$work/at-prompt.rec" >"$work/report" 2>"$work/errors" ||
  fail "nuv-headless.exe failed: $(cat "$work/errors")"
report_rows "$work/report" >"$work/replayed"
grep -q '"end":"waiting"' "$work/report" || fail "the replay did not end waiting at the prompt"
diff "$work/pane" "$work/replayed" >"$work/diff" || fail "the replay's screen differs: $(cat "$work/diff")"

session_tmux send-keys -t game n
wait_for_code || fail "nuv.exe did not end after N"
[ "$(cat "$work/code")" == "0" ] || fail "nuv.exe --record ended with $(cat "$work/code")"

# nuv.exe shows the recording, four times as fast, and ends on the same screen.
start --replay "$work/at-prompt.rec"
wait_for_text "Difficulty level" || fail "the replay shows no prompt"
session_tmux send-keys -t game +
sleep 0.2
session_tmux send-keys -t game +
same=no
for ((tries = 0; tries < 600; ++tries)); do
  if pane_rows | diff - "$work/replayed" >/dev/null; then
    same=yes
    break
  fi
  sleep 0.1
done
[ "$same" == yes ] || fail "nuv.exe --replay did not end on the recorded screen"
sleep 0.5
pane_rows | diff - "$work/replayed" >/dev/null || fail "the last screen did not stay"
[ -s "$work/code" ] && fail "nuv.exe --replay ended before a key was pressed"
session_tmux send-keys -t game z
wait_for_code || fail "nuv.exe --replay did not end after a key"
[ "$(cat "$work/code")" == "0" ] || fail "nuv.exe --replay ended with $(cat "$work/code")"

echo "nuv.exe under wine: a recorded game replays to the pane's last screen, in nuv-headless.exe and in nuv.exe --replay"
