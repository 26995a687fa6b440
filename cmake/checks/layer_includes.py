#!/usr/bin/env python3
"""Fails when an include inside the program (vectrine/) or the engine (av/)
runs up the folders' written order, or when the document model includes from
the program's user-interface folders, but for the exceptions the allow-list
names.

The program's order, lowest first (a folder may include from its own layer
and any layer below it):
    base      model/base, model/units: containers, units, angles, helpers
    model     the rest of model/: the document, objects, tables, fills and
              transparencies, undo and commands, the selection, settings
    file io   importexport: the filters, the picture files, the HTML output
    view      view/: the view, its rulers, snapping and printing; and
              dialogs/controls/canvas: the controls the view and the tools
              share on the canvas (the view snapper, the tool slider)
    tools     tools/
    ui        commands/, dialogs/, studio/, browser/
    app       app/: the application, frames, command line, autosave
The user-interface folders the model must not include from at all (check
"model-ui") are those of file io and above.

The engine's order, lowest first, is the table AV_ORDER below; keep it as
av/README.md writes it.

A folder missing from its table fails the check: place new folders in it.

Includes are resolved as the compiler does for quoted includes: beside the
including file first, then from the tree's root ("model/document/VectrineDoc.h",
"engine/time/TPos.h"). Includes of anything outside the tree are not checked.

The allow-list has one entry a line:
    <including file pattern> <included file pattern> <reason>
Patterns are shell patterns ('*' crosses folders) over paths relative to the
repository's root. An entry that matches no upward include any more fails
both checks, so that the list only shrinks. --list prints the upward includes
in the allow-list's form.
"""
import argparse
import fnmatch
import os
import re
import sys

from sources import source_files

# Folder (relative to the tree's root) -> layer; the longest matching folder
# decides. Layers are (rank, name).
BASE, MODEL, FILEIO, VIEW, TOOLS, UI, APP = ((0, "base"), (1, "model"), (2, "file io"), (3, "view"),
                                             (4, "tools"), (5, "ui"), (6, "app"))
VECTRINE_ORDER = {
    "model/base": BASE,
    "model/units": BASE,
    "model": MODEL,
    "importexport": FILEIO,
    "view": VIEW,
    "dialogs/controls/canvas": VIEW,
    "tools": TOOLS,
    "commands": UI,
    "dialogs": UI,
    "studio": UI,
    "browser": UI,
    "app": APP,
}
# The folders of the program the model includes nothing from.
USER_INTERFACE = ("view", "tools", "commands", "dialogs", "studio", "browser", "importexport", "app")

# The engine, as av/README.md writes it: the runtime's parts from the bottom
# up, the pixel routines, readers, caches and records over them, the command
# graphs, the render trees that build command graphs, the pipelines that run
# them, export, the engine itself and its window previews on top. "engine"
# alone means the files directly in av/engine.
AV_ORDER = {
    "engine/base": (0, "engine/base"),
    "engine/memory": (1, "engine/memory, wm, quicktime"),
    "engine/wm": (1, "engine/memory, wm, quicktime"),
    "engine/quicktime": (1, "engine/memory, wm, quicktime"),
    "engine/archive": (2, "engine/archive"),
    "engine/time": (3, "engine/time"),
    "engine/audio": (4, "engine/audio, geometry, requests"),
    "engine/geometry": (4, "engine/audio, geometry, requests"),
    "engine/requests": (4, "engine/audio, geometry, requests"),
    "engine/module": (5, "engine/module"),
    "engine/formats": (6, "engine/formats"),
    "engine/bitmaps": (7, "engine/bitmaps"),
    "engine/frames": (8, "engine/frames"),
    "engine/devices": (9, "engine/devices, dshow"),
    "engine/dshow": (9, "engine/devices, dshow"),
    "engine/state": (10, "engine/state"),
    "engine/clock": (11, "engine/clock"),
    "pixels": (12, "pixels"),
    "readers": (13, "readers"),
    "caches": (14, "caches"),
    "records": (15, "records"),
    "Cmd/core": (16, "Cmd/core"),
    "effects": (17, "effects"),
    "records/Rec": (18, "records/Rec"),
    "Cmd": (19, "Cmd"),
    "render": (20, "render"),
    "pipeline": (21, "pipeline"),
    "export": (22, "export, caches/posters"),
    # The poster service draws through pipelines, so it stands with export.
    "caches/posters": (22, "export, caches/posters"),
    "engine/dispatch": (23, "engine/dispatch, preview"),
    "engine/preview": (23, "engine/dispatch, preview"),
    "engine": (24, "engine"),
    "preview": (25, "preview"),
    "ui": (26, "ui"),
}

TREES = {"vectrine": VECTRINE_ORDER, "av": AV_ORDER}
# Further folders quoted includes are found in, by tree.
EXTRA_ROOTS = {"av": ["preview/include", "ui/include"]}

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(order, rel):
    """The layer of a path relative to its tree's root, or None."""
    best = None
    for folder, layer in order.items():
        if (rel == folder or rel.startswith(folder + "/")) and (best is None or len(folder) > len(best[0])):
            best = (folder, layer)
    return best


def includes(root, tree):
    top = os.path.join(os.path.abspath(root), tree)
    roots = [top] + [os.path.join(top, r) for r in EXTRA_ROOTS.get(tree, [])]
    for path in source_files(top, SOURCE_SUFFIXES):
        folder = os.path.dirname(path)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                for base in [folder] + roots:
                    target = os.path.normpath(os.path.join(base, m.group(1)))
                    if os.path.isfile(target) and target.startswith(top + os.sep):
                        yield path, number, target
                        break


def upward_includes(root, trees=TREES):
    """(kind, file, line, included file, text, folder, included folder) for
    every include that runs up
    an order; kind is "model-ui" when the model includes from the program's
    user-interface folders (such an include also runs up), else "order".
    Also the folders missing from a table."""
    found, unplaced = [], set()
    for tree, order in trees.items():
        top = os.path.join(os.path.abspath(root), tree)
        for folder, dirs, files in os.walk(top):
            rel = os.path.relpath(folder, top).replace(os.sep, "/")
            if rel != "." and layer_of(order, rel) is None and any(f.endswith(SOURCE_SUFFIXES) for f in files):
                unplaced.add(f"{tree}/{rel}")
        for path, number, target in includes(root, tree):
            src = os.path.relpath(path, top).replace(os.sep, "/")
            dst = os.path.relpath(target, top).replace(os.sep, "/")
            a, b = layer_of(order, src), layer_of(order, dst)
            if a is None or b is None or b[1][0] <= a[1][0]:
                continue
            kind = "order"
            if tree == "vectrine" and a[1] in (BASE, MODEL) and dst.split("/")[0] in USER_INTERFACE:
                kind = "model-ui"
            text = f"{a[1][1]} ({a[0]}/) includes {b[1][1]} ({b[0]}/)"
            found.append((kind, f"{tree}/{src}", number, f"{tree}/{dst}", text, a[0], b[0]))
    return found, sorted(unplaced)


def read_allow_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit(f"{path}:{number}: want '<file> <included file> <reason>'")
            entries.append({"files": fields[0], "included": fields[1], "reason": fields[2],
                            "line": number, "used": 0})
    return entries


def reason_for(kind, folder, included):
    top = included.split("/")[0]
    if kind == "model-ui":
        return {
            "app": "the model reaches the application or its frame",
            "view": "the model reaches the view",
            "tools": "an object names its tool",
            "dialogs": "the model shows a dialog or progress",
            "studio": "the model reaches the studio panes",
        }.get(top, f"the model reaches {top}/")
    return f"{folder}/ reaches up into {included}/"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--allow", required=True)
    parser.add_argument("--check", choices=("model-ui", "order"), default="order")
    parser.add_argument("--list", action="store_true", help="print every upward include as allow entries")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    found, unplaced = upward_includes(root)
    if args.list:
        for kind, src, number, dst, text, folder, included in found:
            print(f"{src}  {dst}  {reason_for(kind, folder, included)}")
        return 0

    entries = read_allow_list(args.allow)
    offences = []
    for kind, src, number, dst, text, folder, included in found:
        entry = next((e for e in entries
                      if fnmatch.fnmatchcase(src, e["files"]) and fnmatch.fnmatchcase(dst, e["included"])), None)
        if entry is not None:
            entry["used"] += 1
            continue
        if args.check == "order" or kind == "model-ui":
            offences.append(f"{src}:{number}: includes {dst}: {text}")

    stale = [e for e in entries if not e["used"]]
    for folder in unplaced:
        print(f"{folder}: not in the folder order (place it in {os.path.basename(__file__)})")
    for e in stale:
        print(f"{args.allow}:{e['line']}: matches no upward include any more: {e['files']} {e['included']}"
              " (remove the line)")
    if offences:
        what = ("The model includes from the program's user-interface folders" if args.check == "model-ui"
                else "Includes running up the folder order")
        print(f"{what} (reach the upper folder through an interface the lower one owns, or list the"
              " exception with its reason in the allow-list):")
        for line in offences:
            print("    " + line)
    if offences or stale or unplaced:
        return 1
    allowed = sum(e["used"] for e in entries)
    print(f"No upward include but the {allowed} listed in {os.path.basename(args.allow)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
