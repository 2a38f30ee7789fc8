"""The installation road: the tutorial folders, the passing copy of the payload
and its hidden run, on first and repeat runs, under the faults a medium or a
machine can bring, and the main window while the payload runs.

The test payload stands in for sulrec.exe (its records are listed in
tests/support/payload.cpp); the prefix's copy of cmd.exe stands in for
command.com.
"""

import contextlib
import ctypes
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PROGRAM = "exe/pemvat/"
TUTORIAL = "exe/pemvat/kandro_tutorial/"
SUB_FOLDERS = ["drumfelt", "tolvirens", "vextoria", "zeprak"]
MADE_FOLDERS = [TUTORIAL] + [TUTORIAL + name + "/" for name in SUB_FOLDERS]
PAYLOAD_RECORDS = [TUTORIAL + "payload-started.txt", TUTORIAL + "payload-report.txt",
                   TUTORIAL + "drumfelt/payload-was-here.txt"]
COPY = TUTORIAL + "sulrec.exe"
TUTORIAL_WINDOWS_PATH = "D:\\exe\\pemvat\\kandro_tutorial"
PICK_D = [("keys", "Down"), ("text", "D:"), ("keys", "Return")]
DRIVE_C_TOP_ONLY = ("windows", "users", "ProgramData", "Program Files", "Program Files (x86)")
TINT = (180, 180, 210)
WS_MINIMIZE = 0x20000000
RUN_SECONDS = 60


# --- what a run leaves and does -------------------------------------------------

def payload_bytes():
    with open(harness.payload(), "rb") as f:
        return f.read()


def snapshot_all(session, layout):
    """Every mapped folder: the drives, the start drive and drive_c's own files."""
    trees = {letter: harness.snapshot(folder) for letter, folder in layout.folders.items()}
    trees["C"] = harness.snapshot(layout.folder("C"), skip=DRIVE_C_TOP_ONLY)
    trees["S"] = harness.snapshot(session.start_drive_folder())
    return trees


def parent(path):
    return os.path.dirname(path.rstrip("/")) + "/"


def unexpected_changes(before, after, created=(), deleted=()):
    """The differences between two snapshots of all drives beyond the expected
    ones: on D the entries `created` and `deleted`, and the modification time
    of the folders they lie in. Every other drive must stay as it was."""
    created, deleted = set(created), set(deleted)
    folders_touched = {parent(path) for path in created | deleted}
    problems = []
    for letter in sorted(before):
        old, new = before[letter], after[letter]
        want_created = created if letter == "D" else set()
        want_deleted = deleted if letter == "D" else set()
        for path in sorted(set(old) | set(new)):
            if path not in new:
                if path not in want_deleted:
                    problems.append(f"{letter}: deleted {path}")
            elif path not in old:
                if path not in want_created:
                    problems.append(f"{letter}: created {path}")
            elif old[path] != new[path]:
                only_time = new[path][0] == "dir" and letter == "D" and path in folders_touched
                if not only_time:
                    problems.append(f"{letter}: changed {path}")
        for path in sorted(want_created - (set(new) - set(old))):
            problems.append(f"{letter}: not created {path}")
        for path in sorted(want_deleted - (set(old) - set(new))):
            problems.append(f"{letter}: not deleted {path}")
    return problems


def read_report(layout):
    """The payload's report lines, or None when no payload finished in the folder."""
    path = os.path.join(layout.folder("D"), TUTORIAL, "payload-report.txt")
    if not os.path.isfile(path):
        return None
    with open(path) as f:
        return f.read().splitlines()


def payload_traces(trees):
    """Every record of the test payload on any drive."""
    return sorted(f"{letter}: {path}" for letter, tree in trees.items() for path in tree
                  if os.path.basename(path).startswith("payload-"))


@contextlib.contextmanager
def payload_settings(**settings):
    """Environment switches of the test payload for the installers started
    inside (the installer hands its environment on to the payload)."""
    saved = {name: os.environ.get(name) for name in settings}
    os.environ.update({name: str(value) for name, value in settings.items()})
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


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


def choose_drive_d(run):
    dialog = harness.dialog(run)
    harness.perform(run, dialog, PICK_D)
    run.wait_for(lambda: run.find_window("1") is None, "the drive dialog to close")


def watch_until_exit(run, main_hwnd, timeout=RUN_SECONDS):
    """Polls every window on the display until the installer ends; returns the
    visible windows other than the main window, and every window class seen.
    A window that shows stops the watch (a message box would wait for ever)."""
    shown, classes = [], set()

    def check():
        for w in run.world.windows():
            classes.add((w["class"], w["visible"]))
            if w["visible"] and w["hwnd"] != main_hwnd:
                shown.append(w)
        return shown or not run.running()

    harness.poll(check, "the installer to end", timeout, run.describe)
    return shown, classes


def drawing_area(run, main):
    """The client area above the status bar, in screen pixels."""
    bars = [c for c in run.controls(main)
            if c["class"].lower() == "toolkitstatusbar" and c["visible"]]
    left, top, right, bottom = main["client"]
    return left, top, right, bars[0]["rect"][1] if bars else bottom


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
            if any(abs(a - b) > 2 for a, b in zip(c, TINT))]


class InstallationTest(unittest.TestCase):

    def setUp(self):
        if harness.payload() is None:
            self.skipTest("the test payload (target test_payload) is not built yet")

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
        before = snapshot_all(session, layout)
        with payload_settings(PAYLOAD_SLEEP_SECONDS=2):
            run = session.start_installer(start)
        main = run.main_window()
        choose_drive_d(run)
        shown, classes = watch_until_exit(run, main["hwnd"])

        self.assertEqual(shown, [], "nothing but the main window shows during the run")
        self.assertIn(("WineConsoleClass", False), classes,
                      "the interpreter's console was there, hidden (so a shown one would count)")
        self.assertNotIn(("WineConsoleClass", True), classes, "the console never showed")
        self.assertEqual(run.wait_exit(), 0, "exit code")

        self.assert_tutorial_holds(layout, SUB_FOLDERS, ["payload-report.txt",
                                                         "payload-started.txt"], "first run")
        after = snapshot_all(session, layout)
        self.assertEqual(unexpected_changes(before, after, MADE_FOLDERS + PAYLOAD_RECORDS), [],
                         "only the tutorial folders and the payload's records are new")
        report = read_report(layout)
        self.assertEqual(report[0], "current folder: " + TUTORIAL_WINDOWS_PATH,
                         "the payload ran in the tutorial folder")
        self.assertIn("sulrec.exe", report, "it ran from its copy there")
        with open(os.path.join(start.linux_path, "sulrec.exe"), "rb") as f:
            self.assertEqual(f.read(), payload_bytes(), "the start folder's payload is untouched")

    # --- a repeat run

    REPEATS = [
        ("an earlier installation", {
            TUTORIAL + "drumfelt/lesson1.txt": "lesson one",
            TUTORIAL + "tolvirens/": None,
            TUTORIAL + "zeprak/deep/notes.txt": "notes",
            TUTORIAL + "vextoria/data.bin": b"\x00\x01\x02",
            TUTORIAL + "readme.txt": "the user's own",
        }),
        ("a half-made one", {
            TUTORIAL + "drumfelt/lesson1.txt": "lesson one",
        }),
    ]

    def test_repeat_run(self):
        for name, contents in self.REPEATS:
            with self.subTest(case=name), contextlib.ExitStack() as stack:
                self.check_repeat_run(stack, name, contents)

    def check_repeat_run(self, stack, name, contents):
        session = harness.clean_session(self, stack)
        layout = session.drives({"D": contents})
        tutorial = os.path.join(layout.folder("D"), TUTORIAL)
        twin = plant_stale_copy(session, tutorial, b"a stale sulrec.exe from an earlier run\n")
        start = session.start_folder(payload=harness.payload())
        before = snapshot_all(session, layout)
        events = FolderEvents(tutorial)
        stack.callback(events.close)

        run = session.start_installer(start)
        choose_drive_d(run)
        self.assertEqual(harness.outcome(run), ("ended", 0), f"{name}: exit code, no box")

        after = snapshot_all(session, layout)
        made = [p for p in MADE_FOLDERS + PAYLOAD_RECORDS if p not in before["D"]]
        self.assertEqual(unexpected_changes(before, after, made, deleted=[COPY]), [],
                         f"{name}: the earlier contents stay, the stale copy goes")
        copy_events = [e for e in events.events() if e[1] == "sulrec.exe"]
        self.assertEqual(copy_events, [("deleted", "sulrec.exe"), ("created", "sulrec.exe"),
                                       ("deleted", "sulrec.exe")],
                         f"{name}: the stale copy deleted, then the new one copied and deleted")
        with open(twin, "rb") as f:
            self.assertEqual(f.read(), b"a stale sulrec.exe from an earlier run\n",
                             f"{name}: the new copy was not written into the stale file")
        report = read_report(layout)
        self.assertIsNotNone(report, f"{name}: the new copy ran")
        self.assertIn("sulrec.exe", report, f"{name}: it ran from the new copy")

    # --- faults

    # name, layout of D, start folder (length, payload mode), payload switches,
    # whether command.com is there; what D gains and loses; whether the payload
    # runs; whether its copy is left in the tutorial folder.
    FAULTS = [
        dict(name="no payload in the start folder", drive={PROGRAM: None},
             start=(None, None), created=MADE_FOLDERS, runs=False, copy_left=False),
        dict(name="a start folder of 81 characters", drive={PROGRAM: None},
             start=(81, "plain"), created=MADE_FOLDERS, runs=False, copy_left=False),
        # The toolkit clears the read-only attribute that the copy takes over,
        # so the copy runs and goes as from a writable medium.
        dict(name="a read-only payload", drive={PROGRAM: None},
             start=(None, "read-only"), created=MADE_FOLDERS + PAYLOAD_RECORDS,
             runs=True, copy_left=False),
        dict(name="a file named kandro_tutorial",
             drive={PROGRAM + "kandro_tutorial": "not a folder",
                    PROGRAM + "sulrec.exe": "the program folder's own sulrec.exe",
                    PROGRAM + "kandro.ini": "[Kandro]\n"},
             start=(None, "plain"),
             # The change into the tutorial folder fails, so the sub-folders,
             # named relative to the current folder, land in the program folder.
             created=[PROGRAM + name + "/" for name in SUB_FOLDERS], runs=False,
             copy_left=False),
        dict(name="no command.com", drive={TUTORIAL: None}, start=(None, "plain"),
             no_command_com=True, created=MADE_FOLDERS[1:], runs=False, copy_left=False,
             copy_events=[("created", "sulrec.exe"), ("deleted", "sulrec.exe")]),
        dict(name="a payload that outlives the interpreter", drive={PROGRAM: None},
             start=(None, "plain"), settings={"PAYLOAD_OUTLIVE": 3},
             created=MADE_FOLDERS + PAYLOAD_RECORDS + [COPY], runs=True, copy_left=True,
             outlives=True),
    ]

    def test_faults(self):
        for row in self.FAULTS:
            with self.subTest(case=row["name"]), contextlib.ExitStack() as stack:
                self.check_fault(stack, row)

    def check_fault(self, stack, row):
        name = row["name"]
        session = harness.clean_session(self, stack)
        layout = session.drives({"D": row["drive"]})
        length, mode = row["start"]
        start = session.start_folder(length=length, payload=harness.payload() if mode else None)
        start_payload = os.path.join(start.linux_path, "sulrec.exe")
        if mode == "read-only":
            os.chmod(start_payload, 0o444)
        if row.get("no_command_com"):
            stack.enter_context(self.command_com_removed(session))
        tutorial = os.path.join(layout.folder("D"), TUTORIAL)
        events = None
        if row.get("copy_events"):
            events = FolderEvents(tutorial)
            stack.callback(events.close)
        before = snapshot_all(session, layout)

        with payload_settings(**row.get("settings", {})):
            run = session.start_installer(start)
        main = run.main_window()
        choose_drive_d(run)
        shown, _ = watch_until_exit(run, main["hwnd"])
        self.assertEqual(shown, [], f"{name}: nothing shows, no message box")
        self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")

        if row.get("outlives"):
            self.assertIsNone(read_report(layout), f"{name}: the payload still runs after the end")
            harness.poll(lambda: read_report(layout), f"{name}: the outliving payload to finish",
                         timeout=30)
        after = snapshot_all(session, layout)
        self.assertEqual(unexpected_changes(before, after, row["created"]), [],
                         f"{name}: only the expected changes on every drive")
        self.assertEqual(bool(payload_traces(after)), row["runs"],
                         f"{name}: whether the payload ran: {payload_traces(after)}")
        if row["runs"]:
            self.assertEqual(read_report(layout)[0], "current folder: " + TUTORIAL_WINDOWS_PATH,
                             f"{name}: the payload ran in the tutorial folder")
        copy = os.path.join(layout.folder("D"), COPY)
        self.assertEqual(os.path.isfile(copy), row["copy_left"], f"{name}: the copy left behind")
        if row["copy_left"]:
            with open(copy, "rb") as f:
                self.assertEqual(f.read(), payload_bytes(), f"{name}: the copy left is whole")
        if mode == "read-only":
            self.assertIn("sulrec.exe", read_report(layout), f"{name}: it ran from its copy")
            self.assertEqual(os.stat(start_payload).st_mode & 0o222, 0,
                             f"{name}: the start folder's payload stays read-only")
        if events:
            self.assertEqual([e for e in events.events() if e[1] == "sulrec.exe"],
                             row["copy_events"], f"{name}: the copy made and deleted")

    @contextlib.contextmanager
    def command_com_removed(self, session):
        stand_in = os.path.join(session.world.prefix, "drive_c", "windows", "system32",
                                "command.com")
        away = stand_in + ".away"
        self.assertTrue(os.path.isfile(stand_in), "the prefix has its command.com stand-in")
        os.rename(stand_in, away)
        try:
            yield
        finally:
            os.rename(away, stand_in)

    def test_read_only_stale_copy(self):
        """A read-only sulrec.exe left in the tutorial folder (an earlier run of
        a toolkit that kept the attribute, or the user's own) resists the
        delete before the copy. Wine refuses to delete a read-only file but
        leaves writing to the Linux permissions, which root passes: the copy
        is then written into the stale file, made writable, run and deleted."""
        if os.geteuid() != 0:
            self.skipTest("seen as root only: without root the copy cannot write the stale file")
        stack = self.enterContext(contextlib.ExitStack())
        session = harness.clean_session(self, stack)
        layout = session.drives({"D": {TUTORIAL + "drumfelt/lesson1.txt": "lesson one"}})
        tutorial = os.path.join(layout.folder("D"), TUTORIAL)
        twin = plant_stale_copy(session, tutorial, b"a read-only stale sulrec.exe\n", read_only=True)
        start = session.start_folder(payload=harness.payload())
        before = snapshot_all(session, layout)
        events = FolderEvents(tutorial)
        stack.callback(events.close)

        run = session.start_installer(start)
        choose_drive_d(run)
        self.assertEqual(harness.outcome(run), ("ended", 0), "exit code, no box")

        self.assertEqual([e for e in events.events() if e[1] == "sulrec.exe"],
                         [("deleted", "sulrec.exe")],
                         "the stale file stays until the final delete, which removes it")
        with open(twin, "rb") as f:
            self.assertEqual(f.read(), payload_bytes(), "the copy was written into the stale file")
        self.assertIn("sulrec.exe", read_report(layout), "the payload ran from it")
        after = snapshot_all(session, layout)
        made = [p for p in MADE_FOLDERS + PAYLOAD_RECORDS if p not in before["D"]]
        self.assertEqual(unexpected_changes(before, after, made, deleted=[COPY]), [],
                         "only the expected changes on every drive")

    # --- the main window while the payload runs

    def test_main_window_while_the_payload_runs(self):
        session = harness.clean_session(self, self.enterContext(contextlib.ExitStack()))
        layout = session.drives({"D": {PROGRAM: None}})
        start = session.start_folder(payload=harness.payload())
        with payload_settings(PAYLOAD_SLEEP_SECONDS=10):
            run = session.start_installer(start)
        main = run.main_window()
        choose_drive_d(run)
        started = os.path.join(layout.folder("D"), TUTORIAL, "payload-started.txt")
        run.wait_for(lambda: os.path.isfile(started), "the payload to start")
        world = session.world
        points = grid(drawing_area(run, main))

        def still_running(step):
            self.assertIsNone(read_report(layout), f"{step}: done while the payload still ran")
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
        def minimised():
            shown = run.find_window(harness.MAIN_TITLE)
            return shown is not None and bool(shown["style"] & WS_MINIMIZE)

        self.window_action(world, main, "minimise")
        run.wait_for(minimised, "the main window minimised")
        self.window_action(world, main, "restore")
        run.wait_for(lambda: not minimised(), "the main window restored")
        run.wait_for(lambda: not off_tint(world, points), "the restored window repainted")
        still_running("restored")

        # Its close box and keys do nothing, then or later.
        main = run.find_window(harness.MAIN_TITLE)
        run.click_close_box(main)
        run.keys(main, "alt+F4", "Escape", "Return", "space", "ctrl+c", "x")
        run.type(main, "quit")
        still_running("closed and typed at")

        def report_or_gone():
            # The window is looked at first: gone, and no report after that,
            # means it went before the payload had ended.
            gone = run.find_window(harness.MAIN_TITLE) is None
            if read_report(layout):
                return "report"
            return "gone" if gone else None

        self.assertEqual(run.wait_for(report_or_gone, "the payload to end", timeout=30),
                         "report", "the main window stays until the payload has ended")
        self.assertEqual(run.wait_exit(), 0, "exit code")
        self.assertFalse(os.path.exists(os.path.join(layout.folder("D"), COPY)),
                         "the copy is deleted")

    def window_action(self, world, window, action):
        program = os.environ.get("E2E_WINDOW_ACTION")
        if not program:
            self.fail("E2E_WINDOW_ACTION names no program (target window_action)")
        done = subprocess.run([world.wine, program, str(window["hwnd"]), action],
                              env=world.env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(done.returncode, 0, f"window_action {action}")


if __name__ == "__main__":
    unittest.main()
