#!/bin/bash
# nuv.exe under wine in an 80x25 tmux pane, with tmux as the terminal that
# wine's console draws on: the intro screen and the fresh field, glyphs and
# colours as tmux shows them, a cursor key that moves the player, the pause
# and the help, and ESC behind the pause notice, which ends the game with exit
# code 0.
#
#   nuv_exe_test.sh NUV_EXE WINEPREFIX
set -u
exe=$1
. "$(dirname "$0")/wine_pane.sh" nuv-exe "$2"

ESC=$'\e'
failures=0

coloured_screen() { session_tmux capture-pane -e -p -t game; }
row() { screen | sed -n "${1}p"; }
coloured_row() { coloured_screen | sed -n "${1}p"; }
repeat() { local text="" i; for ((i = 0; i < $2; ++i)); do text+=$1; done; printf '%s' "$text"; }

show_screen() {
  echo "--- the screen as tmux shows it:"
  screen
  echo "--- with colours:"
  coloured_screen | cat -v
}
# The screen goes with the first failure, as it was at that moment.
fail() {
  echo "FAIL: $*"
  [ "$failures" -eq 0 ] && show_screen
  failures=$((failures + 1))
}
# Gives up at once: nothing after this check can be judged.
fatal() {
  fail "$*"
  exit 1
}

# Waits for a row to contain the text; the first start of wine takes a while.
wait_for_row() {
  local number=$1 text=$2 tries
  for ((tries = 0; tries < 300; ++tries)); do
    [[ "$(row "$number")" == *"$text"* ]] && return 0
    sleep 0.1
  done
  return 1
}
# Waits for a row to match a glob pattern as a whole.
wait_for_row_matching() {
  local number=$1 pattern=$2 tries
  for ((tries = 0; tries < 300; ++tries)); do
    # shellcheck disable=SC2053 # the pattern is meant as a pattern
    [[ "$(row "$number")" == $pattern ]] && return 0
    sleep 0.1
  done
  return 1
}
expect_row() {
  local number=$1 expected=$2 actual
  actual=$(row "$number")
  [ "$actual" == "$expected" ] || fail "row $number is '$actual', not '$expected'"
}
expect_coloured() {
  local number=$1 piece=$2 what=$3
  [[ "$(coloured_row "$number")" == *"$piece"* ]] || fail "row $number does not show $what"
}

session_tmux new-session -d -x 80 -y 25 -s game \
  "wine $(printf '%q' "$exe"); echo \$? >$work/code; sleep 60"
session_tmux set-option -g status off

# The intro screen, and the prompt for the difficulty level.
wait_for_row 23 "Difficulty level (1..5, 1=Slow, 5=Fast)?" || fatal "no difficulty prompt"
expect_row 1 "$(repeat ' ' 29)-+[   NUV  1.1   ]+-"
expect_row 17 "$(repeat ' ' 16)Player: #"
expect_row 22 "$(repeat ' ' 24)Use [SPACE] to leave boundary."
expect_coloured 1 "${ESC}[97m-+[${ESC}[91m${ESC}[47m   NUV  1.1   ${ESC}[97m${ESC}[49m]+-" \
  "the title light red on light grey between white brackets"

# The fresh field at speed 3: the player green in the top-left corner, the
# snake red in the middle, the border light grey, the status line below.
session_tmux send-keys -t game 3
wait_for_row 25 "Speed 3" || fatal "no field after choosing speed 3"
expect_row 1 "#$(repeat '─' 78)┐"
for number in $(seq 2 23); do
  if [ "$number" -eq 12 ]; then
    expect_row "$number" "│$(repeat ' ' 38)o$(repeat ' ' 39)│"
  else
    expect_row "$number" "│$(repeat ' ' 78)│"
  fi
done
expect_row 24 "└$(repeat '─' 78)┘"
expect_row 25 " Covered  0.00  Score     0  Lives # # #  Speed 3"
expect_coloured 1 "${ESC}[32m#${ESC}[39m─" "the player in green"
expect_coloured 12 "${ESC}[31mo${ESC}[39m" "the snake in red"
expect_coloured 25 "${ESC}[97mCovered  0.00  Score     0  Lives${ESC}[32m # # #${ESC}[39m  ${ESC}[97mSpeed 3" \
  "the status line in white with the lives in green"

# A cursor key reaches the game: the player leaves the corner along the top
# border. The corner and the player are drawn one after the other, so the row
# is awaited with both.
session_tmux send-keys -t game Right
wait_for_row_matching 1 "┌─*#*" || fail "the player did not move right along the top border"

# Home comes from wine's console as an event that names no key; the game
# ignores it and goes on, and the player with it.
session_tmux send-keys -t game Home
before=$(row 1)
moved=no
for ((tries = 0; tries < 50; ++tries)); do
  sleep 0.1
  [ "$(row 1)" != "$before" ] && { moved=yes; break; }
done
[ "$moved" == yes ] || fail "the game stood still after Home"

# p pauses: the notice over the field, and nothing moves until p again.
session_tmux send-keys -t game p
wait_for_row 12 "Paused - press p to go on" || fail "no pause notice after p"
paused=$(screen)
session_tmux send-keys -t game 4 Space
sleep 1
[ "$(screen)" == "$paused" ] || fail "the screen changed during the pause"
session_tmux send-keys -t game p
for ((tries = 0; tries < 50; ++tries)); do
  [[ "$(row 12)" != *"Paused"* ]] && break
  sleep 0.1
done
[[ "$(row 12)" != *"Paused"* ]] || fail "the pause notice stayed after p again"

# ? shows the keys, without Ctrl-Z, which suspends nothing here; any key goes back.
session_tmux send-keys -t game '?'
wait_for_row 13 "F1 or ?" || fail "no help after ?"
screen | grep -q "Ctrl-Z" && fail "the help lists Ctrl-Z on Windows"
session_tmux send-keys -t game x
for ((tries = 0; tries < 50; ++tries)); do
  [[ "$(row 13)" != *"F1 or ?"* ]] && break
  sleep 0.1
done
[[ "$(row 13)" != *"F1 or ?"* ]] || fail "the help stayed after a key"

# Paused again: ESC behind the notice ends the game as in play.
session_tmux send-keys -t game p
wait_for_row 12 "Paused - press p to go on" || fail "no pause notice the second time"

# ESC alone, with nothing after it, so that it is not taken for the start of
# an Alt combination: the game ends with exit code 0.
session_tmux send-keys -t game Escape
sleep 0.5
for ((tries = 0; tries < 100; ++tries)); do
  [ -s "$work/code" ] && break
  sleep 0.1
done
code=$(cat "$work/code" 2>/dev/null)
[ "$code" == "0" ] || fail "nuv.exe ended with '${code:-nothing}' after ESC, not 0"

[ "$failures" -eq 0 ] || exit 1
echo "nuv.exe under wine: intro, field, keys, pause, help and ESC as expected"
