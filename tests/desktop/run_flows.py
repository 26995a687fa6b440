"""Runs the desktop suite: run_flows.py PROGRAM PICTURES [FLOW...]

Each flow gets its own X server, window manager and sandbox, so that one
failing flow leaves nothing behind for the next, and flows run side by side:
as many at once as VN_DESKTOP_JOBS says, each in a process of its own whose
report is printed whole when it ends. A flow mostly waits for windows (the
whole suite uses a sixth of one core), so by default two run for each core
this process may use. Exits 77 (skip) when no X server can start, 1 when a flow
fails."""

import glob
import importlib
import os
import subprocess
import sys
import tempfile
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
    names = [flow.__name__[len("flow_"):] for flow in FLOWS]
    names = [name for name in names if not wanted or name in wanted]
    jobs = int(os.environ.get("VN_DESKTOP_JOBS") or 2 * len(os.sched_getaffinity(0)))
    if jobs > 1 and len(names) > 1:
        return run_side_by_side(program, pictures, names, jobs)
    return run_here(program, pictures, names)


def run_side_by_side(program, pictures, names, jobs):
    """Each flow in a run_flows.py of its own, jobs of them at a time."""
    env = dict(os.environ, VN_DESKTOP_JOBS="1")
    waiting, running, failed, skipped = list(names), [], [], []
    while waiting or running:
        while waiting and len(running) < jobs:
            name = waiting.pop(0)
            report = tempfile.TemporaryFile()
            process = subprocess.Popen([sys.executable, os.path.abspath(__file__), program, pictures, name],
                                       env=env, stdout=report, stderr=subprocess.STDOUT)
            running.append((name, process, report))
        time.sleep(0.1)
        for entry in list(running):
            name, process, report = entry
            if process.poll() is None:
                continue
            running.remove(entry)
            report.seek(0)
            sys.stdout.write(report.read().decode(errors="replace"))
            sys.stdout.flush()
            report.close()
            if process.returncode == SKIP:
                skipped.append(name)
            elif process.returncode != 0:
                failed.append(name)
    if skipped and len(skipped) == len(names):
        return SKIP
    # A desktop that would not start for some flows only is a failure, not a skip: those flows went unchecked.
    if skipped:
        print("flows without a desktop: " + ", ".join(skipped))
    if failed:
        print("failed flows: " + ", ".join(failed))
    return 1 if failed or skipped else 0


def run_here(program, pictures, names):
    failed = []
    for flow in FLOWS:
        name = flow.__name__[len("flow_"):]
        if name not in names:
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
