#!/usr/bin/env python3
"""The layout-table check finds what it is there to find.

Each case builds a small tree with a docs/HACKING.md in a temporary directory,
runs scripts/check-layout-table.py on it and compares the faults it names (or
its success) with what the case expects.
"""

import pathlib
import sys

from check_cases import run_cases

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layout-table.py"

TABLE = """# Map

| files | holds |
|---|---|
| `app/` | the program |
| `app/main.cpp`, `app/command_*` | entry point, the command line |
| `system/` | services |
| `system/utf8.*` | the codec |

After the table: `report/stray.cpp` is not a row.
"""

TREE = {"app/main.cpp": "", "app/command_line.cpp": "", "app/command_line.h": "",
        "system/utf8.cpp": "", "system/utf8.h": ""}

CASES = [
    ("every file and folder named passes", TREE, TABLE, []),
    ("a new file group nobody named", {**TREE, "system/printer_ppd.cpp": ""}, TABLE,
     ["system/printer_ppd.cpp: not named in the layout table"]),
    ("a folder not named", {**TREE, "ui/settings.cpp": ""}, TABLE + "| `ui/settings.cpp` | settings |\n",
     ["the folder ui/ is not in the layout table", "ui/settings.cpp: not named"]),
    ("a row left behind after a rename", {"app/main.cpp": "", "app/command_line.cpp": "", "system/utf8.h": ""},
     TABLE.replace("`app/command_*`", "`app/command_*`, `app/old_name.*`"),
     ["`app/old_name.*` names no file"]),
    ("a name outside the table does not count", {**TREE, "report/stray.cpp": ""},
     TABLE.replace("| `system/utf8.*` | the codec |\n", "| `system/utf8.*` | the codec |\n| `report/` | r |\n"),
     ["report/stray.cpp: not named"]),
    ("no map at all", TREE, None, ["docs/HACKING.md: missing"]),
]


def main():
    return run_cases(CHECK, [(name, files if table is None else {**files, "docs/HACKING.md": table}, expected)
                             for name, files, table, expected in CASES])


if __name__ == "__main__":
    sys.exit(main())
