"""Drive discovery and the drive dialog, seen and answered as a user would:
which drives the list offers, how the dialog looks, and which drive each way
of answering it chooses (seen by where the installation then happens)."""

import contextlib
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

CBS_DROPDOWN = 0x0002
CBS_DROPDOWNLIST = 0x0003
BS_DEFPUSHBUTTON = 0x0001

ALL_TEN = [f"{letter}:" for letter in harness.DRIVE_LETTERS]

# name, drive layout (C: is always the prefix's), offered drives
LAYOUTS = [
    ("only C:", {}, ["C:"]),
    ("only C: and D:", {"D": {"a.txt": "a"}}, ["C:", "D:"]),
    ("E: missing: F: is never offered", {"D": {"a.txt": "a"}, "F": {"b.txt": "b"}},
     ["C:", "D:"]),
    ("all of C: to L:", {letter: {"f.txt": letter} for letter in "DEFGHIJKL"}, ALL_TEN),
    ("a root with more than 40 files",
     {"D": {f"file{i:02}.txt": str(i) for i in range(45)}, "E": {"e.txt": "e"}},
     ["C:", "D:", "E:"]),
    ("a root with only folders", {"D": {"one/": None, "two/sub/": None}, "E": {"e.txt": "e"}},
     ["C:", "D:", "E:"]),
    ("an empty root", {"D": {}, "E": {}}, ["C:", "D:", "E:"]),
]

# Every drive holds the program folder, so the drive that gets the tutorial
# folder is the one chosen; None: the message box came instead.
CHOICES = [
    ("Enter at once", [("keys", "Return")], "C"),
    ("Down twice, Enter", [("keys", "Down", "Down"), ("text", "E:"), ("keys", "Return")], "E"),
    # Under Wine, Alt+Down does not open the list of a drop-down combo box, and
    # a list opened from the keyboard closes again unless the pointer rests
    # on the field: F4 with the pointer there stands in.
    ("F4 opens the list, Down, Enter picks, Enter ends",
     [("pointer_over", harness.DRIVE_FIELD), ("keys", "F4"), ("dropped", True), ("keys", "Down", "Down", "Return"),
      ("dropped", False), ("text", "E:"), ("keys", "Return")], "E"),
    ("typed lower-case e:", [("keys", *harness.SELECT_ALL), ("type", "e:"), ("text", "e:"),
                             ("keys", "Return")], "E"),
    ("typed path: its first two characters",
     [("keys", *harness.SELECT_ALL), ("type", "d:\\x\\y"),
      ("text", lambda t: t.startswith("d:\\")), ("keys", "Return")], "D"),
    ("one typed character: it and a blank name no drive",
     [("keys", *harness.SELECT_ALL), ("type", "d"), ("text", "d"), ("keys", "Return")], None),
    ("Esc with the field untouched", [("keys", "Escape")], "C"),
    ("Esc after Down", [("keys", "Down"), ("text", "D:"), ("keys", "Escape")], "D"),
    ("close box after Down twice", [("keys", "Down", "Down"), ("text", "E:"), ("close_box",)],
     "E"),
    ("close box with a typed drive", [("keys", *harness.SELECT_ALL), ("type", "D:"),
                                      ("text", "D:"), ("close_box",)], "D"),
    ("Alt+F4 with the field untouched", [("keys", "alt+F4")], "C"),
    ("Alt+F4 after Down", [("keys", "Down"), ("text", "D:"), ("keys", "alt+F4")], "D"),
]


class DriveDialogTest(unittest.TestCase):

    def finish_message_road(self, run, name):
        box = harness.message_box(run)
        run.keys(box, "Return")
        self.assertEqual(run.wait_exit(), 0, f"{name}: exit code")

    def test_offered_drives(self):
        for name, letters, offered in LAYOUTS:
            with self.subTest(layout=name), contextlib.ExitStack() as stack:
                session = harness.clean_session(self, stack)
                session.drives(letters)
                run = session.start_installer(session.start_folder())
                dialog = harness.dialog(run)
                combo = run.control(dialog, harness.DRIVE_FIELD)
                self.assertEqual(combo["items"], offered, f"{name}: the list")
                self.assertEqual(combo["text"], "C:", f"{name}: the field shows the first")
                self.assertEqual(combo["selection"], 0, f"{name}: the first is selected")
                run.keys(dialog, "Return")
                self.finish_message_road(run, name)

    def test_dialog_as_shown(self):
        with contextlib.ExitStack() as stack:
            session = harness.clean_session(self, stack)
            session.drives({"D": {"d.txt": "d"}})
            run = session.start_installer(session.start_folder())
            dialog = harness.dialog(run)
            main = run.main_window()
            screen = session.world.screen()

            self.assertEqual(dialog["class"], "#32770")
            self.assertEqual(dialog["owner"], main["hwnd"], "owned by the main window")
            self.assertFalse(main["enabled"], "the main window takes no input meanwhile")
            width = dialog["rect"][2] - dialog["rect"][0]
            height = dialog["rect"][3] - dialog["rect"][1]
            self.assertEqual(dialog["rect"][:2], [int((screen["width"] - width) / 2),
                                                  int((screen["height"] - height) / 2)],
                             f"centred on the {screen['width']}x{screen['height']} screen")

            controls = {c["id"]: c for c in run.controls(dialog) if c["parent"] == dialog["hwnd"]}
            self.assertEqual(sorted(controls), [1, 1001, 1015, 1024])
            self.assertEqual(controls[1001]["text"], "Select the Drive on which")
            self.assertEqual(controls[1024]["text"], "you will/have installed Kandro")
            self.assertEqual((controls[1]["text"], controls[1]["style"] & 0xF),
                             ("OK", BS_DEFPUSHBUTTON), "the default button OK")
            combo = controls[1015]
            self.assertEqual(combo["class"], "ComboBox")
            self.assertEqual(combo["style"] & 0x3, CBS_DROPDOWN, "an editable drop-down field")
            self.assertEqual(combo["items"], ["C:", "D:"])
            for c in controls.values():
                self.assertTrue(c["visible"], f"control {c['id']} visible")

            focused = [c for c in run.controls(dialog) if c["focused"]]
            self.assertEqual(len(focused), 1, f"one control has the focus: {focused}")
            in_field = focused[0]["hwnd"] == combo["hwnd"] or focused[0]["parent"] == combo["hwnd"]
            self.assertTrue(in_field, f"the focus is in field 1015: {focused[0]}")

            # A click on the main window changes nothing: the dialog stays, the
            # main window stays disabled, the field keeps its text.
            left, top, right, bottom = main["client"]
            run.click(left + 10, bottom - 40)
            dialog_now = harness.dialog(run)
            self.assertEqual(dialog_now["hwnd"], dialog["hwnd"])
            self.assertFalse(run.main_window()["enabled"])
            self.assertEqual(harness.field_text(run, dialog_now), "C:")

            run.keys(dialog, "Return")
            self.finish_message_road(run, "dialog")

    def test_choices(self):
        for name, steps, chosen in CHOICES:
            with self.subTest(choice=name), contextlib.ExitStack() as stack:
                session = harness.clean_session(self, stack)
                layout = session.drives({letter: {"exe/pemvat/": None} for letter in "CDE"})
                run = session.start_installer(session.start_folder())
                dialog = harness.dialog(run)
                harness.perform(run, dialog, steps)
                kind, result = harness.outcome(run)
                self.assertEqual(kind, "box" if chosen is None else "ended",
                                 f"{name}: message box or installation")
                if kind == "box":
                    run.keys(result, "Return")
                    result = run.wait_exit()
                self.assertEqual(result, 0, f"{name}: exit code")
                self.assertEqual(harness.tutorial_folders(layout, "CDE"),
                                 [chosen] if chosen else [],
                                 f"{name}: the drive on which the installation happened")


if __name__ == "__main__":
    unittest.main()
