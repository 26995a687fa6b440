"""Runs one command on a private X server: on_x.py COMMAND [ARGS...]

For tests of the layers that need real windows (dialogs shown only where
there is a display). Exits with the command's status, or 77 (skip) when no
X server can start."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SKIP, NoDisplay, XServer  # noqa: E402


def main():
    try:
        x = XServer(size="1024x768x24")
    except NoDisplay as e:
        print("skipped: %s" % e)
        return SKIP
    try:
        env = dict(os.environ, DISPLAY=x.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(sys.argv[1:], env=env, timeout=240).returncode
    finally:
        x.stop()


if __name__ == "__main__":
    sys.exit(main())
