"""Drives the real program on a private X desktop, as a person would.

A flow is a function taking a Desktop; it uses the calls below (menu, keys,
type_text, wait_window, click_close, picture ...) and fails by raising
FlowFailed. Every wait has a timeout; nothing sleeps for a fixed long time.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for this suite

# The main window: "Vectrine" alone, or after the active document's title ("Drawing1 - Vectrine").
MAIN_TITLE = r"^(.+ - )?Vectrine$"


class FlowFailed(Exception):
    pass


class NoDisplay(Exception):
    pass


def wait_for(what, check, timeout=10.0, every=0.05):
    """Calls check until it answers something true; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        got = check()
        if got:
            return got
        if time.monotonic() > end:
            raise FlowFailed("timed out waiting for " + what)
        time.sleep(every)


def check(holds, what):
    """Fails the flow with what unless holds."""
    if not holds:
        raise FlowFailed(what)


def expect_none(what, check, settle=1.0):
    """Fails if check answers true within settle seconds: for what must not happen."""
    end = time.monotonic() + settle
    while time.monotonic() < end:
        if check():
            raise FlowFailed("unexpected: " + what)
        time.sleep(0.05)


class XServer:
    """An Xvfb of its own on the first free display number it finds."""

    def __init__(self, size="1280x900x24"):
        if not shutil.which("Xvfb"):
            raise NoDisplay("Xvfb is not installed")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", size, "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        end = time.monotonic() + 15
        with os.fdopen(read, "rb") as pipe:
            os.set_blocking(pipe.fileno(), False)
            while not number.endswith(b"\n") and time.monotonic() < end:
                if self.process.poll() is not None:
                    break
                chunk = pipe.read()
                if chunk:
                    number += chunk
                else:
                    time.sleep(0.02)
        if not number.strip().isdigit():
            self.stop()
            raise NoDisplay("Xvfb did not start")
        self.display = ":" + number.strip().decode()

    def stop(self):
        stop_process(self.process)


def stop_process(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Desktop:
    """The X server, the window manager and the program, with calls to drive them."""

    def __init__(self, program, pictures):
        self.program_path = program
        self.pictures = pictures
        self.x = None
        self.wm = None
        self.program = None
        self.root = tempfile.mkdtemp(prefix="vn-desktop-")
        os.makedirs(pictures, exist_ok=True)

    # -- set-up and clean-up ------------------------------------------------

    def __enter__(self):
        try:
            self.x = XServer()
            self.env = dict(os.environ, DISPLAY=self.x.display, QT_QPA_PLATFORM="xcb")
            self.env.pop("WAYLAND_DISPLAY", None)
            for name in ("home", "data", "config", "runtime", "registry", "install"):
                os.makedirs(os.path.join(self.root, name), mode=0o700, exist_ok=True)
            # The program as installed: the build tree's machine registry (its picture filters among it).
            installed = os.path.join(os.path.dirname(self.program_path), "..", "share", "vectrine", "registry",
                                     "HKLM.reg")
            if os.path.exists(installed):
                shutil.copyfile(installed, self.path("install", "HKLM.reg"))
            self.env.update(HOME=self.path("home"), XDG_DATA_HOME=self.path("data"),
                            XDG_CONFIG_HOME=self.path("config"), XDG_RUNTIME_DIR=self.path("runtime"),
                            VN_REGISTRY_DIR=self.path("registry"),
                            VN_INSTALL_REGISTRY=self.path("install", "HKLM.reg"))
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for("the window manager", self._wm_running, timeout=10)
            self.write_user_registry("")
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _wm_running(self):
        # openbox names itself on the root window once it manages the screen.
        if self.wm.poll() is not None:
            raise NoDisplay("openbox did not start")
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True, timeout=10)
        return "window id" in out.stdout

    def __exit__(self, *exc):
        stop_process(self.program)
        stop_process(self.wm)
        if self.x:
            self.x.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    # The user of the flows switched the start-up wizard off (its "next time" box), so that the program
    # starts on a drawing; the wizard's own flows switch it on again.
    WIZARD_OFF = '[Software\\Quarn\\Vectrine\\8.0\\Preferences]\n"Startup Wizard"=dword:00000000\n'

    def write_user_registry(self, sections, startup_wizard=False):
        with open(self.path("registry", "HKCU.reg"), "w") as f:
            f.write("QuarnRegistry 1\n" + ("" if startup_wizard else self.WIZARD_OFF) + sections)

    def user_registry(self):
        try:
            with open(self.path("registry", "HKCU.reg")) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    # -- the program --------------------------------------------------------

    def start(self, *args, title=None):
        """Starts the program and waits for its main window, active, with the splash gone."""
        title = title or MAIN_TITLE
        with open(self.path("program.log"), "wb") as log:
            self.program = subprocess.Popen([self.program_path, *args], env=self.env, cwd=self.path("home"),
                                            stdout=log, stderr=subprocess.STDOUT)
        self.main = self.wait_window(title, timeout=30)
        self.wait_gone("^Loading ", timeout=30)
        self.settle(self.main)
        self.activate(self.main)
        self.wait_active(title)
        return self.main

    def wait_exit(self, timeout=15):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise FlowFailed("the program did not end (shown: %s)\n%s" % (self.titles(), self.stacks()))

    def stacks(self):
        """Every thread's stack of the running program, for the report of a flow that found it stuck."""
        if not self.running() or shutil.which("gdb") is None:
            return ""
        try:
            out = subprocess.run(["gdb", "-p", str(self.program.pid), "-batch", "-nx", "-ex", "set pagination off",
                                  "-ex", "thread apply all bt 30"], capture_output=True, text=True, timeout=60)
        except (subprocess.TimeoutExpired, OSError) as e:
            return "no stacks: %s" % e
        return "\n".join(line for line in out.stdout.splitlines() if line.startswith(("Thread", "#")))

    def running(self):
        return self.program is not None and self.program.poll() is None

    # -- X input and windows ------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            if check:
                raise FlowFailed("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
            return None
        return result.stdout.strip()

    def windows(self, title):
        """Visible windows whose title matches (a regular expression)."""
        out = self.xdotool("search", "--onlyvisible", "--name", title, check=False)
        return out.split() if out else []

    def title(self, window):
        return self.xdotool("getwindowname", window, check=False) or ""

    def titles(self):
        return [self.title(w) for w in (self.xdotool("search", "--onlyvisible", "--name", ".", check=False) or "").split()]

    def wait_window(self, title, timeout=10):
        """Waits for a visible window titled title; answers its id."""
        if not self.running() and self.program is not None:
            raise FlowFailed("the program ended while waiting for " + title)
        try:
            found = wait_for("a window titled %r" % title, lambda: self.windows(title) or self._died(title),
                             timeout=timeout)
        except FlowFailed:
            raise FlowFailed("no window titled %r (shown: %s)" % (title, self.titles()))
        return found[-1]

    def _died(self, title):
        if self.program is not None and not self.running():
            raise FlowFailed("the program ended while waiting for " + title)
        return None

    def wait_gone(self, title, timeout=10):
        try:
            wait_for("the window %r to go" % title, lambda: not self.windows(title), timeout=timeout)
        except FlowFailed:
            raise FlowFailed("the window %r is still there (shown: %s)" % (title, self.titles()))

    def expect_none(self, what, check, settle=1.0):
        expect_none(what, check, settle)

    def visible(self):
        """Ids of the program's visible windows now, named or not."""
        mine = ["--pid", str(self.program.pid)] if self.program else ["--name", ""]
        out = self.xdotool("search", "--onlyvisible", *mine, check=False)
        return out.split() if out else []

    def wait_new_window(self, before, timeout=10, min_width=0, min_height=0):
        """Waits for a visible window that was not in before (popups, untitled boxes), at least
        min_width by min_height: a dialog opened from a menu is told from the menu's popup by size."""
        before = set(before)

        def fresh():
            for window in self.visible():
                if window not in before:
                    _, _, width, height = self.geometry(window)
                    if width >= min_width and height >= min_height:
                        return window
            return self._died("a new window")
        return wait_for("a new window", fresh, timeout=timeout)

    def wait_gone_window(self, window, timeout=10):
        wait_for("window %s to go" % window, lambda: window not in self.visible(), timeout=timeout)

    def click_at(self, window, x, y):
        """Clicks at x, y in a window's client area; negative values count from the right or bottom."""
        left, top, width, height = self.geometry(window)
        self.click(left + (x if x >= 0 else width + x), top + (y if y >= 0 else height + y))

    def active_title(self):
        window = self.xdotool("getactivewindow", check=False)
        return self.title(window) if window else ""

    def wait_active(self, title, timeout=10):
        try:
            wait_for("%r to be active" % title, lambda: re.search(title, self.active_title()), timeout=timeout)
        except FlowFailed:
            raise FlowFailed("%r is not active (active: %r)" % (title, self.active_title()))

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False)

    def keys(self, *names):
        """Presses keys one after another: "ctrl+n", "Escape", "alt+f" ..."""
        for name in names:
            self.xdotool("key", "--clearmodifiers", "--delay", "30", name)

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def geometry(self, window):
        """x, y, width, height of a window's client area on the screen."""
        out = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True,
                             timeout=10).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        try:
            return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))
        except (KeyError, ValueError):
            return (0, 0, 0, 0)  # gone meanwhile

    def frame_extents(self, window):
        """left, right, top, bottom of the frame the window manager puts round a window."""
        out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=self.env, capture_output=True,
                             text=True, timeout=10).stdout
        if "=" not in out:
            raise FlowFailed("window %s has no frame" % window)
        return [int(v) for v in out.split("=", 1)[1].split(",")]

    def settle(self, window, timeout=3):
        """Waits until the window stops moving (a window that opens maximised grows after it shows)."""
        geometry, deadline = self.geometry(window), time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.3)
            now = self.geometry(window)
            if now == geometry:
                break
            geometry = now
        return geometry

    def click_close(self, window):
        """Clicks the close button the window manager draws at the right end of the window's title bar;
        a window whose title bar does not show (maximised) is closed by the window manager's close key.

        On a loaded desktop the window manager can lose the close (a key that arrives while the focus
        moves between windows): when nothing follows it for a while (the window still there, no new
        window such as a question, the program still running), the close is sent once more."""
        before = set(self.visible())
        self._send_close(window)
        try:
            wait_for("the close to take effect", lambda: self._closing(window, before), timeout=8)
        except FlowFailed:
            print("the close of window %s changed nothing after 8 s: sent again" % window)
            self._send_close(window)

    def _send_close(self, window):
        x, y, width, _ = self.settle(window)
        _, right, top, _ = self.frame_extents(window)
        if top <= 0 or y - top // 2 < 0:
            self.activate(window)
            try:
                wait_for("window %s to take the keyboard" % window,
                         lambda: self.xdotool("getactivewindow", check=False) == window, timeout=5)
            except FlowFailed:
                pass  # sent all the same: the retry above covers a key the window manager lost
            self.keys("alt+F4")
            return
        self.click(x + width + right - top // 2 - 2, y - top // 2)

    def _closing(self, window, before):
        if not self.running():
            return True
        shown = self.visible()
        return window not in shown or any(w not in before for w in shown)

    def menu(self, *path):
        """Opens a menu path by its access keys: menu("&File", "&Open...") presses alt+f, then o.

        Each item is named as the menu shows it, & before its access key; the first letter
        stands where there is none."""
        keys = [(item[item.index("&") + 1] if "&" in item else item[0]).lower() for item in path]
        before = self.visible()
        self.keys("alt+" + keys[0])
        popup = self.wait_new_window(before, timeout=5)
        # The popup takes the keyboard only once it is up: a key sent as it maps can reach the window
        # under it instead.
        self.settle(popup)
        for key in keys[1:]:
            self.keys(key)

    # -- pictures -------------------------------------------------------------

    def picture(self, name):
        """A screenshot of the whole screen, as build/pictures/desktop/<name>.png."""
        target = os.path.join(self.pictures, name + ".png")
        if shutil.which("import"):
            command = ["import", "-window", "root", target]
        else:
            command = ["sh", "-c", "xwd -root -silent | convert xwd:- '%s'" % target]
        subprocess.run(command, env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return target


def _launch(self, *args):
    """Starts the program without waiting for its main window: a start that asks something first."""
    with open(self.path("program.log"), "ab") as log:
        self.program = subprocess.Popen([self.program_path, *args], env=self.env, cwd=self.path("home"),
                                        stdout=log, stderr=subprocess.STDOUT)
    return self.program


def _wait_box(self, besides=(), timeout=30, min_width=100, min_height=50):
    """Waits for a window of the program other than those in besides and the splash screen, at least
    min_width by min_height: a message box over the main window."""
    besides = set(besides)

    def found():
        for window in self.visible():
            if window in besides or self.title(window).startswith("Loading "):
                continue
            _, _, width, height = self.geometry(window)
            if width >= min_width and height >= min_height:
                return window
        return self._died("a message box")
    return wait_for("a message box", found, timeout=timeout)


Desktop.launch = _launch
Desktop.wait_box = _wait_box
