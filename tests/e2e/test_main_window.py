"""The main window as a user sees it: size, place, caption, frame and colour,
on screens of several sizes and depths."""

import contextlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000
WS_EX_TOPMOST = 0x00000008
WHITE = (255, 255, 255)

# screen (None: the environment's own 1024x768x24), client area, tinted
SCREENS = [
    ("1024x768x24", None, (682, 512), True),
    ("800x600x24", "800x600x24", (533, 400), True),
    ("1280x1024x24", "1280x1024x24", (853, 682), True),
    ("1024x768x16", "1024x768x16", (682, 512), True),
    ("1024x768x8", "1024x768x8", (682, 512), False),
]


def close_to(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def inside(x, y, rect, margin=0):
    left, top, right, bottom = rect
    return left - margin <= x < right + margin and top - margin <= y < bottom + margin


def samples(rect, covered, step=7):
    left, top, right, bottom = rect
    return [(x, y) for y in range(top, bottom, step) for x in range(left, right, step)
            if not any(inside(x, y, c, margin=3) for c in covered)]


class MainWindowTest(unittest.TestCase):

    def check_screen(self, name, screen, client, tinted):
        with contextlib.ExitStack() as cleanup:
            world = harness.World.extra(screen) if screen else harness.World.from_environment()
            cleanup.callback(world.close)
            session = harness.Session(world)
            cleanup.push(session.__exit__)
            self.check_run(name, world, session, client, tinted)

    def check_run(self, name, world, session, client, tinted):
        shown = world.screen()
        width, height = int(name.split("x")[0]), int(name.split("x")[1])
        self.assertEqual((shown["width"], shown["height"]), (width, height),
                         f"{name}: the screen Wine reports")
        self.assertFalse(os.path.exists(os.path.join(world.prefix, "drive_c", "exe")))
        run = session.start_installer(session.start_folder())
        dialog = harness.dialog(run)
        main = run.main_window()

        self.assertEqual(main["text"], harness.MAIN_TITLE, f"{name}: caption")
        self.assertFalse(main["has_menu"], f"{name}: no menu bar")
        for bit, what in [(WS_SYSMENU, "system menu"), (WS_THICKFRAME, "sizing border"),
                          (WS_MINIMIZEBOX, "minimise box"), (WS_MAXIMIZEBOX, "maximise box")]:
            self.assertTrue(main["style"] & bit, f"{name}: {what}, style {main['style']:#x}")
        self.assertFalse(main["exstyle"] & WS_EX_TOPMOST, f"{name}: not kept on top")

        bars = harness.status_bars(run, main)
        self.assertEqual(len(bars), 1, f"{name}: one status bar: {run.controls(main)}")
        bar = bars[0]
        area = harness.drawing_area(main, bar)
        self.assertEqual((area[2] - area[0], area[3] - area[1]), client,
                         f"{name}: client area above the status bar; main {main}, bar {bar}")
        self.assertEqual(bar["rect"][3], main["client"][3], f"{name}: status bar at the bottom")
        self.assertEqual((bar["rect"][0], bar["rect"][2]), (main["client"][0], main["client"][2]),
                         f"{name}: status bar across the window")

        frame_w = main["rect"][2] - main["rect"][0]
        frame_h = main["rect"][3] - main["rect"][1]
        bar_h = bar["rect"][3] - bar["rect"][1]
        expected_left = (width - frame_w) // 2
        expected_top = (height - (frame_h - bar_h)) // 2 - bar_h // 2
        self.assertEqual((main["rect"][0], main["rect"][1]), (expected_left, expected_top),
                         f"{name}: centred, moved up by half the status bar ({bar_h}); {main}")

        colour = harness.TINT if tinted else WHITE
        tolerance = 8 if name.endswith("x16") else 0
        points = samples(area, [dialog["rect"]])
        self.assertGreater(len(points), 1000, f"{name}: enough of the client area to look at")

        def wrong_pixels():
            shot = world.screenshot()
            return shot, [(x, y, shot.pixel(x, y)) for x, y in points
                          if not close_to(shot.pixel(x, y), colour, tolerance)]

        def settled():
            shot, wrong = wrong_pixels()
            return shot if not wrong else None

        try:
            shot = harness.poll(settled, f"{name}: the client area in {colour}", timeout=10)
        except AssertionError:
            _, wrong = wrong_pixels()
            self.fail(f"{name}: {len(wrong)} of {len(points)} client pixels are not {colour}, "
                      f"e.g. {wrong[:5]}")

        caption_strip = (main["rect"][0] + 30, main["rect"][1] + 2, main["rect"][2] - 80,
                         main["client"][1] - 2)
        for part, rect in [("title bar", caption_strip), ("status bar", bar["rect"])]:
            tinted_points = [(x, y) for x, y in samples(rect, [dialog["rect"]], step=3)
                             if close_to(shot.pixel(x, y), harness.TINT, 2)]
            self.assertEqual(tinted_points, [], f"{name}: the {part} is not tinted")

        # The road goes on: C: holds no program folder, so the message box follows,
        # over a client area cleared to the same colour.
        run.keys(dialog, "Return")
        box = harness.message_box(run)
        points = samples(area, [box["rect"]])
        try:
            harness.poll(settled, f"{name}: the cleared client area in {colour}", timeout=10)
        except AssertionError:
            _, wrong = wrong_pixels()
            self.fail(f"{name}: after the dialog {len(wrong)} of {len(points)} client pixels "
                      f"are not {colour}, e.g. {wrong[:5]}")
        run.keys(box, "Return")
        self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")

    def test_screens(self):
        for row in SCREENS:
            with self.subTest(screen=row[0]):
                self.check_screen(*row)

    def test_fifteen_bit_display(self):
        """15 bits per pixel (32768 colours) keep the white background."""
        world = harness.World.extra("1024x768x15")
        try:
            bits = world.screen()["bits"]
        finally:
            world.close()
        if bits != 15:
            self.skipTest(f"Wine reports a 15-bit X display as {bits} bits per pixel, so a "
                          "program under Wine never sees 32768 colours")
        self.check_screen("1024x768x15", "1024x768x15", (682, 512), False)


if __name__ == "__main__":
    unittest.main()
