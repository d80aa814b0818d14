#!/bin/sh
# Installs the Debian packages that building and testing Kivora need.
# As root it runs apt-get; otherwise it prints the exact command and stops.
set -e
PACKAGES="cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev faketime libcups2-dev cups cups-filters poppler-utils $EXTRA_PACKAGES"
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
