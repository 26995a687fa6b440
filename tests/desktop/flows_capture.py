"""Capture: the capture sheet of a host program (vn_capture_host, beside the program) over the synthetic
camera and microphone. It opens on AVI with the camera's preview in the monitor; a typed prefix that could
leave the capture folder is refused; Capture, three seconds, Stop records an AVI that ffprobe reads with the
camera's size and rate, about 75 frames and sound, kept in the host's list; the advanced page's Configure...
opens the device configuration dialog; standing by, a nearly full disk stops with its message; unplugging the
camera shows the removed-device message; the Wave file type records PCM sound. Each step is pictured."""

import os
import re
import signal
import subprocess
import time

from desktop import FlowFailed, check, wait_for


def _host(d):
    return os.path.join(os.path.dirname(d.program_path), "vn_capture_host")


def _log(d):
    try:
        with open(d.path("program.log"), errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def _places(d):
    """The screen rectangles the host logs once the preview runs, by name."""
    places = {}
    for line in _log(d).splitlines():
        parts = line.split()
        if len(parts) == 5 and re.fullmatch(r"[a-z]+", parts[0]):
            places[parts[0]] = tuple(int(v) for v in parts[1:])
    return places


def _click(d, place):
    x, y, width, height = place
    d.click(x + width // 2, y + height // 2)


def _kept(d):
    try:
        with open(d.path("kept.txt")) as f:
            return [line.strip() for line in f if line.strip()]
    except FileNotFoundError:
        return []


def _probe(d, path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                          "stream=codec_type,width,height,r_frame_rate,nb_read_frames,sample_rate",
                          "-of", "csv=p=0", path], env=d.env, capture_output=True, text=True, timeout=60)
    return out.stdout


def _check_wave(d, wave):
    """ffprobe reads the file as 16-bit PCM."""
    sound = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels",
                            "-of", "csv=p=0", wave], env=d.env, capture_output=True, text=True, timeout=60).stdout
    check(sound.startswith("pcm_s16le,"), "ffprobe reads the sound as %r" % sound)
    print("wave: %s" % sound.strip())


def _box_over(d, sheet, name, before):
    """Waits for a message box over the sheet that was not among the windows before (taken before what
    brings it), pictures it and answers it."""
    box = d.wait_box(besides=before, timeout=10, min_width=150, min_height=60)
    d.settle(box)
    d.picture(name)
    d.keys("Return")
    d.wait_gone_window(box)
    d.activate(sheet)


def flow_capture_sheet_records_an_avi_and_reports_devices_and_disk(d):
    if not os.path.exists(_host(d)):
        raise FlowFailed("the capture host is not built: " + _host(d))
    folder = d.path("home", "Captures")
    os.makedirs(folder)
    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([_host(d), folder, d.path("kept.txt")],
                                     env=dict(d.env, VN_MEDIA_CAPTURE_DEVICES="synthetic"),
                                     cwd=d.path("home"), stdout=log, stderr=subprocess.STDOUT)
    sheet = d.wait_window("^Capture$", timeout=30)
    d.settle(sheet)
    wait_for("the preview", lambda: "previewing" in _log(d) or d._died("the preview"), timeout=20)
    places = _places(d)
    for name in ("standby", "capture", "stop", "prefix"):
        check(name in places, "the host did not place %s: %s" % (name, _log(d)))
    d.activate(sheet)
    d.xdotool("mousemove", "1", "1")
    time.sleep(1.0)
    d.picture("capture-01-previewing")

    # The prefix: a separator typed never arrives, and "..x" is refused when it is written.
    _click(d, places["prefix"])
    d.keys("End", *(["BackSpace"] * 10))
    d.type_text("../x")
    time.sleep(0.3)
    d.picture("capture-02-prefix-typed")
    time.sleep(1.5)
    d.picture("capture-03-prefix-refused")

    # Capture, three seconds, Stop. The frames are checked against the time that really passed between the
    # clicks: a screenshot on a loaded machine can take a second or more.
    started = time.monotonic()
    _click(d, places["capture"])
    clicked = time.monotonic()
    time.sleep(1.5)
    d.xdotool("mousemove", "1", "1")
    d.picture("capture-04-recording")
    time.sleep(1.5)
    stopping = time.monotonic()
    _click(d, places["stop"])
    stopped = time.monotonic()
    wait_for("the kept file", lambda: _kept(d) or d._died("the kept file"), timeout=20)
    kept = _kept(d)
    check(len(kept) == 1, "kept files: %s" % kept)
    check(os.path.dirname(kept[0]) == folder, "the capture is not in its folder: %s" % kept[0])
    check(os.path.basename(kept[0]) == "Capture001.avi", "the refused prefix named the file: %s" % kept[0])
    probe = _probe(d, kept[0])
    video = re.search(r"video,(\d+),(\d+),(\d+/\d+),(\d+)", probe)
    check(video is not None, "ffprobe found no video: %r" % probe)
    width, height, rate, frames = video.groups()
    check((width, height, rate) == ("352", "288", "25/1"), "the picture is %sx%s at %s" % (width, height, rate))
    # At most the camera's 25 frames a second over the whole span of both clicks (and a frame or two in hand);
    # at least those of the time between them, less a second for the file and the graph to start.
    most = 25 * (stopped - started) + 3
    least = 25 * (stopping - clicked - 1.0)
    check(least <= int(frames) <= most, "%s frames for %.2f s to %.2f s between Capture and Stop"
          % (frames, stopping - clicked, stopped - started))
    check(re.search(r"audio,\d+", probe) is not None, "ffprobe found no sound: %r" % probe)
    print("capture: %s in %.2f s" % (probe.replace("\n", " "), stopped - started))

    # The advanced page's Configure... opens the device configuration dialog. The pages list holds eight
    # names of 16 pixels; the button's place on the page follows from the prefix edit's (dialog units).
    pages = places["pages"]
    d.click(pages[0] + 30, pages[1] + 7 * 16 + 9)
    time.sleep(1.0)
    px, py, pw, ph = places["prefix"]
    sx, sy = pw / 70.0, ph / 13.0
    before = d.visible()
    d.click(int(px - 50 * sx + 42 * sx), int(py - 83 * sy + 80 * sy))
    config = d.wait_new_window(before, timeout=10, min_width=200, min_height=150)
    d.settle(config)
    d.xdotool("mousemove", "1", "1")
    time.sleep(0.5)
    d.picture("capture-05-device-configuration")
    d.keys("Escape")
    d.wait_gone_window(config)
    d.activate(sheet)
    wait_for("the preview again", lambda: True, timeout=1)
    time.sleep(1.5)

    # Standing by on a nearly full disk: the recording stops with its message.
    time.sleep(1.0)
    _click(d, places["standby"])
    time.sleep(0.5)
    before = d.visible()
    d.program.send_signal(signal.SIGUSR2)
    _box_over(d, sheet, "capture-06-low-disk", before)

    # The camera goes: the removed-device message, and the preview comes back with the sound alone.
    _click(d, places["standby"])
    time.sleep(0.5)
    before = d.visible()
    d.program.send_signal(signal.SIGUSR1)
    _box_over(d, sheet, "capture-07-device-removed", before)
    time.sleep(2.0)
    d.xdotool("mousemove", "1", "1")
    d.picture("capture-08-without-camera")

    # Sound only: the Wave file type, two seconds.
    _click(d, places["types"])
    time.sleep(0.5)
    d.keys("Down", "Return")
    time.sleep(2.0)
    d.xdotool("mousemove", "1", "1")
    d.picture("capture-09-wave")
    _click(d, places["capture"])
    time.sleep(2.0)
    _click(d, places["stop"])
    wait_for("the kept sound file", lambda: len(_kept(d)) == 2 or d._died("the sound file"), timeout=20)
    wave = _kept(d)[1]
    check(wave.endswith(".wav"), "the second capture is not a Wave file: %s" % wave)
    _check_wave(d, wave)

    d.keys("Return")
    d.wait_gone("^Capture$", timeout=20)
    check(d.wait_exit(20) == 0, "the host did not end cleanly:\n" + _log(d))
    check(os.path.exists(kept[0]), "the kept capture was deleted")


def flow_media_preview_plays_to_the_end_and_pauses(d):
    """The media preview dialog of a host program (vn_preview_host) over an engine that plays a red still for a
    second and a blue one for the next: Play plays it, and the end of the stream pauses the dialog at the end
    of the range (the host logs the position the dialog reported); the dialog is pictured mid-play and at the
    end."""
    host = os.path.join(os.path.dirname(d.program_path), "vn_preview_host")
    if not os.path.exists(host):
        raise FlowFailed("the preview host is not built: " + host)
    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([host, d.path("home")], env=d.env, cwd=d.path("home"), stdout=log,
                                     stderr=subprocess.STDOUT)
    dialog = d.wait_window("^Preview$", timeout=30)
    d.settle(dialog)
    wait_for("the buttons' place", lambda: "play " in _log(d) or d._died("the buttons"), timeout=10)
    play = _places(d)["play"]
    _click(d, play)
    time.sleep(0.5)
    d.xdotool("mousemove", "1", "1")
    d.picture("preview-01-playing")
    wait_for("the end of the stream", lambda: "ended" in _log(d) or d._died("the end"), timeout=15)
    time.sleep(0.5)
    d.picture("preview-02-ended")
    ended = float(re.search(r"ended ([\d.]+)", _log(d)).group(1))
    check(abs(ended - 2.0) < 0.01, "the end of the stream left the dialog at %.2f s" % ended)
    d.keys("Escape")
    d.wait_gone("^Preview$", timeout=10)
    check(d.wait_exit(30) == 0, "the host did not end cleanly:\n" + _log(d))


def _cd_image(folder):
    """A bin/cue image: track 1 of 3:25.4 and track 2 of 40 s, a half-scale sine each, and a data track 3."""
    import math
    import struct
    os.makedirs(folder)
    period = b"".join(struct.pack("<hh", int(16383 * math.sin(2 * math.pi * i / 100)),
                                  int(16383 * math.sin(2 * math.pi * i / 100))) for i in range(100))
    tracks = [(15405, "AUDIO"), (3000, "AUDIO"), (150, "MODE1/2352")]
    sector = 0
    with open(os.path.join(folder, "disc.bin"), "wb") as data, open(os.path.join(folder, "disc.cue"), "w") as cue:
        cue.write('FILE "disc.bin" BINARY\n')
        for number, (sectors, kind) in enumerate(tracks, 1):
            cue.write("  TRACK %02d %s\n    INDEX 01 %02d:%02d:%02d\n"
                      % (number, kind, sector // 4500, sector // 75 % 60, sector % 75))
            size = sectors * 2352
            if kind == "AUDIO":
                data.write((period * (size // len(period) + 1))[:size])
            else:
                data.write(bytes(size))
            sector += sectors
    return os.path.join(folder, "disc.cue")


def _cd_positions(d):
    return [int(line.split()[1]) for line in _log(d).splitlines() if line.startswith("cdpos ")]


def flow_cd_tab_lists_tracks_plays_scans_and_records(d):
    """The capture sheet's audio-CD tab over a bin/cue image as drive D:: the two audio tracks are listed with
    their durations (track 3 is data), Play plays, holding scan-forwards a second moves the disc about four seconds
    on, Capture and Stop record the CD line into a Wave file, and opening the door disables the player."""
    if not os.path.exists(_host(d)):
        raise FlowFailed("the capture host is not built: " + _host(d))
    folder = d.path("home", "Captures")
    os.makedirs(folder)
    cue = _cd_image(d.path("disc"))
    with open(d.path("program.log"), "wb") as log:
        d.program = subprocess.Popen([_host(d), folder, d.path("kept.txt")],
                                     env=dict(d.env, VN_MEDIA_CAPTURE_DEVICES="synthetic", VN_MEDIA_DEVICES="synthetic",
                                              VN_CAPTURE_HOST_CD=cue),
                                     cwd=d.path("home"), stdout=log, stderr=subprocess.STDOUT)
    sheet = d.wait_window("^Capture$", timeout=30)
    d.settle(sheet)
    wait_for("the tracks", lambda: "cdready" in _log(d) or d._died("the tracks"), timeout=20)
    items = [line[len("cd-item: "):] for line in _log(d).splitlines() if line.startswith("cd-item: ")]
    check(items == ["01 - Track (03:25)", "02 - Track (00:40)"], "the track list: %s" % items)
    places = _places(d)
    d.activate(sheet)
    d.xdotool("mousemove", "1", "1")
    time.sleep(1.0)
    d.picture("cd-01-tracks")

    _click(d, places["cdplay"])
    wait_for("playing", lambda: "cdstate 1" in _log(d) or d._died("playing"), timeout=10)
    time.sleep(1.0)
    d.xdotool("mousemove", "1", "1")
    d.picture("cd-02-playing")

    # Held one second, scan-forwards moves the disc about four seconds (besides the second it plays on).
    before = _cd_positions(d)[-1]
    x, y, width, height = places["cdscanforward"]
    d.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
    d.xdotool("mousedown", "1")
    time.sleep(1.0)
    d.xdotool("mouseup", "1")
    time.sleep(0.5)
    after = _cd_positions(d)[-1]
    check(3000 <= after - before <= 7500, "a second's scan moved the disc %d ms" % (after - before))
    print("scan: %d ms to %d ms" % (before, after))

    # The CD line recorded while the disc plays.
    _click(d, places["capture"])
    time.sleep(2.0)
    _click(d, places["stop"])
    wait_for("the kept sound file", lambda: _kept(d) or d._died("the sound file"), timeout=20)
    wave = _kept(d)[0]
    check(wave.endswith(".wav"), "the capture is not a Wave file: %s" % wave)
    _check_wave(d, wave)

    # The door opened: no disc, the player disabled.
    d.program.send_signal(signal.SIGUSR1)
    wait_for("the door", lambda: "cdmedia 1" in _log(d) or d._died("the door"), timeout=10)
    check("cdmedia 1 0" in _log(d), "the player buttons stayed enabled:\n" + _log(d))
    time.sleep(0.5)
    d.xdotool("mousemove", "1", "1")
    d.picture("cd-03-door-open")

    d.keys("Return")
    d.wait_gone("^Capture$", timeout=20)
    check(d.wait_exit(20) == 0, "the host did not end cleanly:\n" + _log(d))


FLOWS = [flow_capture_sheet_records_an_avi_and_reports_devices_and_disk,
         flow_media_preview_plays_to_the_end_and_pauses,
         flow_cd_tab_lists_tracks_plays_scans_and_records]
