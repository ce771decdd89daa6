#!/usr/bin/env bash
# Starts cupsd when it is not running and adds the queue "TalvornPDF" on the cups-pdf backend.
set -euo pipefail
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  (cupsd 2>/dev/null || /usr/sbin/cupsd) && sleep 1
fi
for _ in 1 2 3 4 5 6 7 8 9 10; do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.5; done
if ! lpstat -p TalvornPDF >/dev/null 2>&1; then
  ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n 1 || true)
  if [ -n "$ppd" ]; then
    lpadmin -p TalvornPDF -E -v cups-pdf:/ -P "$ppd"
  else
    lpadmin -p TalvornPDF -E -v cups-pdf:/ -m everywhere 2>/dev/null || lpadmin -p TalvornPDF -E -v cups-pdf:/ -m raw
  fi
fi
lpstat -p TalvornPDF
