"""What the layout checks' own tests share: a case is a small tree written to
a temporary directory, the check run on it, and the faults it names (or its
success) compared with what the case expects."""

import pathlib
import subprocess
import sys
import tempfile


def run_check(check, files):
    """Writes files (name: text) under a temporary root, runs check on it and
    gives its exit status and the lines it printed."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, str(check), root], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()


def run_cases(check, cases):
    """cases: (name, files, expected) with expected the words each fault line
    holds, one a line, or empty for a tree that passes. Prints a line a case;
    gives the exit status of the whole run."""
    failures = 0
    for name, files, expected in cases:
        status, lines = run_check(check, files)
        if not expected:
            good = status == 0
        else:
            good = status == 1 and len(lines) == len(expected) and \
                all(any(want in line for line in lines) for want in expected)
        print(("ok    " if good else "FAIL  ") + name)
        if not good:
            failures += 1
            print(f"      exit status {status}, output:\n" + "".join("      " + line + "\n" for line in lines))
    return 1 if failures else 0
