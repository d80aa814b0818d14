#!/usr/bin/env python3
"""The layout-table check finds what it is there to find.

Each case builds a small tree with a docs/HACKING.md in a temporary directory,
runs scripts/check-layout-table.py on it and compares the faults it names (or
its success) with what the case expects.
"""

import pathlib
import subprocess
import sys
import tempfile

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


def run_case(files, table):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        if table is not None:
            (pathlib.Path(root) / "docs").mkdir()
            (pathlib.Path(root) / "docs" / "HACKING.md").write_text(table)
        result = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    failures = 0
    for name, files, table, expected in CASES:
        status, output = run_case(files, table)
        lines = output.splitlines()
        if not expected:
            good = status == 0 and not lines
        else:
            good = status == 1 and len(lines) == len(expected) and \
                all(any(want in line for line in lines) for want in expected)
        print(("ok    " if good else "FAIL  ") + name)
        if not good:
            failures += 1
            print(f"      exit status {status}, output:\n" + "".join("      " + line + "\n" for line in lines))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
