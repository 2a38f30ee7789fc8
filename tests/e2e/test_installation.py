"""The installation road: the tutorial folders, the passing copy of the payload
and its hidden run, on first and repeat runs, under the faults a medium, a
machine or a hostile folder can bring, and the main window while the payload
runs.

The test payload stands in for sulrec.exe (its records are listed in
tests/support/payload.cpp); the prefix's copy of cmd.exe stands in for
command.com. Every test program notes its start in the session's started
log, so a test can tell exactly what ran, and where.
"""

import contextlib
import ctypes
import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PROGRAM = "exe/pemvat/"
TUTORIAL = "exe/pemvat/kandro_tutorial/"
MADE_FOLDERS = [TUTORIAL] + [TUTORIAL + name + "/" for name in harness.SUB_FOLDERS]
PAYLOAD_RECORDS = [TUTORIAL + "payload-started.txt", TUTORIAL + "payload-report.txt",
                   TUTORIAL + "drumfelt/payload-was-here.txt"]
COPY = TUTORIAL + "sulrec.exe"
TUTORIAL_WINDOWS_PATH = "D:\\exe\\pemvat\\kandro_tutorial"
SYSTEM_FOLDER = "C:\\windows\\system32"
INTERPRETER = SYSTEM_FOLDER + "\\command.com"
# The tutorial folder by a name of 90 characters: E: maps the folder that
# holds D:'s as a sub-folder of 60 letters.
AROUND_D = "q" * 60
LONG_TUTORIAL_NAME = "E:\\" + AROUND_D + "\\exe\\pemvat\\kandro_tutorial"
# A drive on a fresh file system of its own (tmpfs): two such give their
# first folders and files the same inode numbers, which Wine takes for
# their identities.
OWN_FILE_SYSTEM = "a file system of its own"
WS_MINIMIZE = 0x20000000
RUN_SECONDS = 60


# --- what a run leaves and does -------------------------------------------------

def payload_bytes():
    with open(harness.payload(), "rb") as f:
        return f.read()


def read_report(folder):
    """The payload's report lines, or None when no payload finished in the folder."""
    path = os.path.join(folder, "payload-report.txt")
    if not os.path.isfile(path):
        return None
    with open(path) as f:
        return f.read().splitlines()


def tutorial_report(layout):
    return read_report(os.path.join(layout.folder("D"), TUTORIAL))


class FolderEvents:
    """The entries created in and deleted from one Linux folder, in order, as
    the kernel saw them (inotify): a copy that comes and goes within a run
    leaves no other trace."""

    IN_MOVED_FROM, IN_MOVED_TO, IN_CREATE, IN_DELETE = 0x40, 0x80, 0x100, 0x200
    IN_NONBLOCK = 0o4000

    def __init__(self, folder):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        mask = self.IN_MOVED_FROM | self.IN_MOVED_TO | self.IN_CREATE | self.IN_DELETE
        if libc.inotify_add_watch(self.fd, os.fsencode(folder), mask) < 0:
            os.close(self.fd)
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")

    def events(self):
        seen = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return seen
            pos = 0
            while pos < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, pos)
                name = os.fsdecode(data[pos + 16:pos + 16 + length].rstrip(b"\0"))
                gone = mask & (self.IN_DELETE | self.IN_MOVED_FROM)
                seen.append(("deleted" if gone else "created", name))
                pos += 16 + length

    def close(self):
        os.close(self.fd)


# --- what the machine holds besides ------------------------------------------------

@contextlib.contextmanager
def placed(path, source=None, read_only=False):
    """A program (the stand-in unless `source` names another) at a Linux path,
    removed again afterwards."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(source or harness.stand_in(), path)
    if read_only:
        os.chmod(path, 0o444)
    try:
        yield path
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(path)


def system_folder(world):
    return os.path.join(world.prefix, "drive_c", "windows", "system32")


@contextlib.contextmanager
def interpreter_replaced(world, by):
    """The system folder's command.com swapped for the stand-in ("recording":
    it notes its start and hands the command on to cmd.exe) or taken away
    (None), and put back afterwards."""
    stand_in = os.path.join(system_folder(world), "command.com")
    away = stand_in + ".away"
    if not os.path.isfile(stand_in):
        raise AssertionError("the prefix has its command.com stand-in")
    os.rename(stand_in, away)
    try:
        if by == "recording":
            shutil.copyfile(harness.stand_in(), stand_in)
        yield
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(stand_in)
        os.rename(away, stand_in)


def as_root(*command):
    """Runs a command that needs root (a mount), through sudo when this
    process is not root."""
    prefix = [] if os.geteuid() == 0 else ["sudo", "-n"]
    subprocess.run(prefix + list(command), check=True, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=30)


def mount_fresh_file_system(stack, folder, kib):
    """Mounts a new file system of `kib` KiB on a folder, removed afterwards."""
    as_root("mount", "-t", "tmpfs", "-o", f"size={kib}k,mode=0755", "tmpfs", folder)
    stack.callback(as_root, "umount", folder)


def map_small_drive(stack, layout, letter, kib):
    """Maps a drive letter to a file system of `kib` KiB, removed afterwards."""
    root = layout.map(letter, {})
    mount_fresh_file_system(stack, root, kib)
    return root


# --- driving a run -----------------------------------------------------------------

def plant_stale_copy(session, tutorial, content, read_only=False):
    """Leaves a sulrec.exe in the tutorial folder that shares its file with a
    twin outside the drive, and returns the twin's path: a copy written into
    the stale file instead of after its delete would change the twin."""
    twin = os.path.join(session.base, "stale-twin")
    with open(twin, "wb") as f:
        f.write(content)
    if read_only:
        os.chmod(twin, 0o444)
    os.link(twin, os.path.join(tutorial, "sulrec.exe"))
    return twin


def choose_drive(run, steps=harness.PICK_D):
    dialog = harness.dialog(run)
    harness.perform(run, dialog, steps)
    run.wait_for(lambda: run.find_window("1") is None, "the drive dialog to close")


def type_drive(text):
    """Dialog steps that type `text` over the drive field's and press Enter."""
    return [("keys", *harness.SELECT_ALL), ("type", text), ("text", text), ("keys", "Return")]


def watch_until_exit(run, main_hwnd, timeout=RUN_SECONDS, release=None):
    """Polls every window on the display until the installer ends; returns the
    visible windows other than the main window, and every window class seen.
    A window that shows stops the watch (a message box would wait for ever).
    release: (condition, action): the action runs once, when the condition
    first holds (a waiting payload released once its console was seen)."""
    shown, classes = [], set()
    pending = [release] if release else []

    def check():
        for w in run.world.windows():
            classes.add((w["class"], w["visible"]))
            if w["visible"] and w["hwnd"] != main_hwnd:
                shown.append(w)
        if pending and pending[0][0](classes):
            pending.pop()[1]()
        return shown or not run.running()

    harness.poll(check, "the installer to end", timeout, run.describe)
    return shown, classes


def grid(area, step=11, margin=2):
    left, top, right, bottom = area
    return [(x, y) for y in range(top + margin, bottom - margin, step)
            for x in range(left + margin, right - margin, step)]


def colours_at(world, points):
    shot = world.screenshot()
    return {point: shot.pixel(*point) for point in points}


def off_tint(world, points):
    """The points whose pixel is not the background colour (a little leeway)."""
    return [(p, c) for p, c in colours_at(world, points).items()
            if any(abs(a - b) > 2 for a, b in zip(c, harness.TINT))]


def minimised(run):
    shown = run.find_window(harness.MAIN_TITLE)
    return shown is not None and bool(shown["style"] & WS_MINIMIZE)


def menu_open(run):
    """Whether a menu of the run's shows (a pop-up menu is a window of its own)."""
    return any(w["class"] == "#32768" for w in run.own_windows())


def payload_in(folder):
    """What the started log shows of a payload copied to `folder` and run there."""
    return ("payload", folder + "\\sulrec.exe", folder)


def interpreter_in(folder):
    return ("stand-in", INTERPRETER, folder)


def made_in(folder_path, letter="D"):
    """The tutorial folders under another program folder ("exe/pemvat/" on D:)."""
    base = folder_path + "kandro_tutorial/"
    return [f"{letter}:{base}"] + [f"{letter}:{base}{name}/" for name in harness.SUB_FOLDERS]


def records_in(folder_path, letter="D"):
    base = folder_path + "kandro_tutorial/"
    return [f"{letter}:{base}payload-started.txt", f"{letter}:{base}payload-report.txt",
            f"{letter}:{base}drumfelt/payload-was-here.txt"]


class InstallationTest(unittest.TestCase):

    def assert_tutorial_holds(self, layout, folders, files, name):
        tutorial = os.path.join(layout.folder("D"), TUTORIAL)
        self.assertTrue(os.path.isdir(tutorial), f"{name}: the tutorial folder is made")
        entries = os.listdir(tutorial)
        self.assertEqual(sorted(e for e in entries if os.path.isdir(os.path.join(tutorial, e))),
                         sorted(folders), f"{name}: the tutorial folder's folders")
        self.assertEqual(sorted(e for e in entries if os.path.isfile(os.path.join(tutorial, e))),
                         sorted(files), f"{name}: the tutorial folder's files")

    # --- the first run

    def test_first_run(self):
        session = harness.clean_session(self, self.enterContext(contextlib.ExitStack()))
        layout = session.drives({"D": {PROGRAM + "kandro.ini": "[Kandro]\n"}})
        start = session.start_folder(payload=harness.payload())
        before = harness.snapshot_all(session, layout)
        run = session.start_installer(start, env=session.release_payload_settings())
        main = run.main_window()
        choose_drive(run)
        started = os.path.join(layout.folder("D"), TUTORIAL, "payload-started.txt")
        # The payload waits until the watch has seen the interpreter's console.
        shown, classes = watch_until_exit(
            run, main["hwnd"],
            release=(lambda seen: ("WineConsoleClass", False) in seen and os.path.isfile(started),
                     session.release))

        self.assertEqual(shown, [], "nothing but the main window shows during the run")
        self.assertIn(("WineConsoleClass", False), classes,
                      "the interpreter's console was there, hidden (so a shown one would count)")
        self.assertNotIn(("WineConsoleClass", True), classes, "the console never showed")
        self.assertEqual(run.wait_exit(), 0, "exit code")

        self.assert_tutorial_holds(layout, harness.SUB_FOLDERS,
                                   ["payload-report.txt", "payload-started.txt"], "first run")
        after = harness.snapshot_all(session, layout)
        self.assertEqual(harness.snapshot_changes(before, after, MADE_FOLDERS + PAYLOAD_RECORDS), [],
                         "only the tutorial folders and the payload's records are new")
        report = tutorial_report(layout)
        self.assertEqual(report[0], "current folder: " + TUTORIAL_WINDOWS_PATH,
                         "the payload ran in the tutorial folder")
        self.assertIn("sulrec.exe", report, "it ran from its copy there")
        self.assertEqual(session.started(), [payload_in(TUTORIAL_WINDOWS_PATH)],
                         "the copy, and nothing else, ran")
        with open(os.path.join(start.linux_path, "sulrec.exe"), "rb") as f:
            self.assertEqual(f.read(), payload_bytes(), "the start folder's payload is untouched")

    # --- a repeat run

    # name, what an earlier run left on D, whether its stale copy is read-only
    REPEATS = [
        ("an earlier installation", {
            TUTORIAL + "drumfelt/lesson1.txt": "lesson one",
            TUTORIAL + "tolvirens/": None,
            TUTORIAL + "zeprak/deep/notes.txt": "notes",
            TUTORIAL + "vextoria/data.bin": b"\x00\x01\x02",
            TUTORIAL + "readme.txt": "the user's own",
        }, False),
        ("a half-made one", {
            TUTORIAL + "drumfelt/lesson1.txt": "lesson one",
        }, False),
        # A copy that an earlier installer left read-only resists a plain
        # delete; the installer clears the attribute of the stale copy first.
        ("a read-only stale copy", {
            TUTORIAL + "drumfelt/lesson1.txt": "lesson one",
        }, True),
    ]

    def test_repeat_run(self):
        for name, contents, read_only in self.REPEATS:
            with self.subTest(case=name), contextlib.ExitStack() as stack:
                self.check_repeat_run(stack, name, contents, read_only)

    def check_repeat_run(self, stack, name, contents, read_only):
        session = harness.clean_session(self, stack)
        layout = session.drives({"D": contents})
        tutorial = os.path.join(layout.folder("D"), TUTORIAL)
        stale = b"a stale sulrec.exe from an earlier run\n"
        twin = plant_stale_copy(session, tutorial, stale, read_only)
        start = session.start_folder(payload=harness.payload())
        before = harness.snapshot_all(session, layout)
        events = FolderEvents(tutorial)
        stack.callback(events.close)

        run = session.start_installer(start)
        choose_drive(run)
        self.assertEqual(harness.outcome(run), ("ended", 0), f"{name}: exit code, no box")

        after = harness.snapshot_all(session, layout)
        made = [p for p in MADE_FOLDERS + PAYLOAD_RECORDS if p not in before["D"]]
        self.assertEqual(harness.snapshot_changes(before, after, made, deleted=[COPY]), [],
                         f"{name}: the earlier contents stay, the stale copy goes")
        copy_events = [e for e in events.events() if e[1] == "sulrec.exe"]
        self.assertEqual(copy_events, [("deleted", "sulrec.exe"), ("created", "sulrec.exe"),
                                       ("deleted", "sulrec.exe")],
                         f"{name}: the stale copy deleted, then the new one copied and deleted")
        with open(twin, "rb") as f:
            self.assertEqual(f.read(), stale, f"{name}: the new copy was not written into the stale file")
        report = tutorial_report(layout)
        self.assertIsNotNone(report, f"{name}: the new copy ran")
        self.assertIn("sulrec.exe", report, f"{name}: it ran from the new copy")

    # --- roads that a medium, a machine or a hostile folder bring

    # Each row: the drives (D: and more), the start folder (see start_for),
    # what the machine holds besides (see machine_for), the text typed as
    # the drive (None: D: picked from the list), the payload's switches;
    # then what the started log must show, in order, and what may appear
    # on or vanish from the drives ("D:exe/..."; a path without a letter is
    # on D:). Everything else on every drive and in the start folder stays
    # as it was. The system's command.com notes its start (INTERPRETER).
    FAULTS = [
        dict(name="a command.com beside the installer, in the tutorial folder and the "
                  "Windows folder",
             drives={"D": {TUTORIAL: None}},
             start="payload", machine=["command.com beside the installer",
                                       "command.com in the tutorial folder",
                                       "command.com in the Windows folder"],
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        dict(name="no command.com: cmd.exe runs the payload",
             drives={"D": {PROGRAM: None}}, start="payload",
             machine=["no command.com", "command.com beside the installer"],
             ran=[payload_in(TUTORIAL_WINDOWS_PATH)], created=MADE_FOLDERS + PAYLOAD_RECORDS),
        dict(name="no payload in the start folder", drives={"D": {PROGRAM: None}},
             start="empty", machine=["sulrec.exe in the Windows folder"],
             ran=[], created=MADE_FOLDERS),
        dict(name="a start folder of 81 characters", drives={"D": {PROGRAM: None}},
             start="81 characters", machine=["sulrec.exe in the Windows folder"],
             ran=[], created=MADE_FOLDERS),
        dict(name="a folder named sulrec.exe in the start folder", drives={"D": {PROGRAM: None}},
             start="a folder named sulrec.exe", machine=["sulrec.exe in the Windows folder"],
             ran=[], created=MADE_FOLDERS),
        dict(name="a drive too small for the copy", drives={"D": "small"}, start="payload",
             machine=["sulrec.exe in the Windows folder"], ran=[], created=MADE_FOLDERS),
        dict(name="a read-only payload", drives={"D": {PROGRAM: None}}, start="read-only payload",
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS + PAYLOAD_RECORDS),
        # A blank drive finds \exe\pemvat on the start folder's drive, as the
        # package check reads it; the installation goes into that folder.
        dict(name="a blank drive", drives={"D": {PROGRAM: None}},
             start="payload, program folder on the start drive", typed="  ",
             ran=[interpreter_in("S:\\exe\\pemvat\\kandro_tutorial"),
                  payload_in("S:\\exe\\pemvat\\kandro_tutorial")],
             created=made_in(PROGRAM, "S") + records_in(PROGRAM, "S")),
        dict(name="the drive '..': the folder above the start folder",
             drives={"D": {PROGRAM: None}},
             start="payload, program folder on the start drive", typed="..",
             ran=[interpreter_in("S:\\exe\\pemvat\\kandro_tutorial"),
                  payload_in("S:\\exe\\pemvat\\kandro_tutorial")],
             created=made_in(PROGRAM, "S") + records_in(PROGRAM, "S")),
        dict(name="the drive 'ZZ': a folder in the start folder",
             drives={"D": {PROGRAM: None}},
             start="payload, program folder in ZZ", typed="ZZ",
             ran=[interpreter_in("S:\\medium\\ZZ\\exe\\pemvat\\kandro_tutorial"),
                  payload_in("S:\\medium\\ZZ\\exe\\pemvat\\kandro_tutorial")],
             created=made_in("medium/ZZ/" + PROGRAM, "S") + records_in("medium/ZZ/" + PROGRAM, "S")),
        dict(name="a file named kandro_tutorial",
             drives={"D": {PROGRAM + "kandro_tutorial": "not a folder",
                           PROGRAM + "sulrec.exe": "the program folder's own sulrec.exe",
                           PROGRAM + "kandro.ini": "[Kandro]\n"}},
             start="payload", machine=["sulrec.exe in the Windows folder"], ran=[], created=[]),
        dict(name="started from the tutorial folder",
             drives={"D": {TUTORIAL + "lesson.txt": "the medium's own"}},
             start="the tutorial folder",
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        dict(name="started from the tutorial folder, which holds no payload",
             drives={"D": {TUTORIAL + "lesson.txt": "the medium's own"}},
             start="the tutorial folder, without payload",
             machine=["sulrec.exe in the Windows folder"], ran=[], created=MADE_FOLDERS[1:]),
        # Wine running as root writes into read-only files, as Windows does
        # not: this road runs as a user without privileges.
        dict(name="a read-only stale copy, where Windows would refuse to replace it",
             drives={"D": {TUTORIAL + "lesson.txt": "lesson"}}, start="payload",
             machine=["a read-only stand-in as the stale copy", "unprivileged"],
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS, deleted=[COPY]),
        # One folder under several names: started there, the payload there is
        # the only one, and it stays whatever name the start folder goes by.
        dict(name="started from the tutorial folder under another drive letter",
             drives={"D": {TUTORIAL + "lesson.txt": "the medium's own"}, "E": "D's folder"},
             start="the tutorial folder", current_folder="E:\\exe\\pemvat\\kandro_tutorial",
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        dict(name="started from the tutorial folder by its short name",
             drives={"D": {TUTORIAL + "lesson.txt": "the medium's own"}},
             start="the tutorial folder", short_name=True,
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        # A name over 80 characters leaves the start folder blank; the folder
        # itself is still the tutorial folder, and its payload the only one.
        dict(name="started from the tutorial folder by a name of 90 characters",
             drives={"D": {TUTORIAL + "lesson.txt": "the medium's own"}, "E": "around D's folder"},
             start="the tutorial folder", current_folder=LONG_TUTORIAL_NAME,
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        # The interpreter would find a sulrec.exe along PATH: it runs only
        # with the payload as a file where it runs.
        dict(name="started from the tutorial folder, which holds a folder named sulrec.exe",
             drives={"D": {TUTORIAL + "sulrec.exe/": None}},
             start="the tutorial folder, without payload",
             machine=["sulrec.exe in the Windows folder"], ran=[], created=MADE_FOLDERS[1:]),
        # Wine gives two fresh file systems' first folders and files one
        # identity (volume serial 0, the same inode numbers). The start
        # folder is not the tutorial folder, nor its payload the stale copy.
        dict(name="two file systems whose folders and payloads share their numbers",
             drives={"D": (OWN_FILE_SYSTEM, {TUTORIAL: None})},
             start="payload in a\\b\\medium on a file system of its own",
             machine=["a stand-in as the stale copy", "identities that collide"],
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS, deleted=[COPY]),
        dict(name="two file systems whose folders share their numbers, no stale copy",
             drives={"D": (OWN_FILE_SYSTEM, {TUTORIAL: None})},
             start="payload in a\\b\\medium on a file system of its own",
             machine=["sulrec.exe in the Windows folder", "identities that collide"],
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS[1:] + PAYLOAD_RECORDS),
        # Names that the ANSI code page cannot write: the payload comes from
        # the folder started in, never from one whose name looks the same.
        dict(name="a start folder named beyond the code page, beside its lookalike",
             drives={"D": {PROGRAM: None}}, start="payload in Medi\u0101, a stand-in in Media",
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS + PAYLOAD_RECORDS),
        dict(name="a start folder whose name the code page has no letter of",
             drives={"D": {PROGRAM: None}}, start="payload in \u03a9mega",
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS + PAYLOAD_RECORDS),
        # Wine makes up the short name whether or not a folder of that name
        # stands beside: it would open the other folder. The start folder
        # has no name then, and nothing is copied or run.
        dict(name="a start folder whose short name opens another folder",
             drives={"D": {PROGRAM: None}},
             start="payload in \u03a9mega, a stand-in in the folder of its short name",
             ran=[], created=MADE_FOLDERS),
        # Set, Windows' cmd.exe would look for sulrec.exe along PATH only; no
        # program that the installer starts may see it (checked for every row).
        dict(name="NoDefaultCurrentDirectoryInExePath in the environment",
             drives={"D": {PROGRAM: None}}, start="payload",
             settings={"NoDefaultCurrentDirectoryInExePath": "1"},
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS + PAYLOAD_RECORDS),
        # The wait ends with the interpreter; the payload's own copy keeps its
        # file in use, so the final delete fails and the copy stays.
        dict(name="a payload that outlives the interpreter", drives={"D": {PROGRAM: None}},
             start="payload", settings={"PAYLOAD_OUTLIVE": 1}, release_after_exit=True,
             ran=[interpreter_in(TUTORIAL_WINDOWS_PATH), payload_in(TUTORIAL_WINDOWS_PATH),
                  payload_in(TUTORIAL_WINDOWS_PATH)],
             created=MADE_FOLDERS + PAYLOAD_RECORDS + [COPY], copy_left=True),
    ]

    def test_faults(self):
        for row in self.FAULTS:
            with self.subTest(case=row["name"]), contextlib.ExitStack() as stack:
                self.check_fault(stack, row)

    def check_fault(self, stack, row):
        name = row["name"]
        machine = row.get("machine", [])
        world = None
        if "unprivileged" in machine:
            world = harness.World.unprivileged()
            stack.callback(world.close)
        session = harness.clean_session(self, stack, world)
        world = session.world
        layout = self.drives_for(stack, session, row["drives"])
        start = self.start_for(stack, session, layout, row["start"])
        stack.enter_context(interpreter_replaced(
            world, None if "no command.com" in machine else "recording"))
        for thing in machine:
            self.machine_for(stack, session, layout, start, thing)
        before = harness.snapshot_all(session, layout)

        settings = dict(row.get("settings", {}))
        if row.get("release_after_exit"):
            settings.update(session.release_payload_settings())
        run = session.start_installer(start, env=settings,
                                      current_folder=row.get("current_folder", "."),
                                      short_name=row.get("short_name", False))
        if row.get("short_name"):
            self.assertNotEqual(run.current_folder().lower(), start.windows_path.lower(),
                                f"{name}: started by a name other than the folder's own")
        elif row.get("current_folder"):
            self.assertEqual(run.current_folder(), row["current_folder"],
                             f"{name}: started by the name asked for")
        main = run.main_window()
        choose_drive(run, type_drive(row["typed"]) if row.get("typed") else harness.PICK_D)
        shown, _ = watch_until_exit(run, main["hwnd"])
        self.assertEqual(shown, [], f"{name}: nothing shows, no message box")
        self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")

        if row.get("release_after_exit"):
            self.assertIsNone(tutorial_report(layout), f"{name}: the payload still runs after the end")
            copy = os.path.join(layout.folder("D"), COPY)
            self.assertTrue(os.path.isfile(copy), f"{name}: the copy in use is left behind")
            with open(copy, "rb") as f:
                self.assertEqual(f.read(), payload_bytes(), f"{name}: the copy left is whole")
            session.release()
            harness.poll(lambda: tutorial_report(layout), f"{name}: the outliving payload to finish")
        after = harness.snapshot_all(session, layout)
        self.assertEqual(session.started(), row["ran"], f"{name}: what ran, and where")
        self.assertEqual([seen for *_, seen in session.started(with_environment=True)],
                         [None] * len(row["ran"]),
                         f"{name}: NoDefaultCurrentDirectoryInExePath reached none of them")
        self.assertEqual(harness.snapshot_changes(before, after, row["created"], row.get("deleted", [])),
                         [], f"{name}: only the expected changes on every drive")
        if row["start"] == "read-only payload":
            self.assertEqual(os.stat(os.path.join(start.linux_path, "sulrec.exe")).st_mode & 0o222,
                             0, f"{name}: the start folder's payload stays read-only")

    def drives_for(self, stack, session, drives):
        """drives: a layout for session.drives(), where a letter may instead
        say "small" (a drive too small for the copy), "D's folder" (D:'s
        folder under a second letter), "around D's folder" (a folder that
        holds D:'s as AROUND_D) or (OWN_FILE_SYSTEM, layout)."""
        def special(contents):
            return isinstance(contents, (str, tuple))

        layout = session.drives({letter: contents for letter, contents in drives.items()
                                 if not special(contents)})
        for letter, contents in drives.items():
            if contents == "small":
                # Room for the folders, not for the whole payload.
                kib = max(16, len(payload_bytes()) // 2048)
                harness.make_tree(map_small_drive(stack, layout, letter, kib), {PROGRAM: None})
            elif isinstance(contents, tuple) and contents[0] == OWN_FILE_SYSTEM:
                harness.make_tree(map_small_drive(stack, layout, letter, 4096), contents[1])
            elif contents == "D's folder":
                layout.alias(letter, "D")
            elif contents == "around D's folder":
                layout.nest(letter, "D", AROUND_D)
            elif special(contents):
                raise ValueError(f"unknown drive {contents!r}")
        return layout

    def start_for(self, stack, session, layout, kind):
        """The start folder that a row's label names; an unknown label fails."""

        def on_start_drive(name="medium", length=None, with_payload=True):
            return session.start_folder(length=length, name=name,
                                        payload=harness.payload() if with_payload else None)

        def tutorial_folder(with_payload):
            folder = os.path.join(layout.folder("D"), TUTORIAL)
            if with_payload:
                shutil.copyfile(harness.payload(), os.path.join(folder, "sulrec.exe"))
            shutil.copyfile(harness.installer_path(), os.path.join(folder, "installer.exe"))
            return harness.StartFolder(folder, TUTORIAL_WINDOWS_PATH)

        def with_read_only_payload():
            start = on_start_drive()
            os.chmod(os.path.join(start.linux_path, "sulrec.exe"), 0o444)
            return start

        def with_folder_named_payload():
            start = on_start_drive(with_payload=False)
            os.makedirs(os.path.join(start.linux_path, "sulrec.exe"))
            return start

        def with_program_folder_on_start_drive():
            harness.make_tree(session.start_drive_folder(), {PROGRAM: None})
            return on_start_drive()

        def with_program_folder_in_zz():
            start = on_start_drive()
            harness.make_tree(start.linux_path, {"ZZ/" + PROGRAM: None})
            return start

        def beside_lookalike():
            # GetCurrentDirectoryA names "Medi\u0101" "Media" by best fit.
            lookalike = on_start_drive(name="Media", with_payload=False)
            shutil.copyfile(harness.stand_in(), os.path.join(lookalike.linux_path, "sulrec.exe"))
            return on_start_drive(name="Medi\u0101")

        def beside_its_short_name():
            start = on_start_drive(name="\u03a9mega")
            short = session.world.short_name("S:", "\u03a9mega")
            os.makedirs(os.path.join(session.start_drive_folder(), short))
            shutil.copyfile(harness.stand_in(), os.path.join(session.start_drive_folder(), short,
                                                             "sulrec.exe"))
            if session.world.short_name("S:", "\u03a9mega") != short:
                raise AssertionError("Wine gives the folder the other folder's name no more")
            return start

        def on_own_file_system():
            root = session.start_drive_folder()
            os.makedirs(root, exist_ok=True)
            mount_fresh_file_system(stack, root, 4096)
            return on_start_drive(name="a/b/medium")

        setups = {
            "payload": on_start_drive,
            "empty": lambda: on_start_drive(with_payload=False),
            "81 characters": lambda: on_start_drive(length=81),
            "read-only payload": with_read_only_payload,
            "a folder named sulrec.exe": with_folder_named_payload,
            "payload, program folder on the start drive": with_program_folder_on_start_drive,
            "payload, program folder in ZZ": with_program_folder_in_zz,
            "payload in Medi\u0101, a stand-in in Media": beside_lookalike,
            "payload in \u03a9mega": lambda: on_start_drive(name="\u03a9mega"),
            "payload in \u03a9mega, a stand-in in the folder of its short name": beside_its_short_name,
            "payload in a\\b\\medium on a file system of its own": on_own_file_system,
            "the tutorial folder": lambda: tutorial_folder(with_payload=True),
            "the tutorial folder, without payload": lambda: tutorial_folder(with_payload=False),
        }
        if kind not in setups:
            raise ValueError(f"unknown start folder {kind!r}")
        return setups[kind]()

    def machine_for(self, stack, session, layout, start, thing):
        windows = os.path.join(session.world.prefix, "drive_c", "windows")
        if thing == "command.com beside the installer":
            stack.enter_context(placed(os.path.join(start.linux_path, "command.com")))
        elif thing == "command.com in the tutorial folder":
            stack.enter_context(placed(os.path.join(layout.folder("D"), TUTORIAL, "command.com")))
        elif thing == "command.com in the Windows folder":
            stack.enter_context(placed(os.path.join(windows, "command.com")))
        elif thing == "sulrec.exe in the Windows folder":
            stack.enter_context(placed(os.path.join(windows, "sulrec.exe")))
        elif thing == "a read-only stand-in as the stale copy":
            stack.enter_context(placed(os.path.join(layout.folder("D"), COPY), read_only=True))
        elif thing == "a stand-in as the stale copy":
            stack.enter_context(placed(os.path.join(layout.folder("D"), COPY)))
        elif thing == "identities that collide":
            # Placed last: what the row shows needs the numbers to agree.
            tutorial = os.path.join(layout.folder("D"), TUTORIAL)
            pairs = [(tutorial, start.linux_path)]
            if os.path.exists(os.path.join(tutorial, "sulrec.exe")):
                pairs.append((os.path.join(tutorial, "sulrec.exe"),
                              os.path.join(start.linux_path, "sulrec.exe")))
            for one, other in pairs:
                if os.stat(one).st_ino != os.stat(other).st_ino:
                    raise AssertionError(f"{one} and {other} have inode numbers of their own")
        elif thing not in ("no command.com", "unprivileged"):
            raise ValueError(f"unknown machine part {thing}")

    # --- the main window while the payload runs

    def test_main_window_while_the_payload_runs(self):
        session = harness.clean_session(self, self.enterContext(contextlib.ExitStack()))
        layout = session.drives({"D": {PROGRAM: None}})
        start = session.start_folder(payload=harness.payload())
        run = session.start_installer(start, env=session.release_payload_settings())
        main = run.main_window()
        choose_drive(run)
        started = os.path.join(layout.folder("D"), TUTORIAL, "payload-started.txt")
        run.wait_for(lambda: os.path.isfile(started), "the payload to start")
        world = session.world
        points = grid(harness.drawing_area(main, *harness.status_bars(run, main)[:1]))

        def still_running(step):
            self.assertIsNone(tutorial_report(layout), f"{step}: done while the payload still ran")
            self.assertIsNotNone(run.find_window(harness.MAIN_TITLE),
                                 f"{step}: the main window is still there")

        run.wait_for(lambda: not off_tint(world, points), "the main window in its colour")

        # Uncovered after another window lay over it.
        left, top, right, bottom = main["client"]
        covered = [(x, y) for x, y in points if left + 40 <= x < left + 340
                   and top + 40 <= y < top + 240]
        cover = subprocess.Popen(["xmessage", "-geometry", f"300x200+{left + 40}+{top + 40}",
                                  "a window over the installer"],
                                 env=world.env(), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            run.wait_for(lambda: len(off_tint(world, covered)) > len(covered) // 2,
                         "the other window to cover the main window")
        finally:
            cover.kill()
            cover.wait(10)
        run.wait_for(lambda: not off_tint(world, points), "the uncovered part repainted")
        still_running("uncovered")

        # Minimised and restored, as from a task bar.
        self.window_action(world, main, "minimise")
        run.wait_for(lambda: minimised(run), "the main window minimised")
        self.window_action(world, main, "restore")
        run.wait_for(lambda: not minimised(run), "the main window restored")
        run.wait_for(lambda: not off_tint(world, points), "the restored window repainted")
        still_running("restored")

        # Its close box and keys do nothing, then or later.
        main = run.find_window(harness.MAIN_TITLE)
        run.click_close_box(main)
        run.keys(main, "alt+F4", "Escape", "Return", "space", "ctrl+c", "x")
        run.type(main, "quit")
        still_running("closed and typed at")
        session.release()

        def report_or_gone():
            # The window is looked at first: gone, and no report after that,
            # means it went before the payload had ended.
            gone = run.find_window(harness.MAIN_TITLE) is None
            if tutorial_report(layout):
                return "report"
            return "gone" if gone else None

        self.assertEqual(run.wait_for(report_or_gone, "the payload to end", timeout=30),
                         "report", "the main window stays until the payload has ended")
        self.assertEqual(run.wait_exit(), 0, "exit code")
        self.assertFalse(os.path.exists(os.path.join(layout.folder("D"), COPY)),
                         "the copy is deleted")

    # --- the main window closed by another program

    # name, when, how: programs that close windows send or post WM_CLOSE.
    # The main window stays whatever arrives, and the run goes on as the
    # user's answers say.
    CLOSINGS = [
        ("sent while the drive dialog is up", "dialog", "close"),
        ("posted while the drive dialog is up", "dialog", "post-close"),
        ("sent while the message box is up", "box", "close"),
        ("sent while the payload runs", "payload", "close"),
    ]

    def test_closed_by_another_program(self):
        for name, moment, action in self.CLOSINGS:
            with self.subTest(case=name), contextlib.ExitStack() as stack:
                self.check_closing(stack, name, moment, action)

    def check_closing(self, stack, name, moment, action):
        session = harness.clean_session(self, stack)
        layout = session.drives({"D": {"exe/" if moment == "box" else PROGRAM: None}})
        start = session.start_folder(payload=harness.payload())
        held = session.release_payload_settings() if moment == "payload" else {}
        run = session.start_installer(start, env=held)
        world = session.world
        main = run.main_window()

        def still_there(*windows):
            self.assertIsNotNone(run.find_window(harness.MAIN_TITLE),
                                 f"{name}: the main window is still there")
            for window in windows:
                self.assertIsNotNone(run.find_window(window["text"], owner=main["hwnd"]),
                                     f"{name}: the window {window['text']!r} is still there")

        dialog = harness.dialog(run)
        if moment == "dialog":
            self.window_action(world, main, action)
            if action == "close":
                still_there(dialog)
        harness.perform(run, dialog, harness.PICK_D)
        if moment == "box":
            box = harness.message_box(run)
            self.window_action(world, main, action)
            still_there(box)
            run.keys(box, "Return")
            self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")
            return
        if moment == "payload":
            started = os.path.join(layout.folder("D"), TUTORIAL, "payload-started.txt")
            run.wait_for(lambda: os.path.isfile(started), "the payload to start")
            points = grid(harness.drawing_area(main, *harness.status_bars(run, main)[:1]))
            self.window_action(world, main, action)
            still_there()
            self.assertIsNone(tutorial_report(layout), f"{name}: the payload still runs")
            run.wait_for(lambda: not off_tint(world, points), "the main window in its colour")
            session.release()
        self.assertEqual(harness.outcome(run), ("ended", 0), f"{name}: the run to its end")
        self.assertEqual(session.started(), [payload_in(TUTORIAL_WINDOWS_PATH)],
                         f"{name}: the payload ran")
        self.assertIsNotNone(tutorial_report(layout), f"{name}: the payload ended before the run")

    # --- a quit posted by another program

    # name, when, what is posted ("post-thread-quit" to the thread of the
    # window named, "post-quit" to the window), and to which window ("main",
    # or "shown": the dialog or the box). Windows' modal loops end at once on
    # a WM_QUIT; the installer's dialog and box stay until the user ends
    # them, and the wait for the payload goes on. A thread takes what is
    # posted to it before the user's keys and before any repaint, so what the
    # next key or repaint shows comes after the quit was taken.
    QUITS = [
        ("to the thread while the drive dialog is up", "dialog", "post-thread-quit", "main"),
        ("to the main window while the drive dialog is up", "dialog", "post-quit", "main"),
        ("to the drive dialog", "dialog", "post-quit", "shown"),
        ("to the thread while the message box is up", "box", "post-thread-quit", "main"),
        ("to the main window while the message box is up", "box", "post-quit", "main"),
        ("to the message box", "box", "post-quit", "shown"),
        ("to the thread while the payload runs", "payload", "post-thread-quit", "main"),
        ("to the main window while the payload runs", "payload", "post-quit", "main"),
    ]

    def test_quit_posted_by_another_program(self):
        for name, moment, action, target in self.QUITS:
            with self.subTest(case=name), contextlib.ExitStack() as stack:
                self.check_quit(stack, name, moment, action, target)

    def check_quit(self, stack, name, moment, action, target):
        session = harness.clean_session(self, stack)
        # With Kandro on C: too, a dialog ended before the user's answer
        # would leave C:, the first drive, chosen.
        drives = {"dialog": {"C": {PROGRAM: None}, "D": {PROGRAM: None}},
                  "box": {"D": {"exe/": None}},
                  "payload": {"D": {PROGRAM: None}}}[moment]
        layout = session.drives(drives)
        start = session.start_folder(payload=harness.payload())
        before = harness.snapshot_all(session, layout)
        held = session.release_payload_settings() if moment == "payload" else {}
        run = session.start_installer(start, env=held)
        world = session.world
        main = run.main_window()

        def post_quit(shown):
            self.window_action(world, shown if target == "shown" else main, action)

        def still_there(window):
            self.assertIsNotNone(run.find_window(window["text"], owner=window["owner"] or None),
                                 f"{name}: the window {window['text']!r} is still there")

        dialog = harness.dialog(run)
        if moment == "dialog":
            harness.perform(run, dialog, [("keys", "Down"), ("text", "D:")])
            post_quit(dialog)
            harness.perform(run, dialog,
                            [("keys", "Up"), ("text", "C:"), ("keys", "Down"), ("text", "D:")])
            still_there(dialog)
            run.keys(dialog, "Return")
        else:
            harness.perform(run, dialog, harness.PICK_D)
        if moment == "box":
            box = harness.message_box(run)
            post_quit(box)
            # The user opens the box's window menu and leaves it again: the
            # first Esc closes the menu, the second leaves the menu mode.
            run.keys(box, "alt+space")
            run.wait_for(lambda: menu_open(run), "the box's window menu to open")
            still_there(box)
            run.keys(box, "Escape", "Escape")
            run.wait_for(lambda: not menu_open(run), "the box's window menu to close")
            run.keys(box, "Return")
            self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")
            after = harness.snapshot_all(session, layout)
            self.assertEqual(harness.snapshot_changes(before, after), [], f"{name}: nothing made")
            return
        if moment == "payload":
            started = os.path.join(layout.folder("D"), TUTORIAL, "payload-started.txt")
            run.wait_for(lambda: os.path.isfile(started), "the payload to start")
            points = grid(harness.drawing_area(main, *harness.status_bars(run, main)[:1]))
            post_quit(main)
            # Restored, the window must repaint, which it does only after
            # the quit was taken.
            self.window_action(world, main, "minimise")
            run.wait_for(lambda: minimised(run), "the main window minimised")
            self.window_action(world, main, "restore")
            run.wait_for(lambda: not minimised(run), "the main window restored")
            run.wait_for(lambda: not off_tint(world, points), "the restored window repainted")
            still_there(main)
            self.assertIsNone(tutorial_report(layout), f"{name}: the payload still runs")
            session.release()
        self.assertEqual(harness.outcome(run), ("ended", 0), f"{name}: the run to its end")
        self.assertEqual(session.started(), [payload_in(TUTORIAL_WINDOWS_PATH)],
                         f"{name}: the payload ran on D:")
        self.assertIsNotNone(tutorial_report(layout), f"{name}: the payload ended before the run")
        after = harness.snapshot_all(session, layout)
        self.assertEqual(harness.snapshot_changes(before, after, MADE_FOLDERS + PAYLOAD_RECORDS), [],
                         f"{name}: the tutorial on D: alone")

    def window_action(self, world, window, action):
        program = harness.built_program("E2E_WINDOW_ACTION")
        done = subprocess.run(world.command(world.wine, program, window["hwnd"], action),
                              env=world.env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(done.returncode, 0, f"window_action {action}")


if __name__ == "__main__":
    unittest.main()
