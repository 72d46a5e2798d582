"""Checks that groups of shipped files stay within their size budgets.
Usage: check_sizes.py LIMIT FILE [FILE...] [-- LIMIT FILE [FILE...]]...
LIMIT is in bytes; each group passes when its files together are no larger."""
import os
import sys


def groups(args):
    group = []
    for arg in args:
        if arg == "--":
            yield group
            group = []
        else:
            group.append(arg)
    yield group


def main(args):
    failed = False
    for limit, *files in groups(args):
        sizes = {f: os.path.getsize(f) for f in files}
        total = sum(sizes.values())
        names = " + ".join(f"{os.path.basename(f)} {n:,}" for f, n in sizes.items())
        verdict = "ok" if total <= int(limit) else "OVER"
        print(f"{names} = {total:,} bytes (budget {int(limit):,}): {verdict}")
        failed |= total > int(limit)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
