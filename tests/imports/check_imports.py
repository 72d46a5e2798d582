#!/usr/bin/env python3
"""Fails when a program imports a function that Windows 95 (with the
msvcrt.dll of Internet Explorer 4) or Windows NT 4.0 lacks, or asks in its
header for a newer subsystem version than 4.0 (their loaders refuse it).

Usage: check_imports.py OBJDUMP TABLE [--xp64] [--accept STUBS] PROGRAM...
With --xp64 (64-bit programs) the floor is 64-bit Windows XP instead: the
9x column is ignored and subsystem 5.2 is the newest allowed.
The table (tab-separated: dll, function, win9x, nt, confidence, source)
names the oldest versions that provide each function; a function missing
from the table fails too, so every import is looked at once. STUBS
(dll, function, why) lists 9x stubs whose failure the caller handles the
same way as on NT: they load, and behave alike."""
import subprocess
import sys

OLD_ENOUGH_9X = {"95", "95+IE4"}
OLD_ENOUGH_NT = {"3.1", "3.5", "3.51", "4.0"}
# XP64: 64-bit Windows XP / Server 2003 SP1, the first x86_64 Windows.
XP64_NT = OLD_ENOUGH_NT | {"4.0SP4", "4.0+IE3", "2000", "XP", "XPSP1", "XP64"}


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line.startswith("dll\t"):
                continue
            cells = line.split("\t")
            if len(cells) < 4:
                sys.exit(f"{path}:{number}: expected dll, function, win9x, nt: {line!r}")
            table[(cells[0].lower(), cells[1])] = (cells[2], cells[3])
    return table


def objdump_text(objdump, program):
    return subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout


def subsystem_version(out):
    """(major, minor) of the subsystem version in objdump -p text."""
    fields = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in ("MajorSubsystemVersion", "MinorSubsystemVersion"):
            fields[parts[0]] = int(parts[1], 0)
    return fields.get("MajorSubsystemVersion"), fields.get("MinorSubsystemVersion")


def parse_imports(out):
    """(dll, function) pairs from objdump -p text; ordinals as '#N'."""
    found, dll, in_names = [], None, False
    for line in out.splitlines():
        stripped = line.strip()
        if stripped.startswith("DLL Name:"):
            dll, in_names = stripped.split(":", 1)[1].strip().lower(), False
        elif dll and stripped.startswith("vma:") and "Member-Name" in stripped:
            in_names = True
        elif in_names:
            parts = stripped.split()
            if not parts:
                dll, in_names = None, False
            elif len(parts) >= 3 and parts[2] == "<none>":  # by ordinal
                found.append((dll, "#" + parts[1]))
            elif len(parts) >= 3:
                found.append((dll, parts[2]))
    return found


def read_accepted(path):
    accepted = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 3 and not cells[0].startswith("#"):
                accepted.add((cells[0].lower(), cells[1]))
    return accepted


def problems(table, imports, accepted=frozenset(), xp64=False):
    for dll, function in imports:
        row = table.get((dll, function))
        if row is None:
            yield f"{dll} {function}: not in the table; add its row with a source"
            continue
        win9x, nt = row
        if xp64:
            if nt not in XP64_NT:
                yield f"{dll} {function}: needs NT {nt}"
            continue
        if win9x == "stub" and nt in OLD_ENOUGH_NT and (dll, function) in accepted:
            continue
        if win9x not in OLD_ENOUGH_9X or nt not in OLD_ENOUGH_NT:
            yield f"{dll} {function}: needs Windows {win9x} / NT {nt}"


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    objdump, table, programs = argv[1], read_table(argv[2]), argv[3:]
    accepted, xp64 = set(), programs[:1] == ["--xp64"]
    if xp64:
        programs = programs[1:]
    if programs[:1] == ["--accept"] and len(programs) > 1:
        accepted, programs = read_accepted(programs[1]), programs[2:]
    failed = False
    for program in programs:
        out = objdump_text(objdump, program)
        version = subsystem_version(out)
        newest = (5, 2) if xp64 else (4, 0)
        if version[0] is None or version > newest:
            print(f"{program}: subsystem version {version}; the oldest Windows loads {newest} at most")
            failed = True
        imports = parse_imports(out)
        if not imports:
            print(f"{program}: no imports found; is it a Windows program?")
            failed = True
            continue
        found = sorted(set(problems(table, imports, accepted, xp64)))
        for p in found:
            print(f"{program}: {p}")
        failed = failed or bool(found)
        if not found:
            oldest = "64-bit Windows XP" if xp64 else "Windows 95 and NT 4.0"
            print(f"{program}: {len(imports)} imports, all on {oldest}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
