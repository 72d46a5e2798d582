#!/bin/sh
# The library's own code calls only system functions that Windows 95 and
# NT 4.0 have (the list, each checked); newer ones are looked up at run time.
# Usage: check_imports.sh NM LIST OBJECT_OR_ARCHIVE...
nm=$1 list=$2
shift 2
imports=$("$nm" -u "$@" | sed -n 's/^[[:space:]]*U __imp__\{0,1\}\([A-Za-z0-9_]*\).*/\1/p' | sort -u)
[ -n "$imports" ] || { echo "no system imports found"; exit 1; }
unknown=$(echo "$imports" | grep -vxF -f "$list" || true)
if [ -n "$unknown" ]; then
  echo "system functions called that are not on $list (not checked for Windows 95 and NT 4.0):"
  echo "$unknown"
  exit 1
fi
echo "imports ok: $(echo "$imports" | wc -l) functions, all on the list"
