"""Video export: the export sheet of a host program (vn_export_host, beside the program) over an hour-long
still. The Advanced tab shows the Windows Media, QuickTime, AVI and MPEG pages in turn; a DVD template is
copied and the copy renamed through the name dialog; on the Basic tab a file name is typed and Export runs the
progress dialog over the whole timeline, cancelled part-way: nothing is left. Then a range of eight seconds and Draft
quality are set on the Advanced tab and the second run completes into an MPEG-2 file that ffprobe reads 720 pictures
wide and eight seconds long. A third run exports twenty seconds with the Windows Media template that encodes in
two passes: the progress dialog shows "Pass 2", and ffprobe reads the file's codecs, size and length. The
renamed template is kept in the template file, which xmllint reads. Each step is pictured."""

import os
import re
import subprocess
import time

from desktop import FlowFailed, check, wait_for


def _host(d):
    return os.path.join(os.path.dirname(d.program_path), "vn_export_host")


def _log(d):
    try:
        with open(d.path("program.log"), errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def _tabs(d):
    tabs = {}
    for line in _log(d).splitlines():
        match = re.fullmatch(r"tab(\d) (-?\d+) (-?\d+) (\d+) (\d+)", line.strip())
        if match:
            tabs[int(match.group(1))] = tuple(int(v) for v in match.groups()[1:])
    return tabs


def _exported(d):
    return [line.split(" ", 3)[1:] for line in _log(d).splitlines() if line.startswith("exported ")]


def _exporting(d):
    return [line.split(" ", 1)[1] for line in _log(d).splitlines() if line.startswith("exporting ")]


def _shown(d):
    return sum(1 for line in _log(d).splitlines() if line.startswith("tab0 "))


def _tab(d, index):
    x, y, width, height = _tabs(d)[index]
    d.click(x + width // 2, y + height // 2)
    time.sleep(0.5)


def _sheet(d, times):
    """Waits for the sheet to show the given number of times (the host tells where its tabs lie each time)."""
    wait_for("the sheet's tabs", lambda: _shown(d) >= times or d._died("the export sheet"), timeout=30)
    sheet = d.wait_window("^Export$", timeout=30)
    d.settle(sheet)
    d.activate(sheet)
    return sheet


def _file_type(d, letter, picture):
    d.keys("alt+t")
    d.type_text(letter)
    time.sleep(0.8)
    d.xdotool("mousemove", "1", "1")
    d.picture(picture)


def _name_dialog(d, sheet, key, name, picture=None):
    before = d.visible()
    d.keys(key)
    box = d.wait_new_window(before, timeout=30, min_width=150, min_height=50)
    d.settle(box)
    d.keys("ctrl+a")
    d.type_text(name)
    if picture:
        d.picture(picture)
    d.keys("Return")
    d.wait_gone_window(box)
    d.activate(sheet)
    time.sleep(0.3)


# The progress dialog's titles: while running, and once the run is over (a short run may be over before the
# flow looks).
PROGRESS = "^Export(ing| Complete| Cancelled| Failed)"


def _run(d, sheet, name, asked=None):
    """Types the file name on the Basic tab and exports; a question first (a changed template to save) is
    pictured as asked and answered Yes."""
    d.keys("alt+n", "ctrl+a")
    d.type_text(os.path.join(d.path("home", "Movies"), name))
    before = d.visible()
    d.keys("Return")
    shown = wait_for("the progress dialog or a question",
                     lambda: d.windows(PROGRESS) or [w for w in d.visible() if w not in before and w != sheet]
                     or d._died("the export"), timeout=30)
    if not d.windows(PROGRESS):
        box = shown[0]
        d.settle(box)
        if asked:
            d.picture(asked)
        d.keys("Return")
    return d.wait_window(PROGRESS, timeout=30)


def flow_video_export_sheet_copies_a_template_cancels_one_run_and_finishes_another(d):
    if not os.path.exists(_host(d)):
        raise FlowFailed("the export host is not built: " + _host(d))
    folder = d.path("home", "Movies")
    os.makedirs(folder)
    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([_host(d), folder], env=d.env, cwd=d.path("home"), stdout=log,
                                     stderr=subprocess.STDOUT)
    sheet = _sheet(d, 1)
    d.xdotool("mousemove", "1", "1")
    d.picture("videoexport-01-basic")

    # The Advanced tab's pages of each kind, then MPEG's DVD template.
    _tab(d, 1)
    _file_type(d, "Windows", "videoexport-02-advanced-wmv")
    _file_type(d, "Q", "videoexport-03-advanced-quicktime")
    _file_type(d, "V", "videoexport-04-advanced-avi")
    _file_type(d, "M", "videoexport-05-advanced-mpeg")
    d.keys("Tab")
    d.type_text("DVD")
    time.sleep(0.5)
    _name_dialog(d, sheet, "alt+c", "My DVD", "videoexport-06-name-dialog")
    _name_dialog(d, sheet, "alt+r", "My DVD PAL")
    _tab(d, 0)
    d.xdotool("mousemove", "1", "1")
    d.picture("videoexport-07-basic-my-template")

    # The first run, cancelled part-way.
    progress = _run(d, sheet, "first", "videoexport-08-save-template")
    d.settle(progress)
    time.sleep(0.5)
    d.picture("videoexport-09-progress")
    d.keys("alt+c")
    # Once cancelled the dialog's title says so and its button closes it: one Return, never one that could
    # reach the next sheet.
    wait_for("the cancelled state", lambda: d.title(progress).startswith("Export Cancelled") or _exported(d)
             or d._died("the run"), timeout=60)
    if not _exported(d):
        d.activate(progress)
        d.keys("Return")
    wait_for("the cancelled run", lambda: _exported(d) or d._died("the run"), timeout=30)
    runs = _exported(d)
    check(runs[0][0] == "1", "the first run was not cancelled: %s" % runs)
    check(not [n for n in os.listdir(folder) if n.startswith("first") or n.startswith(".")],
          "a cancelled run left files: %s" % os.listdir(folder))

    # The second: eight seconds, in draft.
    sheet = _sheet(d, 2)
    _tab(d, 1)
    d.keys("alt+s", "ctrl+a")
    d.type_text("0:00:01.000")
    d.keys("Tab", "ctrl+a")
    d.type_text("0:00:09.000")
    d.keys("Tab")
    d.keys("alt+q")
    d.type_text("D")
    time.sleep(0.5)
    d.xdotool("mousemove", "1", "1")
    d.picture("videoexport-10-advanced-range")
    _tab(d, 0)
    progress = _run(d, sheet, "second", "videoexport-11-save-template")
    wait_for("the second run's range", lambda: len(_exporting(d)) > 1 or d._died("the run"), timeout=30)
    if _exporting(d)[1] != "1.00-9.00":
        d.keys("alt+c")
        raise FlowFailed("the range set was not exported: %s" % _exporting(d)[1])
    wait_for("the finished run", lambda: d.title(progress).startswith("Export ") or len(_exported(d)) > 1
             or d._died("the run"), timeout=180)
    if len(_exported(d)) < 2:
        time.sleep(0.5)
        d.picture("videoexport-12-finished")
        d.activate(progress)
        d.keys("Return")
    wait_for("the finished run's report", lambda: len(_exported(d)) > 1 or d._died("the run"), timeout=30)
    runs = _exported(d)
    check(runs[1][0] == "2", "the second run did not complete: %s" % runs)
    check(runs[1][1] == "1.00-9.00", "the range exported was %s" % runs[1][1])
    check("My DVD PAL" in runs[1][2], "exported with %s" % runs[1][2])
    target = os.path.join(folder, "second.mpg")
    check(os.path.exists(target), "no second.mpg in %s" % os.listdir(folder))
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                            "stream=codec_name,width,height,nb_read_frames,avg_frame_rate", "-of", "default=nw=1",
                            target], capture_output=True, text=True, timeout=60).stdout
    check("codec_name=mpeg2video" in probe and "width=720" in probe and re.search(r"height=(576|480)", probe), probe)
    # Eight seconds of pictures, within a frame.
    rate = re.search(r"avg_frame_rate=(\d+)/(\d+)", probe)
    frames = int(re.search(r"nb_read_frames=(\d+)", probe).group(1))
    seconds = frames * int(rate.group(2)) / int(rate.group(1))
    check(abs(seconds - 8.0) <= 1.5 * int(rate.group(2)) / int(rate.group(1)), "%d frames: %s" % (frames, probe))

    # The third: Windows Media in two passes over twenty seconds; the progress dialog shows the second pass.
    sheet = _sheet(d, 3)
    _tab(d, 1)
    # Typed whole: a "W" from MPEG would stop at the Wave type.
    _file_type(d, "Windows", "videoexport-13-advanced-wmv")
    d.keys("Tab")
    d.type_text("High")
    time.sleep(0.5)
    d.keys("alt+s", "ctrl+a")
    d.type_text("0:00:01.000")
    d.keys("Tab", "ctrl+a")
    d.type_text("0:00:21.000")
    d.keys("Tab")
    _tab(d, 0)
    progress = _run(d, sheet, "third")
    wait_for("the second pass", lambda: "pass 2" in _log(d).splitlines() or not d.title(progress).startswith("Exporting")
             or d._died("the run"), timeout=120)
    if "pass 2" in _log(d).splitlines() and d.title(progress).startswith("Exporting"):
        d.picture("videoexport-14-second-pass")
    wait_for("the third run", lambda: d.title(progress).startswith("Export ") or len(_exported(d)) > 2
             or d._died("the run"), timeout=180)
    if len(_exported(d)) < 3:
        d.activate(progress)
        d.keys("Return")
    wait_for("the third run's report", lambda: len(_exported(d)) > 2 or d._died("the run"), timeout=30)
    runs = _exported(d)
    check("pass 2" in _log(d).splitlines(), "the run had no second pass")
    check(runs[2][0] == "2", "the third run did not complete: %s" % runs)
    check(runs[2][1] == "1.00-21.00", "the range exported was %s" % runs[2][1])
    check("High Quality 720x576" in runs[2][2], "exported with %s" % runs[2][2])
    target = os.path.join(folder, "third.wmv")
    check(os.path.exists(target), "no third.wmv in %s" % os.listdir(folder))
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height:format=duration",
                            "-of", "default=nw=1", target], capture_output=True, text=True, timeout=60).stdout
    check("codec_name=wmv2" in probe and "width=720" in probe and "height=576" in probe
          and "codec_name=wmav2" in probe, probe)
    duration = float(re.search(r"duration=([\d.]+)", probe).group(1))
    check(abs(duration - 20.0) <= 0.1, "lasts %.3f s: %s" % (duration, probe))

    sheet = _sheet(d, 4)
    d.keys("Escape")
    wait_for("the host's end", lambda: "closed" in _log(d) or d._died("the host"), timeout=30)
    saved = os.path.join(folder, "templates", "MPG.xml")
    with open(saved, errors="replace") as f:
        check("My DVD PAL" in f.read(), "the renamed template is not in MPG.xml")
    lint = subprocess.run(["xmllint", "--noout", saved], capture_output=True, text=True, timeout=30)
    check(lint.returncode == 0, lint.stderr)


FLOWS = [flow_video_export_sheet_copies_a_template_cancels_one_run_and_finishes_another]
