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
