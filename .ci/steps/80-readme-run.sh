#!/usr/bin/env bash
# The README's command that builds and starts the game, as a newcomer types it.
# CI has no terminal, so the game must refuse at once with one line and code 2
# before it touches anything: that shows the command builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/../.."

readme_run_command="$(awk '/<!-- ci:run-command -->/{found=1; next} found && /^```/{getline; print; exit}' README.md)"
[ -n "$readme_run_command" ] || { echo "README has no run command" >&2; exit 1; }
echo "+ $readme_run_command"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
bash -c "$readme_run_command" </dev/null >/dev/null 2>"$errors" || status=$?
last_line="$(tail -n 1 "$errors")"
echo "exit $status: $last_line"
[ "$status" -eq 2 ] || { echo "the game should refuse a run without a terminal with code 2" >&2; exit 1; }
case "$last_line" in
  nuv:*) ;;
  *) echo "the refusal should be one line from nuv" >&2; exit 1 ;;
esac
