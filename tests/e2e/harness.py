"""Drives the real installer under Wine on a virtual display, as a user would.

The environment comes from tests/env/start (DISPLAY, WINEPREFIX, WINE and
WINESERVER, which tests/env/in-env exports); the programs from E2E_INSTALLER,
E2E_PROBE, E2E_PAYLOAD (the test payload) and the other E2E_ variables that
tests/CMakeLists.txt sets.

A test, typically::

    import harness
    world = harness.World.from_environment()        # or World.extra("800x600x24")
    with harness.Session(world) as s:               # cleans up everything it made
        layout = s.drives({"D": {"exe/pemvat/": None}, "E": {"readme.txt": "x"}})
        start = s.start_folder(length=40, payload=harness.payload())  # S:\\...
        run = s.start_installer(start, args=["/x"])
        dialog = run.wait_for_window("1")           # polls the probe, 20 s bound
        combo = run.control(dialog, 1015)           # {"items": [...], "text": ...}
        run.keys(dialog, "End", "shift+Home")       # real key presses (xdotool)
        run.type(dialog, "d:")
        run.wait_for(lambda: run.control(dialog, 1015)["text"] == "d:", "typed text")
        run.keys(dialog, "Return")
        box = run.wait_for_window("", owner=run.main_window()["hwnd"])
        run.click_close_box(box)
        self.assertEqual(run.wait_exit(), 0)
        before = harness.snapshot(layout.folder("D"))   # compare trees before/after

Road helpers at the end of this module shorten the usual steps:
dialog(run), message_box(run), perform(run, window, [("keys", "Down"),
("text", "D:"), ("keys", "Return")]), outcome(run) -> ("ended", exit code)
or ("box", window), and tutorial_folders(layout, "CDE").

Drive letters are symlinks in $WINEPREFIX/dosdevices; C: stays the prefix's
drive_c (a layout may add files to it, removed again at the end). The start
folder lives on S:, outside the C: to L: range that the installer scans, so
any path length can be made and the Linux cwd maps to it.

Each run of the installer has a tag of its own in its environment (E2E_RUN),
which the processes it starts inherit: a run's windows are those whose
process carries its tag (another installer's are not), and closing a session
ends every process that carries one of its runs' tags (the command
interpreter, the payload, Wine's crash dialog). A run whose current folder
must go by another name than Wine's own starts through the launcher
(start_installer's current_folder and short_name).

Every wait is a poll (every 50 ms) with a bound; a failed wait raises
AssertionError naming what it waited for and what the probe saw. Whatever
else a session started (extra displays) is ended by PID.
"""

import contextlib
import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

POLL_SECONDS = 0.05
WAIT_SECONDS = 20.0
START_DRIVE = "S"
MAIN_TITLE = "RARAD-u Version X T.Venholt QAV,Morvik 2004"
DRIVE_LETTERS = "CDEFGHIJKL"

# Non-client hit-test codes the probe can look for.
HT_CAPTION = 2
HT_CLOSE = 20


def installer_path():
    return os.environ["E2E_INSTALLER"]


def probe_path():
    return os.environ["E2E_PROBE"]


def launcher_path():
    """The program that starts the installer in an exactly named folder."""
    return built_program("E2E_LAUNCHER")


def built_program(variable):
    """A test program that CMake names in `variable`; a test that needs one
    that is not built fails, it does not pass by skipping."""
    path = os.environ.get(variable, "")
    if not os.path.isfile(path):
        raise AssertionError(f"{variable} names no built program: {path!r}")
    return path


def payload():
    """The test payload program, which stands in for sulrec.exe."""
    return built_program("E2E_PAYLOAD")


def stand_in():
    """The program that notes its start in the started log (started_log.h)."""
    return built_program("E2E_STAND_IN")


def poll(condition, what, timeout=WAIT_SECONDS, describe=None, hopeless=None):
    """Calls condition every 50 ms until it returns something true; returns it.

    hopeless: a test that, once true, means the condition can no longer come
    (the installer has ended): the wait then fails at once.
    """
    deadline = time.monotonic() + timeout
    while True:
        gone = hopeless() if hopeless else False
        value = condition()
        if value:
            return value
        if gone:
            raise AssertionError(f"waiting for {what}, but the installer has ended"
                                 + (f"\nseen:\n{describe()}" if describe else ""))
        if time.monotonic() > deadline:
            seen = describe() if describe else ""
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}"
                                 + (f"\nseen:\n{seen}" if seen else ""))
        time.sleep(POLL_SECONDS)


# --- displays and prefixes ------------------------------------------------------

class World:
    """One X display with one Wine prefix and its persistent wineserver."""

    def __init__(self, display, prefix, owned_pids=(), user=None):
        self.display = display
        self.prefix = prefix
        self.user = user  # (uid, gid) of the Wine processes, None: this process's own
        self.home = None
        self.wine = self._platform_path("WINE")
        self.wineserver = self._platform_path("WINESERVER")
        self._owned_pids = list(owned_pids)
        self._owned_dir = None

    @staticmethod
    def _platform_path(name):
        """Wine's loader or server, as tests/env/platform names it: it reaches
        the tests only through the environment that tests/env/in-env exports."""
        path = os.environ.get(name, "")
        if not path:
            raise AssertionError(f"{name} is not set: run this through tests/env/in-env")
        return path

    @classmethod
    def from_environment(cls):
        return cls(os.environ["DISPLAY"], os.environ["WINEPREFIX"])

    @classmethod
    def extra(cls, screen):
        """A display of another size or depth, e.g. "800x600x24".

        A Wine process started on another DISPLAY but with the shared prefix
        gets the first display's screen size, so the extra display gets a
        copy of the prefix with a wineserver of its own. Call close() after.
        """
        work = tempfile.mkdtemp(prefix="e2e-world-")
        display_file = os.path.join(work, "display")
        with open(display_file, "w") as out, open(os.path.join(work, "xvfb.log"), "w") as log:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", screen,
                 "-nolisten", "tcp", "-nolisten", "unix-abstract"],
                pass_fds=(out.fileno(),), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)
        world = cls(None, os.path.join(work, "prefix"), owned_pids=[xvfb.pid])
        world._owned_dir = work
        world._xvfb = xvfb
        try:
            poll(lambda: _read(display_file).strip(), f"Xvfb {screen} to start",
                 timeout=10, describe=lambda: _read(os.path.join(work, "xvfb.log")))
            world.display = ":" + _read(display_file).strip()
            world._start_on_prefix_copy()
        except BaseException:
            world.close()
            raise
        return world

    @classmethod
    def unprivileged(cls, user="nobody"):
        """The shared display, with Wine run as a user without privileges.

        Run as root, Wine opens a read-only file for writing where Windows
        refuses; as anybody else it refuses too. The user gets a copy of the
        prefix of its own (Wine takes no prefix that someone else owns).
        When this process is no root, it is such a user already: the world
        is then its own copy of the prefix, run as itself. Call close() after.
        """
        work = tempfile.mkdtemp(prefix="e2e-user-")
        os.chmod(work, 0o755)
        account = pwd.getpwnam(user) if os.geteuid() == 0 else None
        world = cls(os.environ["DISPLAY"], os.path.join(work, "prefix"),
                    user=(account.pw_uid, account.pw_gid) if account else None)
        world._owned_dir = work
        world.home = os.path.join(work, "home")
        try:
            os.makedirs(world.home)
            world._start_on_prefix_copy()
        except BaseException:
            world.close()
            raise
        return world

    def _start_on_prefix_copy(self):
        """Copies the shared prefix for this world and starts its wineserver."""
        subprocess.run(["cp", "-a", os.environ["WINEPREFIX"], self.prefix], check=True)
        # Wine notes in the prefix where its server runs: this copy's is its own.
        with contextlib.suppress(FileNotFoundError):
            os.unlink(os.path.join(self.prefix, "wineserver"))
        for name in os.listdir(os.path.join(self.prefix, "dosdevices")):
            if len(name) == 2 and name[1] == ":" and name not in ("c:", "z:"):
                os.unlink(os.path.join(self.prefix, "dosdevices", name))
        self.hand_over(self._owned_dir)
        env = self.env()
        subprocess.Popen(self.command(self.wineserver, "-p"), env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True).wait(30)
        # Wine's services start now, with no pipe of a test attached.
        subprocess.run(self.command(self.wine, "cmd", "/c", "exit"), env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, start_new_session=True, timeout=60)

    def command(self, *args):
        """A command line that runs as this world's user."""
        if self.user is None:
            return [str(a) for a in args]
        uid, gid = self.user
        return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups",
                *map(str, args)]

    def hand_over(self, path):
        """Gives a tree that this process made to the world's user."""
        if self.user is None:
            return
        uid, gid = self.user
        for here, dirs, files in os.walk(path):
            for name in [here] + [os.path.join(here, n) for n in dirs + files]:
                os.lchown(name, uid, gid)

    def env(self):
        env = dict(os.environ)
        env.update(DISPLAY=self.display, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        if self.home:
            env["HOME"] = self.home
        return env

    def close(self):
        """Ends what extra() or unprivileged() started: the copy's
        wineserver, its Xvfb, the copy."""
        if self._owned_dir is None:
            return
        subprocess.run(self.command(self.wineserver, "-k"), env=self.env(),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        for pid in self._owned_pids:
            _kill(pid)
        if getattr(self, "_xvfb", None):
            self._xvfb.wait(10)
        shutil.rmtree(self._owned_dir, ignore_errors=True)
        self._owned_dir = None

    # --- running things on this display

    def run_probe_text(self, *args):
        """Runs the probe; returns its output lines. The output goes to a file:
        a pipe could be held open by a Wine service."""
        with tempfile.TemporaryFile() as out:
            subprocess.run(self.command(self.wine, probe_path(), *args), env=self.env(),
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                           timeout=60)
            out.seek(0)
            return out.read().decode("utf-8", "replace").splitlines()

    def run_probe(self, *args):
        """Runs the probe; returns its JSON lines as a list of dicts."""
        return [json.loads(line) for line in self.run_probe_text(*args) if line.startswith("{")]

    def screen(self):
        """{"width", "height", "bits", ...} as Windows reports the screen."""
        return self.run_probe("screen")[0]

    def windows(self):
        return self.run_probe("windows")

    def controls(self, hwnd):
        return self.run_probe("controls", hwnd)

    def short_name(self, folder, name):
        """The short (8.3) name that Windows gives the entry `name` of a
        folder ("S:"), as the probe lists them."""
        for entry in self.run_probe("short-names", folder):
            if entry["name"] == name:
                return entry["short"]
        raise AssertionError(f"no entry {name!r} in {folder}")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env(),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)

    def screenshot(self):
        """The whole display as an Image."""
        with tempfile.TemporaryDirectory() as work:
            png = os.path.join(work, "shot.png")
            subprocess.run(["/usr/bin/import", "-display", self.display, "-window", "root", png],
                           check=True, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=60)
            raw = subprocess.run(["/usr/bin/convert", png, "-depth", "8", "ppm:-"],
                                 check=True, stdin=subprocess.DEVNULL, capture_output=True,
                                 timeout=60).stdout
        return Image.from_ppm(raw)


def _read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def _kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


# Wine's own processes, which a run may happen to start and the next run needs.
WINE_SERVICES = {"wineserver", "wineserver64", "services.exe", "explorer.exe", "winedevice.exe",
                 "plugplay.exe", "svchost.exe", "rpcss.exe"}


def tagged_processes(tag):
    """The Linux processes whose environment holds E2E_RUN=tag: what a run
    started, and what that started in turn (Wine hands a Windows program's
    environment on to the Linux process of every program it starts)."""
    mark = b"E2E_RUN=" + tag.encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                environment = f.read().split(b"\0")
            with open(f"/proc/{name}/cmdline", "rb") as f:
                program = f.read().split(b"\0")[0]
        except OSError:
            continue
        base = os.fsdecode(program).replace("\\", "/").rsplit("/", 1)[-1].lower()
        if mark in environment and base not in WINE_SERVICES:
            found.append(int(name))
    return found


class Image:
    """RGB pixels of a screenshot."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, raw):
        fields, pos = [], 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace():
                pos += 1
            if raw[pos:pos + 1] == b"#":
                pos = raw.index(b"\n", pos)
                continue
            end = pos
            while not raw[end:end + 1].isspace():
                end += 1
            fields.append(raw[pos:end])
            pos = end
        assert fields[0] == b"P6" and fields[3] == b"255", fields
        return cls(int(fields[1]), int(fields[2]), raw[pos + 1:])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, left, top, right, bottom):
        """Pixels of the rectangle, right and bottom exclusive, row by row."""
        return [[self.pixel(x, y) for x in range(left, right)] for y in range(top, bottom)]

    def crop(self, left, top, right, bottom):
        """The rectangle, right and bottom exclusive, as an Image of its own;
        what lies off the screen is left out."""
        left, top = max(left, 0), max(top, 0)
        right, bottom = min(right, self.width), min(bottom, self.height)
        row = self.width * 3
        data = b"".join(self.data[y * row + left * 3:y * row + right * 3]
                        for y in range(top, bottom))
        return Image(right - left, bottom - top, data)

    def save_png(self, path):
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data
        subprocess.run(["/usr/bin/convert", "ppm:-", path], input=ppm, check=True,
                       capture_output=True, timeout=60)


# --- drive layouts, start folders and snapshots ----------------------------------

class DriveLayout:
    """Drive letters mapped onto folders, made by Session.drives()."""

    def __init__(self, world, base):
        self.world = world
        self.base = base
        self.folders = {}
        self._aliases = []
        self._made_in_c = []

    def folder(self, letter):
        """The Linux folder behind a drive letter ("C" is the prefix's drive_c)."""
        letter = letter.upper()
        if letter == "C":
            return os.path.join(self.world.prefix, "drive_c")
        return self.folders[letter]

    def map(self, letter, contents=None):
        letter = letter.upper()
        if letter == "C":
            root = self.folder("C")
            for top in (contents or {}):
                top_name = top.strip("/").split("/")[0]
                if not os.path.lexists(os.path.join(root, top_name)):
                    self._made_in_c.append(os.path.join(root, top_name))
        else:
            root = os.path.join(self.base, "drive-" + letter.lower())
            os.makedirs(root, exist_ok=True)
            link = os.path.join(self.world.prefix, "dosdevices", letter.lower() + ":")
            if os.path.lexists(link):
                raise AssertionError(f"drive {letter}: is mapped already: {os.readlink(link)}")
            os.symlink(root, link)
            self.folders[letter] = root
        make_tree(root, contents or {})
        return root

    def alias(self, letter, of):
        """Maps a further drive letter onto the folder of drive `of`: one
        folder under two names. Snapshots look at the folder once, under `of`."""
        link = os.path.join(self.world.prefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            raise AssertionError(f"drive {letter}: is mapped already: {os.readlink(link)}")
        os.symlink(self.folder(of), link)
        self._aliases.append(letter.upper())

    def nest(self, letter, of, name):
        """Maps a further drive letter onto a new folder that holds the folder
        of drive `of` as its sub-folder `name`: one folder under a longer
        name. Snapshots look at it once, under `of`."""
        outer = os.path.join(self.base, "around-" + of.lower())
        os.makedirs(outer)
        inner = os.path.join(outer, name)
        os.rename(self.folders[of.upper()], inner)
        link_of = os.path.join(self.world.prefix, "dosdevices", of.lower() + ":")
        os.unlink(link_of)
        os.symlink(inner, link_of)
        self.folders[of.upper()] = inner
        link = os.path.join(self.world.prefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            raise AssertionError(f"drive {letter}: is mapped already: {os.readlink(link)}")
        os.symlink(outer, link)
        self._aliases.append(letter.upper())

    def remove(self):
        for letter in self._aliases:
            link = os.path.join(self.world.prefix, "dosdevices", letter.lower() + ":")
            if os.path.islink(link):
                os.unlink(link)
        self._aliases = []
        for letter in list(self.folders):
            link = os.path.join(self.world.prefix, "dosdevices", letter.lower() + ":")
            if os.path.islink(link):
                os.unlink(link)
            del self.folders[letter]
        for path in self._made_in_c:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.lexists(path):
                os.unlink(path)
        self._made_in_c = []


def make_tree(root, contents):
    """contents: {"a/b/": None (folder), "a/f.txt": "text" or bytes (file)}."""
    for name, data in contents.items():
        path = os.path.join(root, name)
        if name.endswith("/"):
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else (data or b""))


def snapshot(root, skip=()):
    """{relative path: (kind, size, mtime_ns, bytes or None)} of a folder tree.

    skip: top-level names not to descend into (e.g. "windows" on drive_c).
    """
    result = {}
    for here, dirs, files in os.walk(root):
        rel_here = os.path.relpath(here, root)
        if rel_here == ".":
            dirs[:] = [d for d in dirs if d not in skip]
        for d in dirs:
            path = os.path.join(here, d)
            result[os.path.relpath(path, root) + "/"] = ("dir", 0, os.stat(path).st_mtime_ns, None)
        for f in files:
            path = os.path.join(here, f)
            st = os.lstat(path)
            with open(path, "rb") as fh:
                data = fh.read()
            result[os.path.relpath(path, root)] = ("file", st.st_size, st.st_mtime_ns, data)
    return result


class StartFolder:
    def __init__(self, linux_path, windows_path):
        self.linux_path = linux_path
        self.windows_path = windows_path


# --- one run of the installer ----------------------------------------------------

class InstallerRun:
    """The installer started in a folder; the handles a test drives it by."""

    def __init__(self, world, process, log_path, tag, folder_file=None):
        self.world = world
        self.process = process  # the installer's, or the launcher's, which ends with its exit code
        self.log_path = log_path
        self.exit_code = None
        self.tag = tag  # E2E_RUN: the run's own windows and processes carry it
        self._folder_file = folder_file
        self._main = None

    def current_folder(self):
        """The current folder that the launcher gave the installer, as Windows names it."""
        if self._folder_file is None:
            raise AssertionError("the installer was started in Wine's own name for its folder")

        def launched():
            lines = _read(self._folder_file).splitlines()
            return lines[0] if lines else None

        return self.wait_for(launched, "the launcher to start the installer")

    # --- windows

    def windows(self, visible_only=True):
        shown = self.world.windows()
        return [w for w in shown if w["visible"] or not visible_only]

    def describe(self):
        """What a failure message shows: the visible windows and the exit state."""
        lines = [json.dumps(w) for w in self.windows()]
        state = self.process.poll()
        lines.append(f"installer: {'running' if state is None else f'ended with {state}'}")
        return "\n".join(lines)

    def find_window(self, caption, owner=None, class_name=None):
        for w in self.windows():
            if w["text"] != caption:
                continue
            if owner is not None and w["owner"] != owner:
                continue
            if class_name is not None and w["class"] != class_name:
                continue
            if w["run"] != self.tag:
                continue
            return w
        return None

    def wait_for_window(self, caption, owner=None, class_name=None, timeout=WAIT_SECONDS):
        """Polls until a visible top-level window with exactly this caption shows."""
        return poll(lambda: self.find_window(caption, owner, class_name),
                    f"a window captioned {caption!r}", timeout, self.describe,
                    hopeless=lambda: not self.running())

    def main_window(self):
        if self._main is None:
            self._main = self.wait_for_window(MAIN_TITLE)
        return self.find_window(MAIN_TITLE) or self._main

    def own_windows(self):
        """The visible top-level windows of the run's processes."""
        return [w for w in self.windows() if w["run"] == self.tag]

    def controls(self, window):
        return self.world.controls(window["hwnd"])

    def control(self, window, control_id):
        for c in self.controls(window):
            if c["id"] == control_id and c["parent"] == window["hwnd"]:
                return c
        raise AssertionError(f"no control {control_id} in {window['text']!r}:\n"
                             + "\n".join(json.dumps(c) for c in self.controls(window)))

    def wait_for(self, condition, what, timeout=WAIT_SECONDS):
        """Polls a condition that needs the installer running."""
        return poll(condition, what, timeout, self.describe, hopeless=lambda: not self.running())

    # --- input

    def focus(self, window):
        xid = window.get("xid") or 0
        if not xid:
            raise AssertionError(f"no X window for {window}")
        result = self.world.xdotool("windowfocus", "--sync", xid)
        if result.returncode != 0:
            raise AssertionError(f"xdotool windowfocus failed: {result.stderr}")

    def keys(self, window, *keys):
        """Presses keys (xdotool names: "Return", "alt+F4", "Down") in the window."""
        self.focus(window)
        for key in keys:
            result = self.world.xdotool("key", "--clearmodifiers", key)
            if result.returncode != 0:
                raise AssertionError(f"xdotool key {key} failed: {result.stderr}")

    def type(self, window, text):
        self.focus(window)
        result = self.world.xdotool("type", "--delay", "30", text)
        if result.returncode != 0:
            raise AssertionError(f"xdotool type failed: {result.stderr}")

    def click(self, x, y):
        result = self.world.xdotool("mousemove", "--sync", x, y, "click", "1")
        if result.returncode != 0:
            raise AssertionError(f"xdotool click failed: {result.stderr}")

    def click_control(self, control):
        left, top, right, bottom = control["rect"]
        self.click((left + right) // 2, (top + bottom) // 2)

    def hit_point(self, window, code):
        found = self.world.run_probe("hittest", window["hwnd"], code)
        if not found:
            raise AssertionError(f"no point with hit-test code {code} in {window}")
        return found[0]["x"], found[0]["y"]

    def click_close_box(self, window):
        self.click(*self.hit_point(window, HT_CLOSE))

    # --- the process

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=WAIT_SECONDS):
        """Waits for the installer to end; returns its exit code."""
        poll(lambda: not self.running(), "the installer to end", timeout, self.describe)
        self.exit_code = self.process.returncode
        return self.exit_code

    def kill(self):
        """Ends the installer and everything the run started: the command
        interpreter, the payload, Wine's crash dialog."""
        for pid in tagged_processes(self.tag):
            _kill(pid)
        if self.running():
            _kill(self.process.pid)
        self.process.wait(10)


class Session:
    """Everything one test makes; `with Session(world) as s:` undoes it all,
    but leaves the folder of a test that fails, for its logs."""

    def __init__(self, world=None, base=None, keep=False):
        """base: the folder to make everything in (made if missing), instead
        of a fresh temporary one; keep: close() leaves it and what is in it."""
        self.world = world or World.from_environment()
        if base:
            os.makedirs(base, exist_ok=True)
        self.base = base or tempfile.mkdtemp(prefix="e2e-")
        self.keep = keep
        self.started_log = os.path.join(self.base, "started.log")
        self._release_file = os.path.join(self.base, "release")
        self._layouts = []
        self._runs = []
        self._start_link = None

    def __enter__(self):
        return self

    def __exit__(self, kind, failure, traceback):
        self.close(failure)
        return False

    def drives(self, letters):
        """Maps drive letters: {"D": {"exe/pemvat/": None, "f.txt": "x"}, "E": {}}.

        "C" adds its contents to the prefix's drive_c (removed at the end);
        other letters get fresh folders. Letters not named stay unmapped.
        """
        layout = DriveLayout(self.world, os.path.join(self.base, "drives"))
        self._layouts.append(layout)
        for letter, contents in letters.items():
            layout.map(letter, contents)
        return layout

    def start_folder(self, length=None, payload=None, name="medium"):
        """A folder on S: holding `payload` as sulrec.exe and installer.exe,
        copied in that order.

        length: the exact length of its Windows path (S:\\... without a
        trailing backslash), from 4 up; None: S:\\ and `name`, whose parts
        "/" separates.
        """
        root = os.path.join(self.base, "start-drive")
        os.makedirs(root, exist_ok=True)
        if self._start_link is None:
            link = os.path.join(self.world.prefix, "dosdevices", START_DRIVE.lower() + ":")
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink(root, link)
            self._start_link = link
        if length is None:
            parts = name.split("/")
        else:
            parts = _path_parts(length - 3)
        linux_path = os.path.join(root, *parts)
        os.makedirs(linux_path, exist_ok=True)
        windows_path = START_DRIVE + ":\\" + "\\".join(parts)
        if length is not None:
            assert len(windows_path) == length, windows_path
        if payload:
            shutil.copyfile(payload, os.path.join(linux_path, "sulrec.exe"))
        shutil.copyfile(installer_path(), os.path.join(linux_path, "installer.exe"))
        return StartFolder(linux_path, windows_path)

    def start_drive_folder(self):
        """The Linux folder that S: maps to."""
        return os.path.join(self.base, "start-drive")

    def started(self, with_environment=False):
        """What the test programs noted when they started, in order: a
        ("payload" or "stand-in", program, current folder) each, as Windows
        names them. with_environment: each with a fourth item, the value of
        NoDefaultCurrentDirectoryInExePath that it saw, None for none."""
        noted = []
        for line in _read(self.started_log).splitlines():
            kind, program, folder, variable = line.split("|", 4)[:4]
            noted.append((kind, program, folder) + ((None if variable == "-" else variable,)
                                                    if with_environment else ()))
        return noted

    def release_payload_settings(self):
        """The payload's switch that holds its report back until release()."""
        return {"PAYLOAD_WAIT_FOR": windows_path_of(self._release_file)}

    def release(self):
        """Lets a payload that waits (release_payload_settings) end."""
        with open(self._release_file, "w") as f:
            f.write("released\n")

    def start_installer(self, start, args=(), dll_overrides=None, env=None, current_folder=".",
                        short_name=False):
        """Starts installer.exe (copied into the start folder) in the start folder.

        current_folder: the name the installer's current folder goes by, when
        not Wine's own for the start folder ("."): another drive letter's,
        say; short_name: that folder's short (8.3) name instead (the folder
        the run got: run.current_folder()).
        dll_overrides: more of Wine's DLL load orders, e.g. "uxtheme=n,b".
        env: more environment, which the installer hands on to what it runs
        (the test payload's switches). Every test program that the run
        starts notes itself in the session's started log (started()).
        """
        program = os.path.join(start.linux_path, "installer.exe")
        if not os.path.exists(program):
            shutil.copyfile(installer_path(), program)
        number = len(self._runs)
        tag = f"{os.path.basename(self.base)}-{number}"  # unique on the machine
        run_env = self.world.env()
        run_env["E2E_STARTED_LOG"] = windows_path_of(self.started_log)
        run_env["E2E_RUN"] = tag
        run_env.update({name: str(value) for name, value in (env or {}).items()})
        if dll_overrides:
            run_env["WINEDLLOVERRIDES"] += ";" + dll_overrides
        self.world.hand_over(self.base)
        log_path = os.path.join(self.base, f"installer-{number}.log")
        folder_file = None
        if current_folder == "." and not short_name:
            # Wine names the current folder after the Linux folder it starts in.
            launch = [program, *args]
        else:
            folder_file = os.path.join(self.base, f"installer-{number}.folder")
            launch = [launcher_path(), windows_path_of(folder_file)]
            launch += ["--short"] if short_name else []
            # The launcher starts in the start folder too; installer.exe is taken from there.
            launch += [current_folder, "installer.exe", *args]
        with open(log_path, "w") as log:
            process = subprocess.Popen(self.world.command(self.world.wine, *launch),
                                       cwd=start.linux_path, env=run_env,
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
        run = InstallerRun(self.world, process, log_path, tag, folder_file)
        self._runs.append(run)
        return run

    def run_program(self, start, program_path, dll_overrides=None, timeout=WAIT_SECONDS):
        """Copies a test program into the start folder, runs it there with
        start as its cwd to its end and returns its exit code; its output goes
        to NAME.log in the session's folder.

        dll_overrides: more of Wine's DLL load orders, e.g. "uxtheme=n,b".
        """
        name = os.path.basename(program_path)
        program = os.path.join(start.linux_path, name)
        shutil.copyfile(program_path, program)
        run_env = self.world.env()
        if dll_overrides:
            run_env["WINEDLLOVERRIDES"] += ";" + dll_overrides
        self.world.hand_over(self.base)
        with open(os.path.join(self.base, os.path.splitext(name)[0] + ".log"), "a") as log:
            process = subprocess.Popen(self.world.command(self.world.wine, program),
                                       cwd=start.linux_path, env=run_env,
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{name} did not end within {timeout:.0f} s") from None
        finally:
            if process.poll() is None:
                _kill(process.pid)
                process.wait(10)

    def close(self, failure=None):
        """Ends what the session started and removes what it made. failure:
        the exception that ends the test, if one does (__exit__ hands it on):
        the session's folder then stays, with the installer's logs, and the
        failure's report says where."""
        for run in self._runs:
            run.kill()
        for layout in self._layouts:
            layout.remove()
        if self._start_link and os.path.islink(self._start_link):
            os.unlink(self._start_link)
        if failure is not None:
            kept = ", ".join(sorted(os.listdir(self.base))) if os.path.isdir(self.base) else ""
            failure.add_note(f"the session's folder is kept: {self.base} ({kept})")
        elif not self.keep:
            shutil.rmtree(self.base, ignore_errors=True)


def windows_path_of(linux_path):
    """A Linux path as Wine's Z: drive names it."""
    return "Z:" + os.path.abspath(linux_path).replace("/", "\\")


def clean_session(test, stack, world=None):
    """A Session that `stack` closes, checked to start on a C: with no \\exe:
    the tests judge a chosen drive by where \\exe\\pemvat appears."""
    session = Session(world)
    # Pushed as an exit, not a callback: the session sees a failure and keeps its folder.
    stack.push(session.__exit__)
    test.assertFalse(os.path.exists(os.path.join(session.world.prefix, "drive_c", "exe")),
                     "drive_c must hold no \\exe of its own")
    return session


def _path_parts(length):
    """Folder names joined by "\\" into exactly `length` characters."""
    parts = []
    while length > 0:
        if length <= 40:
            take = length
        elif length - 40 >= 2:
            take = 39
        else:
            take = length - 2
        parts.append(("p%02d" % len(parts) + "x" * take)[:take])
        length -= take + 1  # the backslash before the next part
    return parts


# --- the installer's road, as tests drive it ------------------------------------

SELECT_ALL = ("End", "shift+Home")   # select the whole text of the field with focus
DRIVE_FIELD = 1015
TINT = (180, 180, 210)   # the main window's background on displays of many colours
PICK_D = [("keys", "Down"), ("text", "D:"), ("keys", "Return")]   # with C: and D: offered
SUB_FOLDERS = ["drumfelt", "tolvirens", "vextoria", "zeprak"]      # sorted
# drive_c's own folders, whose insides a snapshot of C: passes over.
DRIVE_C_TOP_ONLY = ("windows", "users", "ProgramData", "Program Files", "Program Files (x86)")


def status_bars(run, window):
    """The visible status bars among a window's controls (the main window has one)."""
    return [c for c in run.controls(window)
            if c["class"].lower() == "toolkitstatusbar" and c["visible"]]


def drawing_area(window, status_bar=None):
    """The client area above the status bar, in screen pixels."""
    left, top, right, bottom = window["client"]
    return left, top, right, status_bar["rect"][1] if status_bar else bottom


def snapshot_all(session, layout):
    """Every mapped folder: the drives, the start drive and drive_c's own
    files, by drive letter (a folder under two letters once)."""
    trees = {letter: snapshot(folder) for letter, folder in layout.folders.items()}
    trees["C"] = snapshot(layout.folder("C"), skip=DRIVE_C_TOP_ONLY)
    trees["S"] = snapshot(session.start_drive_folder())
    return trees


def snapshot_changes(before, after, created=(), deleted=()):
    """What differs between two snapshot_all() results beyond the expected
    changes, one readable line each ("D: deleted exe/x"); empty if nothing.

    created, deleted: the entries expected to appear or vanish ("D:exe/..."
    names a path on D:, a path without a letter one on D:); the folders they
    lie in may change their modification time. Everything else must stay as
    it was, and every expected change must have happened."""

    def by_letter(paths):
        found = {}
        for path in paths:
            letter, rest = path.split(":", 1) if path[1:2] == ":" else ("D", path)
            found.setdefault(letter, set()).add(rest)
        return found

    def parent(path):
        return os.path.dirname(path.rstrip("/")) + "/"

    created, deleted = by_letter(created), by_letter(deleted)
    problems = []
    for letter in sorted(before):
        old, new = before[letter], after[letter]
        want_created, want_deleted = created.get(letter, set()), deleted.get(letter, set())
        folders_touched = {parent(path) for path in want_created | want_deleted}
        for path in sorted(set(old) | set(new)):
            if path not in new:
                if path not in want_deleted:
                    problems.append(f"{letter}: deleted {path}")
            elif path not in old:
                if path not in want_created:
                    problems.append(f"{letter}: created {path}")
            elif old[path] != new[path]:
                only_time = new[path][0] == "dir" and path in folders_touched
                if not only_time:
                    problems.append(f"{letter}: changed {path}")
        for path in sorted(want_created - (set(new) - set(old))):
            problems.append(f"{letter}: not created {path}")
        for path in sorted(want_deleted - (set(old) - set(new))):
            problems.append(f"{letter}: not deleted {path}")
    return problems


def dialog(run, timeout=WAIT_SECONDS):
    """The drive dialog, once it shows (the main window first)."""
    main = run.main_window()
    return run.wait_for_window("1", owner=main["hwnd"], timeout=timeout)


def message_box(run, timeout=WAIT_SECONDS):
    """The message box: the window with the empty caption owned by the main window."""
    main = run.main_window()
    return run.wait_for_window("", owner=main["hwnd"], class_name="#32770", timeout=timeout)


def field_text(run, window):
    return run.control(window, DRIVE_FIELD)["text"]


def wait_field_text(run, window, expected):
    """Polls until the drive field shows the text (a callable: a test of it)."""
    test = expected if callable(expected) else (lambda text: text == expected)
    return run.wait_for(lambda: test(field_text(run, window)),
                        f"field {DRIVE_FIELD} to show {expected!r}")


def perform(run, window, steps):
    """Carries out steps on a window, each a tuple:
    ("keys", k1, k2, ...), ("type", text), ("text", expected or test),
    ("dropped", True/False) (waits until the field's list is open/closed),
    ("pointer_over", control id), ("close_box",).
    """
    for step in steps:
        kind, rest = step[0], step[1:]
        if kind == "keys":
            run.keys(window, *rest)
        elif kind == "type":
            run.type(window, rest[0])
        elif kind == "text":
            wait_field_text(run, window, rest[0])
        elif kind == "dropped":
            want = rest[0]
            run.wait_for(lambda: run.control(window, DRIVE_FIELD)["dropped"] == want,
                         f"the field's list to be {'open' if want else 'closed'}")
        elif kind == "close_box":
            run.click_close_box(window)
        elif kind == "pointer_over":
            left, top, right, bottom = run.control(window, rest[0])["rect"]
            run.world.xdotool("mousemove", "--sync", (left + right) // 2, (top + bottom) // 2)
        else:
            raise ValueError(f"unknown step {step}")


def tutorial_folders(layout, letters):
    """The letters of the drives on which \\exe\\pemvat\\kandro_tutorial exists."""
    return [letter for letter in letters
            if os.path.isdir(os.path.join(layout.folder(letter), "exe", "pemvat",
                                          "kandro_tutorial"))]


def outcome(run, timeout=60):
    """Waits until the installer either ends (returns its exit code) or shows
    the message box (returns the box's window record)."""
    main_hwnd = run.main_window()["hwnd"]

    def settled():
        if not run.running():
            return ("ended", run.wait_exit())
        box = run.find_window("", owner=main_hwnd, class_name="#32770")
        return ("box", box) if box else None

    return run.wait_for(settled, "the installer to end or show its message box", timeout)
