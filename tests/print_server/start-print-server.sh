#!/bin/sh
# Starts a private print server for the printing tests, entirely under DIR:
# configuration, spool, logs and a socket DIR/cups.sock, with three queues:
#   kivora-test  (the default) writes every job unchanged to DIR/out/out.prn;
#   kivora-pdf   the standard filters and cups-filters' generic PDF printer,
#                writing each job as a PDF to DIR/out/pdf.out;
#   kivora-fail  takes plain text, and its filter fails on every job;
#   kivora-text  cups-filters' generic text-only printer, to DIR/out/text.out;
#   kivora-everywhere  a driverless printer that takes PDF, as a queue made
#                with lpadmin -m everywhere describes it, to DIR/out/everywhere.out;
#   kivora-page  a driverless printer whose only format no filter makes, as on
#                a server without cups-filters, to DIR/out/page.out;
#   kivora-held  like kivora-test, but it holds every new job;
#   kivora-slow  like kivora-test, but its printer first connects for a second
#                and then takes a line every 50 ms, to DIR/out/slow.out.
# Needs root (the server drops to user lp for its filters).
# On success prints the line CUPS_SERVER=DIR/cups.sock.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: must run as root" >&2
  exit 1
fi
command -v cupsd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin:/sbin"
for Tool in cupsd lpadmin; do
  if ! command -v "$Tool" >/dev/null 2>&1; then
    echo "$0: $Tool not found (install the cups package)" >&2
    exit 1
  fi
done
if [ ! -x /usr/lib/cups/filter/gziptoany ]; then
  echo "$0: /usr/lib/cups/filter/gziptoany not found (install cups-core-drivers)" >&2
  exit 1
fi
PdfDriver=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
if [ ! -f "$PdfDriver" ] || [ ! -x /usr/lib/cups/filter/texttopdf ]; then
  echo "$0: cups-filters' generic PDF printer or its text filter not found (install cups-filters)" >&2
  exit 1
fi
if [ ! -f /usr/share/cups/drv/cupsfilters.drv ] || [ ! -x /usr/lib/cups/filter/texttotext ]; then
  echo "$0: cups-filters' generic text-only printer not found (install cups-filters)" >&2
  exit 1
fi

mkdir -p "$1"
Dir=$(cd "$1" && pwd)
Parent=$(dirname "$Dir")
while [ "$Parent" != / ]; do
  if [ -z "$(find "$Parent" -maxdepth 0 -perm -o+x)" ]; then
    echo "$0: $Parent is not traversable by user lp; use a folder elsewhere (e.g. under /tmp)" >&2
    exit 1
  fi
  Parent=$(dirname "$Parent")
done
Socket="$Dir/cups.sock"
if [ -e "$Dir/cupsd.pid" ] && kill -0 "$(cat "$Dir/cupsd.pid")" 2>/dev/null; then
  echo "$0: a print server already runs for $Dir" >&2
  exit 1
fi

# The filters run as lp: every folder on the way to the output file must be
# traversable by it, and it must be able to write the output folder.
mkdir -p "$Dir/etc/ppd" "$Dir/spool/tmp" "$Dir/cache" "$Dir/state" "$Dir/log" "$Dir/out"
chmod 755 "$Dir" "$Dir/etc" "$Dir/etc/ppd" "$Dir/cache" "$Dir/state" "$Dir/log"
chmod 1777 "$Dir/spool/tmp"
chown lp "$Dir/out"
chmod 755 "$Dir/out"
rm -f "$Dir/out/"* "$Socket"

cat >"$Dir/etc/cups-files.conf" <<CONF
ServerRoot $Dir/etc
RequestRoot $Dir/spool
TempDir $Dir/spool/tmp
CacheDir $Dir/cache
StateDir $Dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $Dir/log/access_log
ErrorLog $Dir/log/error_log
PageLog $Dir/log/page_log
Printcap $Dir/printcap
FileDevice Yes
User lp
Group lp
SystemGroup root
CONF

cat >"$Dir/etc/cupsd.conf" <<CONF
Listen $Socket
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel info
MaxLogSize 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow localhost
  </Limit>
</Policy>
CONF

# A pass-through driver: raw jobs go through gziptoany, which copies them
# unchanged (a queue without any filter would write nothing to a file device).
cat >"$Dir/kivora-test.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KIVORATE.PPD"
*Manufacturer: "Kivora"
*Product: "(Kivora Test Printer)"
*ModelName: "Kivora Test Printer"
*ShortNickName: "Kivora Test Printer"
*NickName: "Kivora Test Printer"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultPageRegion: A4
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD

# A driver that takes plain text and always fails, for a queue whose jobs stop.
sed -e 's|application/vnd.cups-raw 0 gziptoany|text/plain 0 /bin/false|' \
  -e 's|Kivora Test Printer|Kivora Failing Printer|g' -e 's|KIVORATE|KIVORAFA|' \
  "$Dir/kivora-test.ppd" >"$Dir/kivora-fail.ppd"

# Driverless printers, as the driver that lpadmin -m everywhere writes names
# them: one that takes PDF, and one that takes a format nothing converts to.
sed -e 's|^\*cupsFilter: .*|*cupsFilter2: "application/pdf application/pdf 0 -"|' \
  -e 's|Generic PDF Printer|Kivora Everywhere - IPP Everywhere|g' "$PdfDriver" >"$Dir/kivora-everywhere.ppd"
sed -e 's|^\*cupsFilter: .*|*cupsFilter2: "application/vnd.kivora-page application/vnd.kivora-page 0 -"|' \
  -e 's|Generic PDF Printer|Kivora Page Printer - IPP Everywhere|g' "$PdfDriver" >"$Dir/kivora-page.ppd"

# The slow printer: the backends' "connecting" state, then the data a line at a time.
cat >"$Dir/slow-printer" <<'FILTER'
#!/bin/sh
echo 'STATE: +connecting-to-device' >&2
sleep 1
echo 'STATE: -connecting-to-device' >&2
[ -n "${6:-}" ] && exec <"$6"
while IFS= read -r Line; do
  printf '%s\n' "$Line"
  sleep 0.05
done
FILTER
chmod 755 "$Dir/slow-printer"
sed -e "s|0 gziptoany|0 $Dir/slow-printer|" -e 's|Kivora Test Printer|Kivora Slow Printer|g' -e 's|KIVORATE|KIVORASL|' \
  "$Dir/kivora-test.ppd" >"$Dir/kivora-slow.ppd"

if ! cupsd -t -c "$Dir/etc/cupsd.conf" -s "$Dir/etc/cups-files.conf" >"$Dir/log/config-check" 2>&1; then
  echo "$0: the server configuration is refused:" >&2
  cat "$Dir/log/config-check" >&2
  exit 1
fi

cupsd -f -c "$Dir/etc/cupsd.conf" -s "$Dir/etc/cups-files.conf" </dev/null >"$Dir/log/cupsd.out" 2>&1 &
echo $! >"$Dir/cupsd.pid"

# Ends the server again and reports why the start failed.
Fail() {
  echo "$0: $1" >&2
  [ $# -gt 1 ] && cat "$2" >&2
  kill -TERM "$(cat "$Dir/cupsd.pid")" 2>/dev/null || true
  rm -f "$Dir/cupsd.pid"
  exit 1
}

# Wait (up to 10 s) for the socket to appear.
Tries=0
while [ ! -S "$Socket" ]; do
  if ! kill -0 "$(cat "$Dir/cupsd.pid")" 2>/dev/null; then
    cat "$Dir/log/cupsd.out" >>"$Dir/log/error_log" 2>/dev/null || true
    Fail "the print server ended at start-up:" "$Dir/log/error_log"
  fi
  Tries=$((Tries + 1))
  [ $Tries -le 200 ] || Fail "the print server did not open $Socket"
  sleep 0.05
done

export CUPS_SERVER="$Socket"
lpadmin -p kivora-test -E -v "file://$Dir/out/out.prn" -P "$Dir/kivora-test.ppd" -o printer-is-shared=false \
  >"$Dir/log/lpadmin.out" 2>&1 || Fail "cannot create the queue kivora-test:" "$Dir/log/lpadmin.out"
lpadmin -p kivora-pdf -E -v "file://$Dir/out/pdf.out" -P "$PdfDriver" -o printer-is-shared=false \
  >>"$Dir/log/lpadmin.out" 2>&1 || Fail "cannot create the queue kivora-pdf:" "$Dir/log/lpadmin.out"
lpadmin -p kivora-fail -E -v "file:///dev/null" -P "$Dir/kivora-fail.ppd" -o printer-is-shared=false \
  >>"$Dir/log/lpadmin.out" 2>&1 || Fail "cannot create the queue kivora-fail:" "$Dir/log/lpadmin.out"
lpadmin -p kivora-text -E -v "file://$Dir/out/text.out" -m drv:///cupsfilters.drv/textonly.ppd \
  -o printer-is-shared=false >>"$Dir/log/lpadmin.out" 2>&1 ||
  Fail "cannot create the queue kivora-text:" "$Dir/log/lpadmin.out"
for Queue in everywhere page; do
  lpadmin -p "kivora-$Queue" -E -v "file://$Dir/out/$Queue.out" -P "$Dir/kivora-$Queue.ppd" \
    -o printer-is-shared=false >>"$Dir/log/lpadmin.out" 2>&1 ||
    Fail "cannot create the queue kivora-$Queue:" "$Dir/log/lpadmin.out"
done
lpadmin -p kivora-held -E -v "file://$Dir/out/held.out" -P "$Dir/kivora-test.ppd" -o printer-is-shared=false \
  -o job-hold-until-default=indefinite >>"$Dir/log/lpadmin.out" 2>&1 ||
  Fail "cannot create the queue kivora-held:" "$Dir/log/lpadmin.out"
lpadmin -p kivora-slow -E -v "file://$Dir/out/slow.out" -P "$Dir/kivora-slow.ppd" -o printer-is-shared=false \
  >>"$Dir/log/lpadmin.out" 2>&1 || Fail "cannot create the queue kivora-slow:" "$Dir/log/lpadmin.out"
lpadmin -d kivora-test >>"$Dir/log/lpadmin.out" 2>&1 ||
  Fail "cannot make kivora-test the default queue:" "$Dir/log/lpadmin.out"
echo "CUPS_SERVER=$Socket"
