#!/bin/sh
# Stops the private print server that start-print-server.sh started under DIR
# and waits (up to 5 s) for it to end. The files under DIR stay for inspection.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
PidFile="$1/cupsd.pid"
[ -f "$PidFile" ] || exit 0
Pid=$(cat "$PidFile")
if kill -0 "$Pid" 2>/dev/null; then
  kill -TERM "$Pid"
  Tries=0
  while kill -0 "$Pid" 2>/dev/null; do
    Tries=$((Tries + 1))
    if [ $Tries -gt 100 ]; then
      kill -KILL "$Pid" 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
fi
rm -f "$PidFile" "$1/cups.sock"
