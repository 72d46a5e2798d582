#!/usr/bin/env python3
"""The import check reads objdump's tables and judges them by the table."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_imports  # noqa: E402

OBJDUMP_TEXT = """
The Import Tables (interpreted .idata section contents)
 vma:            Hint    Time      Forward  DLL       First
                 Table   Stamp     Chain    Name      Thunk
 0001c000       0001c050 00000000 00000000 0001c3e4 0001c1a0

\tDLL Name: KERNEL32.dll
\tvma:  Hint/Ord Member-Name Bound-To
\t1c2f0\t  283  CloseHandle
\t1c2fe\t  639  GetTickCount64

\tDLL Name: msvcrt.dll
\tvma:  Hint/Ord Member-Name Bound-To
\t1c31a\t   84  __getmainargs

\tDLL Name: COMCTL32.dll
\tvma:  Hint/Ord Member-Name Bound-To
\t8000000d     13  <none> <none>

 0001c014       00000000 00000000 00000000 00000000 00000000

The Export Tables
"""

TABLE = {
    ("kernel32.dll", "CloseHandle"): ("95", "3.1"),
    ("kernel32.dll", "GetTickCount64"): ("no", "Vista"),
    ("msvcrt.dll", "__getmainargs"): ("95+IE4", "4.0"),
    ("user32.dll", "GetAncestor"): ("98", "4.0SP4"),
    ("kernel32.dll", "TryEnterCriticalSection"): ("stub", "4.0"),
    ("kernel32.dll", "GetHandleInformation"): ("no", "3.51"),
}


class ParseImports(unittest.TestCase):
    def test_names_per_dll_in_lower_case_and_ordinals(self):
        self.assertEqual(
            check_imports.parse_imports(OBJDUMP_TEXT),
            [("kernel32.dll", "CloseHandle"), ("kernel32.dll", "GetTickCount64"),
             ("msvcrt.dll", "__getmainargs"), ("comctl32.dll", "#13")])


class SubsystemVersion(unittest.TestCase):
    def test_read_from_the_header_fields(self):
        header = "MajorSubsystemVersion\t4\nMinorSubsystemVersion\t0\nMajorImageVersion\t0\n"
        self.assertEqual(check_imports.subsystem_version(header), (4, 0))
        self.assertEqual(check_imports.subsystem_version(header.replace("\t4", "\t6")), (6, 0))
        self.assertEqual(check_imports.subsystem_version(OBJDUMP_TEXT), (None, None))


class Judge(unittest.TestCase):
    def test_each_kind_of_row(self):
        cases = [
            (("kernel32.dll", "CloseHandle"), None),
            (("msvcrt.dll", "__getmainargs"), None),
            (("kernel32.dll", "GetTickCount64"), "needs Windows no / NT Vista"),
            (("user32.dll", "GetAncestor"), "needs Windows 98 / NT 4.0SP4"),
            (("kernel32.dll", "TryEnterCriticalSection"), "needs Windows stub / NT 4.0"),
            (("kernel32.dll", "GetHandleInformation"), "needs Windows no / NT 3.51"),
            (("kernel32.dll", "Unheard"), "not in the table"),
            (("comctl32.dll", "#13"), "not in the table"),
        ]
        for imported, expected in cases:
            with self.subTest(imported=imported):
                found = list(check_imports.problems(TABLE, [imported]))
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1)
                    self.assertIn(expected, found[0])

    def test_accepted_stubs_pass_only_as_stubs(self):
        table = dict(TABLE)
        table[("kernel32.dll", "LoadLibraryW")] = ("stub", "3.1")
        accepted = {("kernel32.dll", "LoadLibraryW"), ("kernel32.dll", "GetTickCount64")}
        imports = [("kernel32.dll", "LoadLibraryW"), ("kernel32.dll", "GetTickCount64"),
                   ("kernel32.dll", "TryEnterCriticalSection")]
        found = list(check_imports.problems(table, imports, accepted))
        self.assertEqual(len(found), 2)
        self.assertIn("GetTickCount64", found[0])
        self.assertIn("TryEnterCriticalSection", found[1])

    def test_64bit_floor_is_xp_and_ignores_9x(self):
        table = dict(TABLE)
        table[("kernel32.dll", "RtlVirtualUnwind")] = ("no", "XP64")
        table[("kernel32.dll", "GetFileSizeEx")] = ("no", "2000")
        imports = [("kernel32.dll", "RtlVirtualUnwind"), ("kernel32.dll", "GetFileSizeEx"),
                   ("kernel32.dll", "GetTickCount64"), ("kernel32.dll", "CloseHandle")]
        found = list(check_imports.problems(table, imports, xp64=True))
        self.assertEqual(found, ["kernel32.dll GetTickCount64: needs NT Vista"])

    def test_the_kept_table_reads_and_knows_its_versions(self):
        here = os.path.dirname(os.path.abspath(__file__))
        table = check_imports.read_table(os.path.join(here, "winapi-min.tsv"))
        self.assertEqual(table[("kernel32.dll", "CloseHandle")], ("95", "3.1"))
        known_9x = {"95", "95+IE4", "95OSR2", "98", "ME", "stub", "no"}
        for key, (win9x, _) in table.items():
            self.assertIn(win9x, known_9x, key)


if __name__ == "__main__":
    unittest.main()
