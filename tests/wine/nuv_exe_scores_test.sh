#!/bin/bash
# The score table of nuv.exe under wine, in a %LOCALAPPDATA% of the test's
# own: a game played to its end in an 80x25 tmux pane writes the table under
# %LOCALAPPDATA%\nuv\ with the session recording that replays to it,
# nuv.exe --scores lists it, nuv.exe --verify-scores confirms it with 0, and
# finds the recording once it is changed.
#
#   nuv_exe_scores_test.sh NUV_EXE WINEPREFIX
set -u
exe=$1
. "$(dirname "$0")/wine_pane.sh" nuv-scores "$2"

fail() {
  echo "FAIL: $*"
  echo "--- the screen as tmux shows it:"
  screen 2>/dev/null
  exit 1
}

# Wine gives every program the prefix's own %LOCALAPPDATA%, whatever the
# environment says; set inside cmd it reaches nuv.exe. Drive Z: is the root.
local_app_data="Z:${work//\//\\}"
exe_path="Z:$(realpath "$exe" | sed 's|/|\\|g')"
# (cmd takes no quotes here: the paths have no blanks.)
in_local_app_data() { echo "set LOCALAPPDATA=$local_app_data&& $exe_path $*"; }

# nuv.exe with the arguments and no console of its own; the CR of the Windows
# text mode taken out.
run() {
  timeout 120 wine cmd /c "$(in_local_app_data "$@")" </dev/null >"$work/out" 2>"$work/err"
  code=$?
  tr -d '\r' <"$work/out" >"$work/out.txt"
}

session_tmux new-session -d -x 80 -y 25 -s game \
  "wine cmd /c $(printf '%q' "$(in_local_app_data --name wine --speed 5 --mute)"); echo \$? >$work/code; sleep 60"
session_tmux set-option -g status off
wait_for_text "Speed 5" || fail "no field at speed 5"
# Any key starts the game; left alone, the player loses its lives in a few seconds.
session_tmux send-keys -t game x
wait_for_text "Play again? (Y/N)" || fail "the game did not end"
session_tmux send-keys -t game n
wait_for_code && [ "$(cat "$work/code")" == "0" ] || fail "nuv.exe did not end with 0 after N"

table="$work/nuv/scores.txt"
[ -f "$table" ] || fail "no table under %LOCALAPPDATA%\\nuv: $(ls -R "$work")"
[ "$(head -n 1 "$table")" == "# nuv scores 1" ] || fail "the table begins '$(head -n 1 "$table")'"
[ "$(wc -l <"$table")" -eq 2 ] || fail "the table holds $(($(wc -l <"$table") - 1)) entries, not 1"
entry=$(sed -n 2p "$table")
IFS=$'\t' read -r word difficulty _score _level _covered _date game name _version session <<<"$entry"
[ "$word $difficulty $game $name" == "entry 5 1 wine" ] || fail "the entry is '$entry'"
# The path as the table keeps it, every backslash doubled.
[[ "$session" == "${local_app_data//\\/\\\\}\\\\nuv\\\\session-"*".rec" ]] || fail "the session is '$session'"
recording="$work/nuv/$(basename "${session//\\\\//}")"
[ -f "$recording" ] || fail "no session recording at $recording"
grep -q "^# check final game 1 difficulty 5 " "$recording" || fail "the recording has no check line for its score"

run --scores
[ "$code" -eq 0 ] || fail "--scores ended with $code: $(cat "$work/err")"
grep -q "^Difficulty 5$" "$work/out.txt" || fail "--scores has no heading for difficulty 5: $(cat "$work/out.txt")"
grep -qF "  wine  game 1  $session" "$work/out.txt" || fail "--scores does not list the game: $(cat "$work/out.txt")"

run --verify-scores
[ "$code" -eq 0 ] || fail "--verify-scores ended with $code: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "--verify-scores printed: $(cat "$work/out.txt")"
grep -q "FAILED" "$work/out.txt" && fail "--verify-scores failed the entry: $(cat "$work/out.txt")"

# A key more before the final score: the recording no longer replays to it.
sed -i 's/^# check final/100 Left\n&/' "$recording"
run --verify-scores
[ "$code" -eq 1 ] || fail "--verify-scores ended with $code on a changed recording: $(cat "$work/out.txt")"
grep -q "FAILED" "$work/out.txt" || fail "--verify-scores did not find the changed recording: $(cat "$work/out.txt")"

echo "nuv.exe under wine: the game's score kept in %LOCALAPPDATA%\\nuv, listed and verified"
