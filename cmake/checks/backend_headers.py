#!/usr/bin/env python3
"""Fails when the program's code or the maker's libraries include a POSIX, Qt
or other backend header that the allow-list does not name.

They call only the stand-in layers (Win32, MFC, COM, GDI) and the maker's
library names; host services and backends live in the platform. A header is
fine when it is the C or C++ standard library's or one of this repository's
own (found under its folders by the path written in the include); anything
else is a backend header. <csignal> counts as one: signals are a host service.

The allow-list has one entry a line:
    allow   <file pattern> <header pattern> <reason>
    pending <file pattern> <header pattern> <reason>
Patterns are shell patterns ('*' crosses folders), files are relative to the
repository's root. 'allow' is a lasting exception; 'pending' is a call still
to move behind the platform, reported on every run. An entry that matches no
include any more fails the check, so that the list stays true.
"""
import argparse
import fnmatch
import os
import re
import sys

from sources import source_files

# The folders checked, relative to the repository's root. Each must exist.
CHECKED_FOLDERS = ["vectrine", "libs"]

HEADER_SUFFIXES = (".h", ".hpp", ".hh", ".inl")
SOURCE_SUFFIXES = HEADER_SUFFIXES + (".cpp", ".cc", ".cxx")

# Headers of the platform that hand out backend objects; not for these folders.
BACKEND_BRIDGES = {"vngdi_backend.h"}

# Host services in standard clothing.
HOST_SERVICE_HEADERS = {"csignal", "signal.h"}

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view strstream syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h stdarg.h
stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def repository_headers(root):
    """Every header under the repository's own folders, by each of its
    trailing parts ('a/b/c.h' gives 'c.h', 'b/c.h' and 'a/b/c.h')."""
    suffixes = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        rel = os.path.relpath(folder, root)
        parts = [] if rel == "." else rel.split(os.sep)
        for name in files:
            if not name.endswith(HEADER_SUFFIXES):
                continue
            path = parts + [name]
            for i in range(len(path)):
                suffixes.add("/".join(path[i:]))
    return suffixes


def includes(root, folders):
    for top in folders:
        for path in source_files(os.path.join(root, top), SOURCE_SUFFIXES):
            folder = os.path.dirname(path)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        yield rel, number, m.group(1), m.group(2).strip(), folder


def is_backend(kind, header, folder, ours):
    if header in BACKEND_BRIDGES or header in HOST_SERVICE_HEADERS:
        return True
    if header in STANDARD_HEADERS:
        return False
    if kind == '"' and os.path.exists(os.path.join(folder, header)):
        return False
    return header not in ours


def read_allow_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 3)
            if len(fields) < 4 or fields[0] not in ("allow", "pending"):
                raise SystemExit(f"{path}:{number}: want 'allow|pending <files> <header> <reason>'")
            entries.append({"kind": fields[0], "files": fields[1], "header": fields[2], "reason": fields[3],
                            "line": number, "used": 0})
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--allow", required=True)
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    missing = [f for f in CHECKED_FOLDERS if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print(f"Checked folders not found: {', '.join(missing)} (update CHECKED_FOLDERS in {__file__})")
        return 1

    entries = read_allow_list(args.allow)
    ours = repository_headers(root)
    offences = []
    pending = []
    for rel, number, kind, header, folder in includes(root, CHECKED_FOLDERS):
        if not is_backend(kind, header, folder, ours):
            continue
        entry = next((e for e in entries
                      if fnmatch.fnmatchcase(rel, e["files"]) and fnmatch.fnmatchcase(header, e["header"])), None)
        if entry is None:
            offences.append(f"{rel}:{number}: includes <{header}>")
            continue
        entry["used"] += 1
        if entry["kind"] == "pending":
            pending.append(f"{rel}:{number}: <{header}> ({entry['reason']})")

    stale = [e for e in entries if not e["used"]]
    if pending:
        print("Still to move behind the platform (pending in the allow-list):")
        for line in pending:
            print("    " + line)
    for e in stale:
        print(f"{args.allow}:{e['line']}: matches no include any more: {e['kind']} {e['files']} {e['header']}")
    if offences:
        print("Backend headers in the program's code or the maker's libraries (call the platform instead,"
              " or list a lasting exception with its reason in the allow-list):")
        for line in offences:
            print("    " + line)
    if offences or stale:
        return 1
    print(f"No backend header but the listed ones under {', '.join(CHECKED_FOLDERS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
