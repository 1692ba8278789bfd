#!/usr/bin/env bash
# Every command block of docs/ is run by CI or says why not. A block that CI
# runs has a marker comment `<!-- ci:NAME -->` before it, and a script in
# .ci/ reads the command by that name; a block that CI does not run is
# followed by a paragraph that starts "Not run by CI" and gives the reason.
# A docs block marked with one of the README's markers must be the README's
# command. Then this step runs the cheap ones that need only ./build.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib.sh

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "+ every command block of docs/ is run by CI or says why not"
blocks=0
for doc in docs/*.md; do
  # One line per fenced block: its first line number, the marker before it
  # (or "-"), and whether a "Not run by CI" paragraph follows it.
  while read -r line marker note; do
    blocks=$((blocks + 1))
    if [ "$marker" != - ]; then
      grep -rqF -- "$marker" .ci/run .ci/lib.sh .ci/steps/ || fail "$doc:$line: no script in .ci/ reads <!-- $marker -->"
      if grep -qxF "<!-- $marker -->" README.md; then
        [ "$(doc_command "$doc" "$marker")" == "$(readme_command "$marker")" ] ||
          fail "$doc:$line: the command after <!-- $marker --> is not the README's"
      fi
    elif [ "$note" != yes ]; then
      fail "$doc:$line: a command block that CI does not run, with no \"Not run by CI\" paragraph after it"
    fi
  done < <(awk '
    function flush_note() { if (open_block) { print start, marker, "no"; open_block = 0 } }
    /^```/ {
      if (inside) { inside = 0; last = ""; if (marker != "-") { print start, marker, "-"; open_block = 0 } else open_block = 1; next }
      flush_note(); inside = 1; start = NR; marker = (last ~ /^<!-- ci:[a-z-]+ -->$/) ? substr(last, 6, length(last) - 9) : "-"; next
    }
    inside { next }
    /^[[:space:]]*$/ { next }
    open_block { print start, marker, ($0 ~ /^Not run by CI/) ? "yes" : "no"; open_block = 0 }
    { last = $0 }
    END { flush_note() }' "$doc")
done
echo "$blocks command blocks in docs/"

echo "+ docs/testing.md: the headless runner"
headless_command=$(doc_command docs/testing.md ci:headless-command)
echo "+ $headless_command"
report=$(bash -c "$headless_command" 2>&1) || fail "the headless command of docs/testing.md exited with $?"
grep -q '"ticks"' <<<"$report" || fail "the headless command gave no report: $report"

[ "$failures" -eq 0 ] || exit 1
echo "every command of docs/ is run by CI or says why not"
