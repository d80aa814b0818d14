#!/usr/bin/env python3
"""Writes bench/code_order.ld: the linker script that puts the code the
program runs in the benchmark's sessions (start-up, the report, the
installation) together at the start of its text, so that the pages the
kernel maps around each page touched hold code that runs, not code that never
does (the printer's diagnosis, the command-line installation, the calendar
export, the run-time's demangler and unwinder).

It runs terminal_bench once with the program under callgrind, takes the
addresses of the instructions executed in the program's own file, and finds
the input sections that hold them in the link map of the same build
(build-bench/kivora.map, written when KIVORA_BENCH is on):

    bench/code_order.py [BUILD_DIR]          (default build-bench)
    bench/code_order.py --check [BUILD_DIR]

With --check it writes nothing: it exits 1, naming the sections that differ,
when the script no longer matches the program (code that now runs missing
from it, or sections it names that the program no longer runs or has). CI
runs that after every change.

A section that the script names and the build no longer has is simply not
found by the linker, and code the script leaves out stays in .text: a stale
script costs memory, never correctness.
"""
import difflib
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def input_sections(map_path):
    """(start, end, section name, file) of every code section in the link map."""
    sections = []
    in_memory_map = False
    pending = None
    for line in open(map_path, errors="replace"):
        if line.startswith("Linker script and memory map"):
            in_memory_map = True
            continue
        if not in_memory_map:
            continue
        if pending is not None:
            parts = line.split()
            if len(parts) >= 3 and parts[0].startswith("0x"):
                sections.append((int(parts[0], 16), int(parts[0], 16) + int(parts[1], 16), pending, parts[2]))
            pending = None
            continue
        match = re.match(r"^ (\.text\S*)(?:\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(\S+))?\s*$", line)
        if not match:
            continue
        name, start, size, origin = match.groups()
        if start is None:
            pending = name
        else:
            sections.append((int(start, 16), int(start, 16) + int(size, 16), name, origin))
    return [s for s in sections if s[1] > s[0] and s[0] > 0]


# Where valgrind loads a position-independent program. Valgrind knows the
# program's code only within its .text section and gives the instructions of
# .text.first (the section this script fills) as absolute addresses of an
# unknown object ("???"): they are taken back to the file's own addresses.
VALGRIND_PIE_BASE = 0x108000


def executed_addresses(callgrind_file, binary, text_end):
    """Addresses of the instructions executed in binary, from callgrind --dump-instr=yes."""
    names = {}
    current = None
    position = 0
    found = set()
    for line in open(callgrind_file, errors="replace"):
        line = line.rstrip("\n")
        match = re.match(r"^(ob|cob)=\((\d+)\)(?: (.*))?$", line)
        if match:
            kind, number, name = match.groups()
            if name:
                names[number] = name
            if kind == "ob":
                current = names[number]
            continue
        if not line or "=" in line.split(" ")[0]:
            continue
        token = line.split()[0]
        if token.startswith("0x"):
            position = int(token, 16)
        elif token[0] in "+-" and len(token) > 1:
            step = int(token[1:], 16) if token[1:].startswith("0x") else int(token[1:])
            position += step if token[0] == "+" else -step
        elif token != "*":
            continue
        if current is not None and os.path.realpath(current) == binary:
            found.add(position)
        elif current == "???" and VALGRIND_PIE_BASE <= position < VALGRIND_PIE_BASE + text_end:
            found.add(position - VALGRIND_PIE_BASE)
    return found


def pattern(name, origin):
    """The linker script's input-section pattern for one section, named with
    its file (and archive member): a file's own static functions and
    compiler clones (".isra", ".constprop") have the same section names in
    every file that has them, and only the copy that runs belongs here."""
    member = re.match(r"^(?:.*/)?([^/(]+)\(([^)]+)\)$", origin)
    if member:
        return "*%s:%s(%s)" % (member.group(1), member.group(2), name)
    return "*%s(%s)" % (os.path.basename(origin), name)


def section_lines(script):
    """The input-section lines of a script, in order, without its comment."""
    return [line for line in script.splitlines() if line.startswith("    ")]


def main():
    arguments = sys.argv[1:]
    check = bool(arguments) and arguments[0] == "--check"
    if check:
        arguments = arguments[1:]
    build = os.path.abspath(arguments[0] if arguments else "build-bench")
    binary = os.path.realpath(os.path.join(build, "kivora"))
    sections = input_sections(os.path.join(build, "kivora.map"))
    text_end = max(end for start, end, name, origin in sections)
    hot = {}
    runs = {}
    sessions = []
    with tempfile.TemporaryDirectory() as work:
        wrapper = os.path.join(work, "kivora")
        with open(wrapper, "w") as out:
            out.write("#!/bin/sh\nexec valgrind -q --tool=callgrind --dump-instr=yes "
                      "--callgrind-out-file=%s/callgrind.%%p %s \"$@\"\n" % (work, binary))
        os.chmod(wrapper, 0o755)
        # Under callgrind the timings mean nothing; only the sessions count.
        subprocess.run([os.path.join(build, "bench", "terminal_bench"), "--runs", "1", "--kivora", wrapper],
                       stdout=subprocess.DEVNULL, check=True)
        for entry in sorted(os.listdir(work)):
            if not entry.startswith("callgrind."):
                continue
            seen = set()
            for address in executed_addresses(os.path.join(work, entry), binary, text_end):
                for start, end, name, origin in sections:
                    if start <= address < end:
                        seen.add(pattern(name, origin))
                        hot[pattern(name, origin)] = end - start
                        break
            for line in seen:
                runs[line] = runs.get(line, 0) + 1
            if seen:
                sessions.append(seen)
    if not hot:
        sys.exit("code_order.py: no code of %s was seen running" % binary)
    script = ("/* The code that runs in the benchmark's sessions, first in the program's\n"
              "   text (written by bench/code_order.py; %d input sections, %d bytes). */\n"
              % (len(hot), sum(hot.values())))
    script += "SECTIONS\n{\n  .text.first :\n  {\n"
    # The program's finaliser, called at every exit, would otherwise
    # be alone at the far end of the text.
    script += "    KEEP (*(SORT_NONE(.fini)))\n"
    # The smallest session's code first (the start-up, which every session
    # begins with), then what the next smallest adds, and so on; within each,
    # what more sessions run first. A session that runs less then finds all
    # its code in the fewest 64 KiB spans: the start-up's fits in one.
    sessions.sort(key=len)

    def first_session(line):
        return next(index for index, seen in enumerate(sessions) if line in seen)

    for line in sorted(hot, key=lambda line: (first_session(line), -runs[line], line)):
        script += "    %s\n" % line
    script += "  }\n}\nINSERT BEFORE .text;\n"
    path = os.path.join(HERE, "code_order.ld")
    if check:
        with open(path) as current:
            old = section_lines(current.read())
        new = section_lines(script)
        if old != new:
            sys.stdout.writelines(line + "\n" for line in
                                  difflib.unified_diff(old, new, "bench/code_order.ld", "the program now", lineterm="", n=0))
            sys.exit("code_order.py: bench/code_order.ld no longer matches the program: "
                     "run bench/code_order.py and commit the script")
        print("bench/code_order.ld matches the program: %d input sections" % len(hot))
        return
    with open(path, "w") as out:
        out.write(script)
    print("bench/code_order.ld: %d input sections, %d bytes" % (len(hot), sum(hot.values())))


if __name__ == "__main__":
    main()
