"""DV: the DV sheet of a host program (vn_dv_host, beside the program) over the synthetic camcorder. The write
tab shows the camera's picture; with a delay of 3 seconds typed, Write to Device puts the camera into recording
and plays a PAL DV file made by ffmpeg out to it once the delay is over, and the camera's tape then reads in
ffprobe as 720 x 576 DV at 25 frames a second with its sound; the preview tab cues the file on the camera. Each
step is pictured."""

import os
import re
import subprocess
import time

from desktop import FlowFailed, check, wait_for
from flows_capture import _click, _log, _places


def flow_dv_sheet_writes_a_file_to_the_camera_after_its_delay(d):
    host = os.path.join(os.path.dirname(d.program_path), "vn_dv_host")
    if not os.path.exists(host):
        raise FlowFailed("the DV host is not built: " + host)
    source, tape = d.path("home", "clip.dv"), d.path("home", "tape.dv")
    made = subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=2",
                           "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=2", "-ac", "2",
                           "-pix_fmt", "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-f", "dv", source],
                          env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0, "ffmpeg made no DV file: %s" % made.stderr)
    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([host, source, tape], env=d.env, cwd=d.path("home"), stdout=log,
                                     stderr=subprocess.STDOUT)
    sheet = d.wait_window("^Write to DV$", timeout=30)
    d.settle(sheet)
    wait_for("the camera's picture", lambda: "previewing" in _log(d) or d._died("the picture"), timeout=20)
    places = _places(d)
    for name in ("delay", "write", "previewtab"):
        check(name in places, "the host did not place %s: %s" % (name, _log(d)))
    d.activate(sheet)
    d.xdotool("mousemove", "1", "1")
    time.sleep(1.0)
    d.picture("dv-01-write-tab")

    # A delay of three seconds, then Write to Device.
    _click(d, places["delay"])
    d.keys("End", "BackSpace", "BackSpace")
    d.type_text("3")
    _click(d, places["write"])
    clicked = time.monotonic()
    time.sleep(1.0)
    d.xdotool("mousemove", "1", "1")
    d.picture("dv-02-writing")
    check(not os.path.exists(tape) or os.path.getsize(tape) == 0, "the file went out before its delay")
    wait_for("the camera's picture again", lambda: "written" in _log(d) or d._died("the write"), timeout=30)
    took = time.monotonic() - clicked
    check(took >= 4.5, "the delay and the two seconds of the file took only %.1f s" % took)
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate",
                            "-of", "csv=p=0", tape], env=d.env, capture_output=True, text=True, timeout=60).stdout
    check(re.search(r"dvvideo,video,720,576,25/1,50", probe) is not None, "the tape reads as %r" % probe)
    check(re.search(r"pcm_s16le,audio,48000", probe) is not None, "the tape has no sound: %r" % probe)
    print("tape: %s" % probe.replace("\n", " "))
    time.sleep(1.0)
    d.picture("dv-03-written")

    # The preview tab cues the file on the camera.
    _click(d, places["previewtab"])
    wait_for("the file cued", lambda: "cued" in _log(d) or d._died("the cue"), timeout=20)
    d.xdotool("mousemove", "1", "1")
    time.sleep(1.0)
    d.picture("dv-04-preview-tab")

    d.keys("Return")
    d.wait_gone("^Write to DV$", timeout=20)
    check(d.wait_exit(20) == 0, "the host did not end cleanly:\n" + _log(d))


FLOWS = [flow_dv_sheet_writes_a_file_to_the_camera_after_its_delay]
