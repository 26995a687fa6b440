"""DV: the DV sheet of a host program (vn_dv_host, beside the program) over the synthetic camcorder. The write
tab shows the camera's picture; with a delay of 3 seconds typed, Write to Device puts the camera into recording
and plays a PAL DV file made by ffmpeg out to it once the delay is over, and the camera's tape then reads in
ffprobe as 720 x 576 DV at 25 frames a second with its sound; the preview tab cues the file on the camera. Each
step is pictured.

DV capture split at a cut: the capture sheet of the capture host (vn_capture_host) over the synthetic camcorder
playing a tape of two recordings (a hard cut where the second begins). The camcorder is chosen as the source on
the quick start page, whose "Split files by scene" box is then checked; one Capture and one Stop give two files,
the first ending at the cut, the second holding the second recording frame for frame."""

import os
import re
import subprocess
import time

from desktop import FlowFailed, check, wait_for
from flows_capture import _click, _host, _kept, _log, _places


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


def _recording(d, path, pictures, tone, seconds, when):
    made = subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "%s=size=720x576:rate=25:duration=%s" % (pictures, seconds), "-f", "lavfi", "-i",
                           "sine=f=%s:sample_rate=48000:duration=%s" % (tone, seconds), "-ac", "2", "-pix_fmt",
                           "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-metadata", "creation_time=" + when,
                           "-f", "dv", path], env=d.env, capture_output=True, text=True, timeout=60)
    check(made.returncode == 0, "ffmpeg made no DV file: %s" % made.stderr)


def _frame_sums(d, path):
    """The checksums of a file's DV frames as they are stored."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "framemd5", "-"],
                         env=d.env, capture_output=True, text=True, timeout=60).stdout
    return [line.rsplit(",", 1)[1].strip() for line in out.splitlines() if line and not line.startswith("#")]


def flow_dv_capture_splits_at_the_cut_into_two_files(d):
    if not os.path.exists(_host(d)):
        raise FlowFailed("the capture host is not built: " + _host(d))
    folder, tape = d.path("home", "Captures"), d.path("home", "tape.dv")
    os.makedirs(folder)
    # Eight seconds recorded at ten, then three at half past eleven: the cut comes 8 s into the tape, which
    # starts playing when the camcorder's preview starts.
    first, second = d.path("home", "a.dv"), d.path("home", "b.dv")
    _recording(d, first, "testsrc", "440", "8", "2026-05-01T10:00:00")
    _recording(d, second, "smptebars", "660", "3", "2026-05-01T11:30:00")
    with open(tape, "wb") as out:
        for part in (first, second):
            with open(part, "rb") as f:
                out.write(f.read())
    tape_sums = _frame_sums(d, tape)
    check(len(tape_sums) == 275, "the tape holds %d frames" % len(tape_sums))

    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([_host(d), folder, d.path("kept.txt")],
                                     env=dict(d.env, VN_MEDIA_CAPTURE_DEVICES="synthetic",
                                              VN_MEDIA_CAMCORDER_FILE=tape),
                                     cwd=d.path("home"), stdout=log, stderr=subprocess.STDOUT)
    sheet = d.wait_window("^Capture$", timeout=30)
    d.settle(sheet)
    wait_for("the preview", lambda: "previewing" in _log(d) or d._died("the preview"), timeout=20)
    places = _places(d)
    for name in ("capture", "stop", "source", "split"):
        check(name in places, "the host did not place %s: %s" % (name, _log(d)))
    d.activate(sheet)

    # The camcorder, the last of the sources.
    _click(d, places["source"])
    time.sleep(0.5)
    d.keys("End", "Return")
    wait_for("the camcorder's preview", lambda: "dv-previewing" in _log(d) or d._died("the camcorder"), timeout=30)
    previewed = time.monotonic()
    check("dv-previewing split 1" in _log(d), "the split box is not checked for DV: %s" % _log(d))
    _click(d, places["capture"])
    time.sleep(1.0)
    d.xdotool("mousemove", "1", "1")
    d.picture("dv-05-capturing-the-camcorder")
    check(time.monotonic() - previewed < 7.0, "the capture began too late to see the cut")

    # The cut ends the first file, which the host keeps at once; recording goes on into the second.
    wait_for("the file split at the cut", lambda: "kept 1" in _log(d) or d._died("the split"), timeout=20)
    d.xdotool("mousemove", "1", "1")
    d.picture("dv-06-split-recording-on")
    # The tape ends 11 s after the preview began.
    time.sleep(max(0.0, 11.5 - (time.monotonic() - previewed)))
    _click(d, places["stop"])
    wait_for("both files kept", lambda: "kept 2" in _log(d) or d._died("the second file"), timeout=20)
    kept = _kept(d)
    check([os.path.basename(k) for k in kept] == ["Capture001.avi", "Capture002.avi"], "kept files: %s" % kept)
    for path in kept:
        check(os.path.dirname(path) == folder, "the capture is not in its folder: %s" % path)
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height,sample_rate",
                                "-of", "csv=p=0", path], env=d.env, capture_output=True, text=True, timeout=60).stdout
        check(probe.startswith("dvvideo,720,576"), "%s reads as %r" % (path, probe))
        check("pcm_s16le" in probe, "%s has no sound: %r" % (path, probe))
        print("%s: %s" % (os.path.basename(path), probe.replace("\n", " ")))
    one, two = _frame_sums(d, kept[0]), _frame_sums(d, kept[1])
    # The first file ends at the cut (at least the ten frames a file has before it may split); the second is
    # the second recording, no frame lost or repeated at the seam.
    check(10 <= len(one) <= 200 and one == tape_sums[200 - len(one):200],
          "the first file holds %d frames, not the tape's up to the cut" % len(one))
    check(two == tape_sums[200:], "the second file holds %d frames, not the second recording's 75" % len(two))
    print("split: %d frames, then %d" % (len(one), len(two)))

    d.keys("Return")
    d.wait_gone("^Capture$", timeout=20)
    check(d.wait_exit(20) == 0, "the host did not end cleanly:\n" + _log(d))


FLOWS = [flow_dv_sheet_writes_a_file_to_the_camera_after_its_delay, flow_dv_capture_splits_at_the_cut_into_two_files]
