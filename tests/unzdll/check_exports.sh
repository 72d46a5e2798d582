#!/bin/sh
# The DLL exports exactly UnzDllExec and GetUnzDllVersion, undecorated.
# Usage: check_exports.sh OBJDUMP DLL
set -u
names=$("$1" -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="GetUnzDllVersion UnzDllExec "
if [ "$names" != "$expected" ]; then
  echo "exports of $2: '$names', expected '$expected'"
  exit 1
fi
echo "exports ok: $names"
