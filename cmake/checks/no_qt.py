#!/usr/bin/env python3
"""Fails when one of the given shared libraries loads a Qt library.

Follows the NEEDED entries of each library (readelf -d) through every library
it needs from the build's own folder (where the libraries lie side by side),
so that a Qt library needed two links down is found too, and names the chain
that reaches it. With --declared, also fails on the chains of declared links
to Qt that the build wrote into that file (one a line), which the linker's
--as-needed may have kept out of the binaries:
    no_qt.py [--declared build/checks/qt-links.txt] build/bin/libQuarnAVU.so ...
"""
import argparse
import os
import re
import subprocess
import sys

QT = re.compile(r"^libQt\d*\w*\.so")


def needed(path):
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def qt_chains(library):
    """Each chain of needed libraries from library to a Qt library."""
    folder = os.path.dirname(os.path.abspath(library))
    chains = []
    seen = set()
    stack = [[os.path.basename(library)]]
    while stack:
        chain = stack.pop()
        name = chain[-1]
        path = library if len(chain) == 1 else os.path.join(folder, name)
        for dep in needed(path):
            if QT.match(dep):
                chains.append(chain + [dep])
            elif dep not in seen and os.path.exists(os.path.join(folder, dep)):
                seen.add(dep)
                stack.append(chain + [dep])
    return chains


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--declared", help="file of declared link chains to Qt, one a line")
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    failed = False
    if args.declared:
        with open(args.declared, encoding="utf-8") as f:
            declared = [line.strip() for line in f if line.strip()]
        if declared:
            failed = True
            print("Declared links reach Qt:")
            for chain in declared:
                print("    " + chain)
    for library in args.libraries:
        if not os.path.exists(library):
            print(f"{library}: not built")
            failed = True
            continue
        chains = qt_chains(library)
        if chains:
            failed = True
            print(f"{os.path.basename(library)} loads Qt:")
            for chain in sorted(chains):
                print("    " + " -> ".join(chain))
        else:
            print(f"{os.path.basename(library)} loads no Qt")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
