#!/bin/sh
# Installs the Debian packages that Kivora needs, in sets:
#   run      building and running the program (the default)
#   test     the tests: a private print server and its filters, the test tools
#   package  building the Debian package (make package)
# EXTRA_PACKAGES adds packages to any set.
# As root it runs apt-get; otherwise it prints the exact command and stops.
set -e
case "${1:-run}" in
run) PACKAGES="cmake g++ make pkg-config libncurses-dev libcups2-dev" ;;
test) PACKAGES="libgtest-dev libvterm-dev faketime cups cups-filters poppler-utils fontconfig ncurses-term python3 python3-icalendar acl" ;;
package) PACKAGES="dpkg-dev file lintian" ;;
*) echo "usage: $0 [run|test|package]" >&2; exit 2 ;;
esac
PACKAGES="$PACKAGES $EXTRA_PACKAGES"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Kivora needs these packages; install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
