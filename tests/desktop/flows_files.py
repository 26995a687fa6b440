"""Files: a drawing saved under a name, closed and opened again; the work a crash left offered
for recovery at the next start; the documents a session's end noted opened again."""

import os
import shutil

from desktop import check, wait_for

AREA = ("data", "Quarn", "Vectrine", "8.0")
COMPOUND_FILE = bytes.fromhex("D0CF11E0A1B11AE1")


def program_path(native):
    """A native path as the program writes it in the registry: C:\\ for the root."""
    return "C:" + native.replace("/", "\\")


def reg_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def add_user_registry(d, sections):
    """Adds sections to the user's registry the program left behind."""
    before = d.user_registry() or "QuarnRegistry 1\n"
    with open(d.path("registry", "HKCU.reg"), "w") as f:
        f.write(before.rstrip("\n") + "\n" + sections)


def private_folder(d, name):
    folder = d.path(*AREA, name)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    return folder


def save_as(d, path):
    """File, Save As, the name typed in full, Enter."""
    d.menu("&File", "Save &As...")
    d.wait_window("^Save As$")
    d.keys("ctrl+a")
    d.type_text(path)
    d.keys("Return")
    d.wait_gone("^Save As$")
    wait_for("the file to be written", lambda: os.path.exists(path) and os.path.getsize(path) > 0)


def saved_drawing(d, name):
    """A drawing saved by the program under home/name, and the program ended."""
    d.start()
    path = d.path("home", name)
    save_as(d, path)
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
    d.main = d.wait_window("^Vectrine", timeout=30)
    box = d.wait_box(besides=[d.main])
    d.picture("files-recovery-question")
    d.activate(box)
    d.keys("Return")
    d.wait_gone_window(box)
    d.wait_gone("^Loading ", timeout=30)
    wait_for("the copy to be used up", lambda: not os.path.exists(copy), timeout=15)
    check("Auto Save\\ASv0A1]" not in d.user_registry(), "the crash's autosave entry is still there")
    d.activate(d.main)
    d.wait_active("\\*")
    d.picture("files-recovered-work")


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
    check("Restart data]" not in d.user_registry(), "the restart data is still there")
    before = d.visible()
    d.menu("&Window")
    listing = d.wait_new_window(before)
    d.picture("files-restarted-window-menu")
    d.keys("Escape", "Escape")
    d.wait_gone_window(listing)


# Not collected yet: the registry text they extend must be edited within its end marker, and the
# Save As typing into the dialog still needs its check on this desktop.
FLOWS = []
