"""The start folder and the command line: a start folder of 80 characters is
remembered whole (the payload is copied from it), one of 81 is not (nothing
is copied), and neither shows anything or changes the exit code; arguments
change nothing. A library planted in the start folder under the name of one
that Wine loads for the program is never loaded from there, where a program
of ours without the installer's restriction does load it."""

import contextlib
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


# name, length of the start folder's path (None: short), whether the payload
# is copied from it
LENGTHS = [
    ("80 characters", 80, True),
    ("81 characters", 81, False),
    ("a short path", None, True),
]


def tutorial(layout):
    return os.path.join(layout.folder("D"), "exe", "pemvat", "kandro_tutorial")


def files_in(folder):
    """The files in a folder (in the tutorial folder: the payload's records)."""
    return sorted(name for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)))


class StartFolderTest(unittest.TestCase):

    def run_installation(self, stack, length, args=(), with_payload=True):
        session = harness.Session()
        stack.push(session.__exit__)
        layout = session.drives({"D": {"exe/pemvat/": None}})
        start = session.start_folder(length=length,
                                     payload=harness.payload() if with_payload else None)
        run = session.start_installer(start, args=args)
        dialog = harness.dialog(run)
        seen = {"items": run.control(dialog, harness.DRIVE_FIELD)["items"],
                "windows": sorted(w["text"] for w in run.own_windows())}
        harness.perform(run, dialog, harness.PICK_D)
        kind, result = harness.outcome(run)
        self.assertEqual(kind, "ended", "the installation road, with no message box")
        seen["exit"] = result
        folder = tutorial(layout)
        seen["sub_folders"] = sorted(
            name for name in os.listdir(folder)
            if os.path.isdir(os.path.join(folder, name))) if os.path.isdir(folder) else None
        seen["files"] = files_in(folder) if os.path.isdir(folder) else None
        seen["start_folder"] = sorted(os.listdir(start.linux_path))
        report = os.path.join(folder, "payload-report.txt")
        seen["report"] = None
        if os.path.isfile(report):
            with open(report) as f:
                seen["report"] = f.read().splitlines()
        return seen, start

    def test_lengths(self):
        for name, length, copied in LENGTHS:
            with self.subTest(start_folder=name), contextlib.ExitStack() as stack:
                seen, start = self.run_installation(stack, length)
                if length:
                    self.assertEqual(len(start.windows_path), length)
                self.assertEqual(seen["windows"], ["1", harness.MAIN_TITLE],
                                 f"{name}: nothing shown besides the main window and dialog")
                self.assertEqual(seen["exit"], 0, f"{name}: exit code")
                self.assertIsNotNone(seen["sub_folders"], f"{name}: the tutorial folder is made")
                self.assertLessEqual(set(harness.SUB_FOLDERS), set(seen["sub_folders"]),
                                     f"{name}: its four sub-folders are made")
                self.assertNotIn("sulrec.exe", seen["files"], f"{name}: the copy is deleted")
                if copied:
                    self.assertIn("payload-report.txt", seen["files"],
                                  f"{name}: the payload was copied and ran")
                    self.assertEqual(seen["report"][0],
                                     "current folder: D:\\exe\\pemvat\\kandro_tutorial",
                                     f"{name}: the payload ran in the tutorial folder")
                else:
                    self.assertEqual(seen["files"], [], f"{name}: no payload was copied")
                self.assertIn("sulrec.exe", seen["start_folder"],
                              f"{name}: the payload stays in the start folder")

    def test_arguments_change_nothing(self):
        for name, args in [("one argument", ["/q"]),
                           ("several", ["D:", "-x", "a b", "E:\\exe\\pemvat"])]:
            with self.subTest(arguments=name), contextlib.ExitStack() as stack:
                plain, _ = self.run_installation(stack, None, with_payload=False)
            with self.subTest(arguments=name), contextlib.ExitStack() as stack:
                with_args, _ = self.run_installation(stack, None, args=args, with_payload=False)
            self.assertEqual(with_args, plain, f"{name}: a run with arguments")
            self.assertEqual(plain["exit"], 0)
            self.assertEqual(plain["sub_folders"], harness.SUB_FOLDERS)

    def test_a_library_planted_in_the_start_folder_is_not_loaded(self):
        """Wine's user32 loads uxtheme.dll by name once the program runs;
        Windows would look for it in the program's folder first, had the
        program not kept its library search to the system folder. A program
        of ours that keeps the search as it is, started from the same folder,
        does load it: the installer's half cannot pass for want of a Wine
        that loads libraries from there."""
        planted = harness.built_program("E2E_PLANTED_LIBRARY")
        control = harness.built_program("E2E_PLAIN_WINDOW")
        with contextlib.ExitStack() as stack:
            session = harness.Session()
            stack.push(session.__exit__)
            layout = session.drives({"D": {"exe/pemvat/": None}})
            start = session.start_folder(payload=harness.payload())
            shutil.copyfile(planted, os.path.join(start.linux_path, "uxtheme.dll"))
            # Native first, as Windows takes a library that is no KnownDLL.
            run = session.start_installer(start, dll_overrides="uxtheme=n,b")
            dialog = harness.dialog(run)
            classes = [c["class"].lower() for c in run.controls(run.main_window())]
            self.assertIn("toolkitstatusbar", classes, "the main window has its status bar")
            harness.perform(run, dialog, harness.PICK_D)
            kind, result = harness.outcome(run)
            self.assertEqual((kind, result), ("ended", 0), "the installation road to its end")
            self.assertTrue(os.path.isdir(os.path.join(tutorial(layout), "drumfelt")))
            self.assertNotIn("planted-library-loaded.txt", os.listdir(start.linux_path),
                             "the planted library was loaded")
            self.assertEqual(session.run_program(start, control, dll_overrides="uxtheme=n,b"),
                             0, "the control makes its window and ends")
            self.assertIn("planted-library-loaded.txt", os.listdir(start.linux_path),
                          "the control, without the installer's restriction, loads the library")


if __name__ == "__main__":
    unittest.main()
