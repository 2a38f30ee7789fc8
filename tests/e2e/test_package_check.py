"""The package check: the program folder \\exe\\pemvat on the chosen drive
decides between the installation and the message "Install Kandro first";
the box, the ways to dismiss it, and that the message road leaves every
drive as it was."""

import contextlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SS_TYPE_MASK = 0x1F
SS_ICON = 0x03
TYPE_D = [("keys", *harness.SELECT_ALL), ("type", "D:"), ("text", "D:")]

# name, drive layout, how the drive is chosen, whether the installation follows
OUTCOMES = [
    ("program folder present", {"D": {"exe/pemvat/": None}}, TYPE_D, True),
    ("program folder present, picked from the list", {"D": {"exe/pemvat/": None}},
     [("keys", "Down"), ("text", "D:")], True),
    ("\\exe without pemvat", {"D": {"exe/": None, "exe/other/": None}}, TYPE_D, False),
    ("a file named pemvat", {"D": {"exe/pemvat": "not a folder"}}, TYPE_D, False),
    ("pemvat outside \\exe", {"D": {"pemvat/": None, "exe/x/pemvat/": None}}, TYPE_D, False),
    ("program folder on another drive only", {"D": {}, "E": {"exe/pemvat/": None}}, TYPE_D,
     False),
    ("typed drive letter with no drive", {"D": {"exe/pemvat/": None}},
     [("keys", *harness.SELECT_ALL), ("type", "Q:"), ("text", "Q:")], False),
]

DISMISSALS = [
    ("OK clicked", "click"),
    ("Enter", ("keys", "Return")),
    ("Esc", ("keys", "Escape")),
    ("close box", ("close_box",)),
]


class PackageCheckTest(unittest.TestCase):

    def assert_unchanged(self, before, after, name):
        self.assertEqual(harness.snapshot_changes(before, after), [],
                         f"{name}: changed on the message road")

    def test_outcomes(self):
        for name, letters, steps, installs in OUTCOMES:
            with self.subTest(case=name), contextlib.ExitStack() as stack:
                session = harness.clean_session(self, stack)
                layout = session.drives(letters)
                start = session.start_folder()
                before = harness.snapshot_all(session, layout)
                run = session.start_installer(start)
                dialog = harness.dialog(run)
                harness.perform(run, dialog, steps + [("keys", "Return")])
                kind, result = harness.outcome(run)
                self.assertEqual(kind, "ended" if installs else "box",
                                 f"{name}: installation or message box")
                if kind == "box":
                    run.keys(result, "Return")
                    result = run.wait_exit()
                self.assertEqual(result, 0, f"{name}: exit code")
                if installs:
                    self.assertEqual(harness.tutorial_folders(layout, "D"), ["D"],
                                     f"{name}: the installation went on")
                else:
                    self.assert_unchanged(before, harness.snapshot_all(session, layout), name)

    def test_message_box_as_shown(self):
        with contextlib.ExitStack() as stack:
            session = harness.clean_session(self, stack)
            session.drives({"D": {"exe/": None}})
            run = session.start_installer(session.start_folder())
            dialog = harness.dialog(run)
            harness.perform(run, dialog, TYPE_D + [("keys", "Return")])
            box = harness.message_box(run)
            main = run.main_window()

            self.assertEqual(box["text"], "", "an empty caption")
            self.assertEqual(box["owner"], main["hwnd"], "owned by the main window")
            self.assertFalse(main["enabled"], "the main window takes no input meanwhile")
            controls = [c for c in run.controls(box) if c["visible"]]
            texts = [c["text"] for c in controls if c["class"].lower() == "static"
                     and c["style"] & SS_TYPE_MASK != SS_ICON]
            self.assertEqual(texts, ["Install Kandro first"], f"the message: {controls}")
            buttons = [c for c in controls if c["class"].lower() == "button"]
            self.assertEqual([(b["id"], b["text"]) for b in buttons], [(1, "OK")], "one button OK")
            self.assertTrue(buttons[0]["focused"], "OK has the focus")
            icons = [c for c in controls if c["class"].lower() == "static"
                     and c["style"] & SS_TYPE_MASK == SS_ICON]
            self.assertEqual(len(icons), 1, f"one icon: {controls}")
            self.assert_exclamation_icon(session.world, icons[0])

            run.keys(box, "Return")
            self.assertEqual(run.wait_exit(), 0)

    def assert_exclamation_icon(self, world, icon):
        left, top = icon["rect"][0], icon["rect"][1]
        shot = world.screenshot()
        shown = shot.region(left, top, left + 32, top + 32)
        background = shown[0][0]
        distances = {}
        for name in ["exclamation", "hand", "question", "asterisk", "application"]:
            rows = world.run_probe_text("icon", name, *background)
            drawn = [[tuple(int(row[i:i + 2], 16) for i in (k, k + 2, k + 4))
                      for k in range(0, 192, 6)] for row in rows]
            distances[name] = sum(abs(a - b) for r1, r2 in zip(shown, drawn)
                                  for p1, p2 in zip(r1, r2) for a, b in zip(p1, p2))
        best = min(distances, key=distances.get)
        self.assertEqual(best, "exclamation", f"the icon shown is closest to: {distances}")
        self.assertLess(distances["exclamation"], 32 * 32 * 3 * 8,
                        f"the exclamation icon drawn as Windows draws it: {distances}")

    def test_dismissals(self):
        for name, action in DISMISSALS:
            with self.subTest(dismissed_by=name), contextlib.ExitStack() as stack:
                session = harness.clean_session(self, stack)
                layout = session.drives({"D": {"exe/": None, "exe/readme.txt": "r"},
                                         "E": {"e.txt": "e"}})
                start = session.start_folder()
                before = harness.snapshot_all(session, layout)
                run = session.start_installer(start)
                dialog = harness.dialog(run)
                harness.perform(run, dialog, TYPE_D + [("keys", "Return")])
                box = harness.message_box(run)
                if action == "click":
                    run.click_control(run.control(box, 1))
                else:
                    harness.perform(run, box, [action])
                self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")
                self.assertIsNone(run.find_window(harness.MAIN_TITLE),
                                  f"{name}: the main window has closed")
                self.assert_unchanged(before, harness.snapshot_all(session, layout), name)

    def test_emptied_field(self):
        """An emptied field: two blanks when an option is still selected, so the
        start folder's drive is tested; no text and no option: the box."""
        with contextlib.ExitStack() as stack:
            session = harness.clean_session(self, stack)
            layout = session.drives({"D": {}})
            start = session.start_folder()
            harness.make_tree(session.start_drive_folder(), {"exe/pemvat/": None})
            run = session.start_installer(start)
            dialog = harness.dialog(run)
            harness.perform(run, dialog, [("keys", *harness.SELECT_ALL, "Delete"), ("text", "")])
            selection = run.control(dialog, harness.DRIVE_FIELD)["selection"]
            run.keys(dialog, "Return")
            kind, result = harness.outcome(run)
            if selection >= 0:
                self.assertEqual(kind, "ended", "two blanks: \\exe\\pemvat on the start drive")
            else:
                self.assertEqual(kind, "box", "no text, no option: the drive stays unwritten")
                run.keys(result, "Return")
                result = run.wait_exit()
            self.assertEqual(result, 0)
            self.assertEqual(harness.tutorial_folders(layout, "D"), [])


if __name__ == "__main__":
    unittest.main()
