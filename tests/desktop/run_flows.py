"""Runs the desktop suite: run_flows.py PROGRAM PICTURES [FLOW...]

Each flow gets its own X server, window manager and sandbox, so that one
failing flow leaves nothing behind for the next. Exits 77 (skip) when no X
server can start, 1 when a flow fails."""

import glob
import importlib
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SKIP, Desktop, NoDisplay  # noqa: E402
from flows import FLOWS  # noqa: E402

# Further flows live in flows_<area>.py beside flows.py, each with its own FLOWS.
for _module in sorted(glob.glob(os.path.join(os.path.dirname(os.path.abspath(__file__)), "flows_*.py"))):
    FLOWS = FLOWS + importlib.import_module(os.path.basename(_module)[:-3]).FLOWS


def main():
    program, pictures, wanted = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    failed = []
    for flow in FLOWS:
        name = flow.__name__[len("flow_"):]
        if wanted and name not in wanted:
            continue
        started = time.monotonic()
        try:
            with Desktop(program, pictures) as d:
                try:
                    flow(d)
                except BaseException:
                    d.picture("failed-" + name)
                    log = d.path("program.log")
                    if os.path.exists(log):
                        sys.stdout.write(open(log, errors="replace").read()[-4000:])
                    raise
        except NoDisplay as e:
            print("skipped: no X desktop to run on (%s)" % e)
            return SKIP
        except BaseException:
            traceback.print_exc(file=sys.stdout)
            print("FAILED %s (%.1fs)" % (name, time.monotonic() - started))
            failed.append(name)
            continue
        print("passed %s (%.1fs)" % (name, time.monotonic() - started))
    if failed:
        print("failed flows: " + ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
