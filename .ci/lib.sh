# Shared by the CI scripts.

step() { printf '\n==== %s ====\n' "$*"; }

# Installs the Debian packages that are not there yet; one apt-get update at most.
ci_install() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -z "${NUV_CI_APT_UPDATED:-}" ]; then
    apt-get update -qq
    export NUV_CI_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The command after the comment <!-- MARKER --> in FILE: the first line of the
# code block that follows it.
doc_command() {
  awk -v marker="<!-- $2 -->" '$0 == marker {found=1; next} found && /^```/ {getline; print; exit}' "$1"
}

# The README's command after MARKER.
readme_command() { doc_command README.md "$1"; }

# A documented command as CI runs it: CI is root already, so without sudo,
# and apt-get asks nothing.
as_ci_runs() {
  sed -E 's/(^|[;&|(] *)sudo /\1/g; s/apt-get install /DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /g' <<<"$1"
}

# The packages of the one `apt-get install ...` line in backticks that the
# README's section HEADING gives before its MARKER, for a fresh machine.
readme_packages() {
  local lines
  lines=$(awk -v heading="## $1" -v marker="<!-- $2 -->" \
    '$0 == heading {inside=1; next} inside && $0 == marker {exit} inside {print}' README.md |
    grep -o '`apt-get install [^`]*`' || true)
  [ "$(printf '%s' "$lines" | grep -c .)" -eq 1 ] || {
    echo "README's $1 section should give one \`apt-get install ...\` line before its command, not:" >&2
    echo "${lines:-nothing}" >&2
    return 1
  }
  printf '%s\n' "$lines" | sed 's/^`apt-get install //; s/`$//'
}

# Fails when the CTest output in LOG shows a test that did not run: a skipped
# test hides what CI installs it for (PostgreSQL, tmux, ALSA).
ctest_ran_everything() {
  if grep -q -e '\*\*\*Skipped' -e '^The following tests did not run:' "$1"; then
    echo "FAIL: tests were skipped or did not run:" >&2
    sed -n '/^The following tests did not run:/,/^$/p' "$1" >&2
    return 1
  fi
}
