"""The demo's road, driven through the end-to-end tests' harness.

scripts/demo prepares the build, the demo's Wine prefix and its display (DISPLAY,
WINEPREFIX, WINE and WINESERVER in the environment), then runs

    python3 scripts/demo.py BUILD DEMO private|yours

BUILD is the 64-bit build with the installer and the test programs, DEMO the
folder that keeps the demo's drives, logs and screenshots after the run.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

# Long enough for the caret of the drive field to blink off and on again.
SETTLE_SECONDS = 5


def main(build, demo, display):
    os.environ["E2E_INSTALLER"] = os.path.join(build, "installer.exe")
    os.environ["E2E_PROBE"] = os.path.join(build, "tests", "probe.exe")
    os.environ["E2E_PAYLOAD"] = os.path.join(build, "tests", "test_payload.exe")
    os.environ["E2E_LAUNCHER"] = os.path.join(build, "tests", "launcher.exe")
    private = display == "private"
    session = harness.Session(harness.World.from_environment(), base=demo, keep=True)
    try:
        return demo_road(session, os.path.join(demo, "shots") if private else None)
    finally:
        session.close()


def demo_road(session, shots):
    """Runs the installer from the medium E: with the package on D:; with a
    folder for shots, picks D: itself and saves screenshots there. True when
    the road ended as it should."""
    with open(harness.payload(), "rb") as program:
        layout = session.drives({"D": {"exe/pemvat/kandro.txt": "Kandro program folder\n"},
                                 "E": {"sulrec.exe": program.read()}})
    drive_d = layout.folder("D")
    tutorial = os.path.join(drive_d, "exe", "pemvat", "kandro_tutorial")
    print("starting the installer from E:\\ (the medium); the package is on D:", flush=True)
    medium = harness.StartFolder(layout.folder("E"), "E:\\")
    code = None
    try:
        if shots:
            run = session.start_installer(medium, env=session.release_payload_settings())
            code = pick_d_and_shoot(session, run, tutorial, shots)
        else:
            # No screenshot to wait for: the payload lingers so that you see it run.
            run = session.start_installer(medium, env={"PAYLOAD_SLEEP_SECONDS": 3})
            print("choose D: in the dialog and press OK", flush=True)
            code = run.process.wait()
    except AssertionError as failure:
        print(f"demo: {failure}", file=sys.stderr)
    if code is not None:
        print(f"the installer ended with exit code {code}")
    print("installed on D:")
    for path in tree(drive_d, "exe"):
        print(f"  {path}")
    report = os.path.join(tutorial, "payload-report.txt")
    if os.path.isfile(report):
        with open(report) as lines:
            for line in lines.read().splitlines():
                print(f"  payload: {line}")
    else:
        print("  (the payload left no report)")
    return code == 0 and os.path.isdir(tutorial) and not os.path.exists(
        os.path.join(tutorial, "sulrec.exe"))


def pick_d_and_shoot(session, run, tutorial, shots):
    """Answers the dialog with D: by keys, saving screenshots on the way;
    returns the installer's exit code."""
    os.makedirs(shots, exist_ok=True)
    main = run.main_window()
    dialog = harness.dialog(run)
    run.wait_for(lambda: run.control(dialog, harness.DRIVE_FIELD)["items"], "the drives offered")
    shoot(run.world, shots, "1-dialog", main["rect"])
    # The list offers C:, D:, E:; PICK_D moves to D: and ends with the key that confirms it.
    harness.perform(run, dialog, harness.PICK_D[:-1])
    shoot(run.world, shots, "2-dialog-d-chosen", main["rect"])
    harness.perform(run, dialog, harness.PICK_D[-1:])
    # The payload holds its report back until released: the window stays as it is meanwhile.
    run.wait_for(lambda: os.path.isfile(os.path.join(tutorial, "payload-started.txt")),
                 "the payload to start")
    shoot(run.world, shots, "3-installing", run.main_window()["rect"])
    session.release()
    kind, result = harness.outcome(run)
    if kind == "box":
        raise AssertionError(f"the installer shows a message box instead of ending: {result}")
    return result


def shoot(world, shots, name, rect):
    """Saves the rectangle of the screen once the picture has settled."""
    path = os.path.join(shots, name + ".png")
    settled_screen(world).crop(*rect).save_png(path)
    print(f"screenshot: {os.path.relpath(path)}", flush=True)


def settled_screen(world):
    """The screen once two looks in a row show the same picture; the latest
    look if it keeps changing (a blinking caret may)."""
    looks = [world.screenshot()]

    def alike():
        looks.append(world.screenshot())
        return looks[-1].data == looks[-2].data

    try:
        harness.poll(alike, "the screen to settle", timeout=SETTLE_SECONDS)
    except AssertionError:
        pass
    return looks[-1]


def tree(root, top):
    """The paths under root/top, top itself first, as `find top | sort` lists them."""
    paths = [top]
    for here, dirs, files in os.walk(os.path.join(root, top)):
        paths += [os.path.relpath(os.path.join(here, name), root) for name in dirs + files]
    return sorted(paths)


if __name__ == "__main__":
    sys.exit(0 if main(*sys.argv[1:4]) else 1)
