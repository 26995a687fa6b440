"""Files: a drawing saved under a name, closed and opened again; the work a crash left offered
for recovery at the next start; the documents a session's end noted opened again."""

import os
import re
import shutil

from desktop import MAIN_TITLE, check, wait_for

AREA = ("data", "Quarn", "Vectrine", "8.0")
COMPOUND_FILE = bytes.fromhex("D0CF11E0A1B11AE1")


def program_path(native):
    """A native path as the program writes it in the registry: C:\\ for the root."""
    return "C:" + native.replace("/", "\\")


def reg_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def add_user_registry(d, sections):
    """Adds sections to the user's registry the program left behind, inside its end line."""
    lines = (d.user_registry() or "QuarnRegistry 1\n").rstrip("\n").split("\n")
    ended = lines[-1].strip() == "end"
    if ended:
        lines.pop()
    text = "\n".join(lines) + "\n" + sections + ("end\n" if ended else "")
    with open(d.path("registry", "HKCU.reg"), "w") as f:
        f.write(text)


def private_folder(d, name):
    folder = d.path(*AREA, name)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    return folder


def save_as(d, path):
    """File, Save As, the name typed in full, Enter."""
    d.menu("&File", "Save &As...")
    # The dialog lists the folder first: a loaded machine takes a while.
    d.wait_window("^Save As$", timeout=30)
    d.keys("ctrl+a")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone("^Save As$")
    wait_for("the file to be written", lambda: os.path.exists(path) and os.path.getsize(path) > 0)


def end_without_saving(d):
    """Closes the main window and answers No to each question about changed drawings."""
    d.activate(d.main)
    d.wait_active(MAIN_TITLE)
    d.click_close(d.main)
    while True:
        try:
            d.wait_exit(timeout=3)
            break
        except Exception:
            box = d.wait_box(besides=[d.main], timeout=10)
            d.activate(box)
            d.keys("n")
            d.wait_gone_window(box)
    check(d.program.returncode == 0, "the program ended with %d" % d.program.returncode)


def saved_drawing(d, name):
    """A drawing saved by the program under home/name, and the program ended."""
    d.start()
    path = d.path("home", name)
    save_as(d, path)
    # The file appears before the save is over: the drawing takes its name when it is.
    d.wait_active(re.escape(name))
    return path


def flow_save_close_and_open_again(d):
    d.start()
    d.keys("ctrl+n")
    path = d.path("home", "plan.vnd")
    save_as(d, path)
    with open(path, "rb") as f:
        check(f.read(8) == COMPOUND_FILE, "the saved file is not a compound file")
    d.wait_active("plan\\.vnd")
    d.picture("files-saved-as-plan")

    # Closed, the drawing's name leaves the main window.
    d.menu("&File", "&Close")
    wait_for("the drawing to close", lambda: "plan.vnd" not in d.active_title())

    # Opened again by its name.
    d.keys("ctrl+o")
    d.wait_window("^Open$")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone("^Open$")
    d.wait_active("plan\\.vnd")
    d.picture("files-plan-opened-again")


def flow_recovery_after_a_crash(d):
    path = saved_drawing(d, "work.vnd")
    # A crash: the program is killed, so nothing it owns is tidied up. It leaves an autosave copy
    # of the work and its registry entry (made here as the autosave timer makes them).
    d.program.kill()
    d.program.wait(10)
    folder = private_folder(d, "Vectrine 8.0 AutoSaves")
    copy = os.path.join(folder, "ASv0A1.tmp")
    shutil.copyfile(path, copy)
    add_user_registry(d, '[Software\\Quarn\\Vectrine\\8.0\\Auto Save\\ASv0A1]\n'
                         '"Path"=sz:"%s"\n"Saved"=dword:00000001\n' % reg_text(program_path(copy)))

    # The next start asks over its main window; Yes recovers the work as a changed, untitled drawing.
    d.launch()
    # The question box bears the program's name too: the main window is the larger of the two.
    d.main = d.wait_window(MAIN_TITLE, timeout=30)
    box = d.wait_box(besides=[d.main])
    area = lambda window: d.geometry(window)[2] * d.geometry(window)[3]
    if area(box) > area(d.main):
        d.main, box = box, d.main
    d.picture("files-recovery-question")
    d.activate(box)
    d.keys("Return")
    d.wait_gone_window(box)
    d.wait_gone("^Loading ", timeout=30)
    wait_for("the copy to be used up", lambda: not os.path.exists(copy), timeout=15)
    d.activate(d.main)
    d.wait_active("\\*")
    d.picture("files-recovered-work")
    # Ended without keeping the recovered work, the crash's entry is gone from the registry.
    end_without_saving(d)
    check("Auto Save\\ASv0A1]" not in d.user_registry(), "the crash's autosave entry is still there")


def flow_restart_reopens_the_sessions_documents(d):
    path = saved_drawing(d, "kept.vnd")
    d.click_close(d.main)
    check(d.wait_exit() == 0, "the program did not end cleanly")
    # What a session's end notes: a saved drawing by its own file, and a never-saved one by the
    # copy written for it into the private restart folder.
    folder = private_folder(d, "Restart")
    copy = os.path.join(folder, "Rst0B2.tmp")
    shutil.copyfile(path, copy)
    add_user_registry(d, '[Software\\Quarn\\Vectrine\\8.0\\Restart data]\n'
                         '"file00o"=sz:"%s"\n"file00n"=sz:""\n"file00t"=sz:"kept.vnd"\n'
                         '"file01o"=sz:""\n"file01n"=sz:"%s"\n"file01t"=sz:"Sketch"\n'
                         % (reg_text(program_path(path)), reg_text(program_path(copy))))
    d.start()
    # Both come back: the sketch, opened last, is active and marked changed.
    d.wait_active("Sketch \\*")
    d.picture("files-restarted-documents")
    wait_for("the copy to be used up", lambda: not os.path.exists(copy))
    before = d.visible()
    d.menu("&Window")
    listing = d.wait_new_window(before)
    d.picture("files-restarted-window-menu")
    d.keys("Escape", "Escape")
    d.wait_gone_window(listing)
    end_without_saving(d)
    check("Restart data]" not in d.user_registry(), "the restart data is still there")


def flow_drawing_named_on_the_command_line_opens(d):
    # As a file manager starts the program: with an absolute path; then as a shell would, with a
    # path relative to the folder it starts in.
    path = saved_drawing(d, "named.vnd")
    d.click_close(d.main)
    check(d.wait_exit() == 0, "the program did not end cleanly")
    for argument in (path, "named.vnd"):
        d.start(argument, title="named\\.vnd")
        d.picture("files-opened-from-the-command-line" if argument == path else
                  "files-opened-by-a-relative-name")
        d.click_close(d.main)
        check(d.wait_exit() == 0, "the program did not end cleanly")


FLOWS = [flow_save_close_and_open_again, flow_recovery_after_a_crash,
         flow_restart_reopens_the_sessions_documents, flow_drawing_named_on_the_command_line_opens]
