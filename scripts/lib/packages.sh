# Sourced by the setup scripts. Prints, one a line, each of the Debian packages named as
# arguments that is not installed.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
