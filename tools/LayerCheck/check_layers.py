#!/usr/bin/env python3
"""Checks that the build's targets form layers: no circle in the link graph, and no source includes a
header of a target its own target does not link (directly or through the targets it links).

The targets come from the list the configure step writes (cmake/HalvoLayers.cmake). A header belongs to
the library target that compiles the source of the same name beside it; a header without one belongs to
every library target that compiles sources of its folder (or of the nearest folder above that has any). Headers and
sources no target owns (generated files, system headers) are not checked.
"""
import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_EXTENSIONS = ('.cpp', '.cc', '.c')
HEADER_EXTENSIONS = ('.h', '.hpp', '.inl')
GENEX = re.compile(r'^\$<(?:LINK_ONLY|BUILD_INTERFACE):([^$<>]+)>$')


def read_targets(path):
    """Returns {name: (kind, source dir, [absolute sources], [links])} from the configure step's list."""
    targets = {}
    with open(path, encoding='utf-8') as listing:
        for line in listing:
            line = line.rstrip('\n')
            if not line:
                continue
            fields = line.split('|')
            if len(fields) != 6:
                raise SystemExit('layer check: malformed target line: ' + line)
            name, kind, source_dir, sources, links, interface_links = fields
            files = []
            for source in filter(None, sources.split(';')):
                if source.startswith('$<'):
                    continue
                files.append(os.path.normpath(os.path.join(source_dir, source)))
            linked = []
            for link in filter(None, (links + ';' + interface_links).split(';')):
                match = GENEX.match(link)
                if match:
                    link = match.group(1)
                elif link.startswith('$<'):
                    continue
                linked.append(link)
            targets[name] = (kind, source_dir, files, linked)
    return targets


def link_closure(targets):
    """Every target's reachable set in the link graph (itself excluded unless in a circle)."""
    closure = {}
    for name in targets:
        seen = set()
        stack = [l for l in targets[name][3] if l in targets]
        while stack:
            current = stack.pop()
            if current in seen:
                continue
            seen.add(current)
            stack.extend(l for l in targets[current][3] if l in targets)
        closure[name] = seen
    return closure


def find_circles(targets):
    """The strongly connected parts of more than one target (or a target linking itself), sorted."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    circles = []
    counter = [0]

    def visit(node):
        # Iterative Tarjan: the link graph is small but recursion limits are not ours to bet on.
        work = [(node, iter([l for l in targets[node][3] if l in targets]))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, edges = work[-1]
            advanced = False
            for edge in edges:
                if edge not in index:
                    index[edge] = low[edge] = counter[0]
                    counter[0] += 1
                    stack.append(edge)
                    on_stack.add(edge)
                    work.append((edge, iter([l for l in targets[edge][3] if l in targets])))
                    advanced = True
                    break
                if edge in on_stack:
                    low[current] = min(low[current], index[edge])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == current:
                        break
                if len(part) > 1 or current in targets[current][3]:
                    circles.append(sorted(part))

    for name in sorted(targets):
        if name not in index:
            visit(name)
    return sorted(circles)


def owners(targets):
    """{absolute source: set of library targets compiling it} (an executable's headers are its own)."""
    owned = collections.defaultdict(set)
    for name, (kind, _, files, _) in targets.items():
        if kind == 'EXECUTABLE':
            continue
        for path in files:
            if path.endswith(SOURCE_EXTENSIONS):
                owned[path].add(name)
    return owned


def header_owner(header, source_owners, folder_owners, root):
    stem = os.path.splitext(header)[0]
    for extension in SOURCE_EXTENSIONS:
        if stem + extension in source_owners:
            return source_owners[stem + extension]
    folder = os.path.dirname(header)
    while folder.startswith(root) and len(folder) >= len(root):
        if folder in folder_owners:
            return folder_owners[folder]
        if folder == root:
            break
        folder = os.path.dirname(folder)
    return set()


def check(targets, root, include_dirs, scope=None, known=()):
    """Returns the list of problems (strings); empty when the layers hold.

    Only headers below the scope folders (all of the root when none) are owned by targets. Known upward
    includes ("includer -> included", root-relative) are let through; one that no longer occurs is a
    problem too, so the list only shrinks.
    """
    problems = []
    scope_paths = [os.path.normpath(os.path.join(root, folder)) + os.sep for folder in scope] if scope else [root + os.sep]
    known = set(known)
    seen_known = set()
    for circle in find_circles(targets):
        problems.append('link circle: ' + ' -> '.join(circle + [circle[0]]))

    closure = link_closure(targets)
    source_owners = owners(targets)
    per_folder = collections.defaultdict(collections.Counter)
    for path, names in source_owners.items():
        for name in names:
            per_folder[os.path.dirname(path)][name] += 1
    # A header without a source of its own may serve any target of its folder.
    folder_owners = {folder: set(counts) for folder, counts in per_folder.items()}

    def resolve(including, text):
        candidates = [os.path.join(os.path.dirname(including), text)] + [os.path.join(d, text) for d in include_dirs]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(candidate):
                return candidate
        return None

    def owner_of(path):
        if not any(path.startswith(folder) for folder in scope_paths):
            return set()
        if path.endswith(SOURCE_EXTENSIONS):
            return source_owners.get(path, set())
        return header_owner(path, source_owners, folder_owners, root)

    reported = set()
    for name in sorted(targets):
        allowed = closure[name] | {name}
        # A target's own sources and every header reached from them that the target itself owns.
        queue = [path for path in targets[name][2] if path.endswith(SOURCE_EXTENSIONS) and os.path.isfile(path)]
        visited = set(queue)
        while queue:
            path = queue.pop()
            try:
                with open(path, encoding='utf-8', errors='replace') as text:
                    lines = text.readlines()
            except OSError:
                continue
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = resolve(path, match.group(1))
                if included is None or not included.startswith(root + os.sep):
                    continue
                included_owners = owner_of(included)
                if included_owners and not (included_owners & allowed):
                    pair = os.path.relpath(path, root) + ' -> ' + os.path.relpath(included, root)
                    if pair in known:
                        seen_known.add(pair)
                        continue
                    key = (name, path, number)
                    if key not in reported:
                        reported.add(key)
                        problems.append('%s:%d: target %s includes %s of %s, which it does not link' % (
                            os.path.relpath(path, root), number, name, os.path.relpath(included, root),
                            '/'.join(sorted(included_owners))))
                    continue
                if (not included_owners or name in included_owners) and included not in visited:
                    visited.add(included)
                    queue.append(included)
    for pair in sorted(known - seen_known):
        problems.append('known upward include no longer found (remove it from the list): ' + pair)
    return problems


def read_known(path):
    pairs = []
    if path:
        with open(path, encoding='utf-8') as listing:
            for line in listing:
                line = line.split('#', 1)[0].strip()
                if line:
                    pairs.append(' -> '.join(part.strip() for part in line.split('->')))
    return pairs


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--targets', required=True, help='the list cmake/HalvoLayers.cmake writes')
    parser.add_argument('--root', required=True, help='the source tree (the include root)')
    parser.add_argument('--scope', nargs='*', help='folders whose headers belong to targets (default: all)')
    parser.add_argument('--known', help='a list of upward includes still let through, one "a -> b" a line')
    arguments = parser.parse_args(argv)
    root = os.path.normpath(os.path.abspath(arguments.root))
    targets = read_targets(arguments.targets)
    problems = check(targets, root, [root], arguments.scope, read_known(arguments.known))
    for problem in problems:
        print(problem)
    if problems:
        print('layer check: %d problem(s)' % len(problems))
        return 1
    print('layer check: %d targets, no circle, every include of a linked target' % len(targets))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
