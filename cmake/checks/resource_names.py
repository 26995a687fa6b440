#!/usr/bin/env python3
"""Fails when two resource headers of the program give one name two values.

Each area keeps its resources in its own header (resources/Vectrine/*Res.h),
all of them compiled into one resource script: a name defined twice with
different values makes the script's string, menu or dialog take whichever
definition the preprocessor saw last, and the code another.
"""
import argparse
import collections
import glob
import os
import re
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    values = collections.defaultdict(list)
    define = re.compile(r"\s*#define\s+(\w+)\s+(\S+)")
    for path in sorted(glob.glob(os.path.join(args.root, "resources", "Vectrine", "*.h"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = define.match(line)
                if m:
                    values[m.group(1)].append((m.group(2), "%s:%d" % (os.path.relpath(path, args.root), number)))
    clashes = [(name, places) for name, places in sorted(values.items()) if len({v for v, _ in places}) > 1]
    for name, places in clashes:
        print("%s has %d values: %s" % (name, len({v for v, _ in places}),
                                         ", ".join("%s at %s" % (v, where) for v, where in places)))
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
