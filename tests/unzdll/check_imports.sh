#!/bin/sh
# The DLL imports only system functions that Windows 95 and NT 4.0 have (the
# list below, each checked); newer ones are looked up at run time.
# Usage: check_imports.sh OBJDUMP DLL LIST
imports=$("$1" -p "$2" | awk '
  /DLL Name:/ { dll = tolower($3) }
  /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ && dll != "" { print dll " " $3 }' | sort -u)
[ -n "$imports" ] || { echo "no imports found in $2"; exit 1; }
unknown=$(echo "$imports" | grep -vxF -f "$3" || true)
if [ -n "$unknown" ]; then
  echo "imports of $2 not on the list of functions Windows 95 and NT 4.0 have:"
  echo "$unknown"
  exit 1
fi
echo "imports ok: $(echo "$imports" | wc -l) functions"
