#!/usr/bin/env python3
"""Checks that the developer's map names every product file.

docs/HACKING.md holds one layout table: its first column names folders
(`app/`) and file groups, as paths with shell wildcards (`app/command_*`,
`console/terminal_ncurses_*`). Every source file of a product folder must be
matched by one of those names, every product folder must be named itself, and
every name must still match a file: a new file group nobody described, or a
row left behind after a rename, fails the check.

Usage: check-layout-table.py ROOT  (prints one line per fault; exit 1 on any)
"""

import fnmatch
import pathlib
import re
import sys

# The folders whose files make the program and its package.
PRODUCT_FOLDERS = ["app", "calendar", "console", "profile", "report", "system", "ui", "packaging"]
MAP = "docs/HACKING.md"
NAME = re.compile(r"`([^`]+)`")


def table_names(text):
    """The backticked names in the first column of the layout table's rows."""
    names = []
    in_table = False
    for line in text.splitlines():
        if line.startswith("| files |") or line.startswith("| file group |"):
            in_table = True
            continue
        if in_table:
            if not line.startswith("|"):
                break
            first = line.split("|")[1]
            if set(first.strip()) <= set("-: "):
                continue
            names += NAME.findall(first)
    return names


def product_files(root):
    files = []
    for folder in PRODUCT_FOLDERS:
        base = root / folder
        if base.is_dir():
            files += sorted(str(path.relative_to(root)) for path in base.rglob("*") if path.is_file())
    return files


def check(root):
    faults = []
    path = root / MAP
    if not path.is_file():
        return [f"{MAP}: missing"]
    names = table_names(path.read_text())
    if not names:
        return [f"{MAP}: no layout table (a table whose first column is headed 'files')"]
    folders = {name.rstrip("/") for name in names if name.endswith("/")}
    patterns = [name for name in names if not name.endswith("/")]
    for folder in PRODUCT_FOLDERS:
        if (root / folder).is_dir() and folder not in folders:
            faults.append(f"{MAP}: the folder {folder}/ is not in the layout table")
    files = product_files(root)
    for name in files:
        if not any(fnmatch.fnmatchcase(name, pattern) for pattern in patterns):
            faults.append(f"{name}: not named in the layout table of {MAP}")
    for pattern in patterns:
        if not any(fnmatch.fnmatchcase(name, pattern) for name in files) and not (root / pattern).exists():
            faults.append(f"{MAP}: `{pattern}` names no file")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check(pathlib.Path(sys.argv[1]))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
