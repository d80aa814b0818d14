#!/usr/bin/env python3
"""Checks that the program's include graph and library links point one way.

The modules form layers, app -> report -> profile -> ui -> console -> system,
with calendar beside them: it uses only system, and app, report, profile and
ui may use it. Three rules are checked over every source of the program (the
tests and benchmarks are not part of it):

1. No #include "..." points up a layer or into a module the table does not
   allow, and every quoted include names a file that exists.
2. No two topics include each other, directly or round a circle. A topic is
   a header and its source together (date_format.h and date_format.cpp), so
   "date_format.cpp includes date_parse.h and date_parse.cpp includes
   date_format.h" is a circle, as it is for the reader of the code.
3. The module libraries in CMakeLists.txt link only downwards, as the
   includes do.

Usage: check-includes.py [SOURCE_DIR]; exits 1 and names every fault found.
"""

import collections
import pathlib
import re
import sys

# What each module may include besides itself.
ALLOWED = {
    "app": {"report", "profile", "ui", "console", "system", "calendar"},
    "report": {"profile", "ui", "console", "system", "calendar"},
    "profile": {"ui", "console", "system", "calendar"},
    "ui": {"console", "system", "calendar"},
    "console": {"system"},
    "calendar": {"system"},
    "system": set(),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def strip_comments(text):
    # Block comments first, then line comments; an include inside either is
    # not an include.
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", "", text)


def read_sources(root):
    sources = {}
    for module in ALLOWED:
        for path in sorted((root / module).glob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                sources[path.relative_to(root).as_posix()] = path.read_text(encoding="utf-8", errors="replace")
    return sources


def topic(name):
    return name.rsplit(".", 1)[0]


def check_layers(root, sources, faults):
    edges = collections.defaultdict(set)
    for name, text in sources.items():
        module = name.split("/", 1)[0]
        for target in INCLUDE.findall(strip_comments(text)):
            # Includes are written from the source root; one beside the file also resolves.
            if not (root / target).is_file() and (root / module / target).is_file():
                target = f"{module}/{target}"
            if not (root / target).is_file():
                faults.append(f"{name}: includes \"{target}\", which does not exist")
                continue
            target_module = target.split("/", 1)[0]
            if target_module != module and target_module not in ALLOWED[module]:
                faults.append(f"{name}: includes \"{target}\": {module} may not use {target_module}")
            if topic(target) != topic(name):
                edges[topic(name)].add(topic(target))
    return edges


def strongly_connected(edges):
    # Tarjan's algorithm, iteratively, so a deep graph needs no deep recursion.
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    nodes = sorted(set(edges) | {t for targets in edges.values() for t in targets})
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    if len(component) > 1:
                        components.append(sorted(component))
            elif child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(edges.get(child, ())))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
    return components


def one_circle(edges, component):
    # A shortest way round from the component's first member back to it;
    # every member of a strongly connected component lies on one.
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        node = queue.popleft()
        for child in sorted(edges.get(node, ())):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)


def check_circles(edges, faults):
    for component in strongly_connected(edges):
        circle = one_circle(edges, component)
        fault = "include circle: " + " -> ".join(circle)
        if len(component) > len(circle) - 1:
            fault += " (tangled together: " + ", ".join(component) + ")"
        faults.append(fault)


def check_links(root, faults):
    text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    text = re.sub(r"#[^\n]*", "", text)
    libraries = {f"kivora_{module}": module for module in ALLOWED}
    for command, arguments in re.findall(r"\b(kivora_module|target_link_libraries)\s*\(([^)]*)\)", text):
        words = arguments.split()
        if not words or words[0] not in libraries:
            continue
        module = libraries[words[0]]
        # kivora_module(NAME DIR LIBRARIES...); target_link_libraries(NAME [SCOPE] LIBRARIES...)
        links = words[2:] if command == "kivora_module" else words[1:]
        for link in links:
            if link in libraries and libraries[link] != module and libraries[link] not in ALLOWED[module]:
                faults.append(f"CMakeLists.txt: {command}({words[0]} ...) links {link}: {module} may not use {libraries[link]}")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    sources = read_sources(root)
    if not sources:
        faults.append(f"{root}: no sources found")
    edges = check_layers(root, sources, faults)
    check_circles(edges, faults)
    check_links(root, faults)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(sources)} files: includes and links point one way, no include circles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
