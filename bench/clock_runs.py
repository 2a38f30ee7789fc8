"""Runs of the installer and the bare programs under window_clock, which
starts a program, waits for its windows by title, can answer the drive
dialog with Enter and wait for the program's end, and reports peak memory
and CPU time.

The road runs from a start folder holding the test payload as sulrec.exe,
with the package folder \\exe\\pemvat on C:, the drive that the dialog
offers first and so the one Enter chooses; every road run is a first run
(the tutorial folder is removed after each).
"""
import os
import shutil
import subprocess
import sys
import tempfile
from typing import NamedTuple

DIALOG_TITLE = '1'
TIMEOUT_MS = 30000

CHOSEN_DRIVE = 'C:'
TUTORIAL = ('exe', 'pemvat', 'kandro_tutorial')
SUB_FOLDERS = ('drumfelt', 'tolvirens', 'zeprak', 'vextoria')
PAYLOAD_STARTED = 'payload-started.txt'   # the test payload's first record
PAYLOAD_REPORT = 'payload-report.txt'     # and its last, just before it ends


class Scenario(NamedTuple):
    """One way of running a program under window_clock. Each run kept gives
    the figures: milestone -> ms since start, 'peak' -> bytes, 'ended' -> ms
    at the program's end, 'cpu percent' -> share of one core between the
    payload's two records."""
    name: str
    dialog: bool = False     # waits for the drive dialog too
    road: bool = False       # answers it with Enter and waits for the end
    payload_sleep: int = 0   # seconds; CPU sampled over the payload's run

    def timeout_ms(self):
        return TIMEOUT_MS + 1000 * self.payload_sleep

    def milestones(self, program):
        found = [('main window', program.window_title)]
        if self.dialog:
            found.append(('drive dialog', DIALOG_TITLE))
        return found

    def clock_options(self):
        if not self.road:
            return []
        options = ['--enter-in', DIALOG_TITLE, '--to-end']
        if self.payload_sleep:
            tutorial = CHOSEN_DRIVE + '\\' + '\\'.join(TUTORIAL)
            for record in (PAYLOAD_STARTED, PAYLOAD_REPORT):
                options += ['--cpu-when', tutorial + '\\' + record]
        return options


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class Package:
    """The package folder \\exe\\pemvat on the chosen drive, C:, which is the
    prefix's drive_c; made for the benchmark and removed after it."""

    def __init__(self, env_dir):
        self.drive_c = os.path.join(env_dir, 'prefix', 'drive_c')
        self.made = not os.path.exists(os.path.join(self.drive_c, TUTORIAL[0]))
        os.makedirs(os.path.join(self.drive_c, *TUTORIAL[:2]), exist_ok=True)

    def tutorial(self):
        return os.path.join(self.drive_c, *TUTORIAL)

    def outcome_problems(self):
        """What a finished road run failed to leave (the tutorial folder with
        its four sub-folders and the payload's last record, no copy of the
        payload); the tutorial folder is removed after, for the next run."""
        tutorial = self.tutorial()
        problems = ['no folder %s' % name for name in SUB_FOLDERS
                    if not os.path.isdir(os.path.join(tutorial, name))]
        if not os.path.isfile(os.path.join(tutorial, PAYLOAD_REPORT)):
            problems.append('the payload did not finish')
        if os.path.exists(os.path.join(tutorial, 'sulrec.exe')):
            problems.append('sulrec.exe left in the tutorial folder')
        self.reset()
        return problems

    def reset(self):
        shutil.rmtree(self.tutorial(), ignore_errors=True)

    def remove(self):
        self.reset()
        if self.made:
            shutil.rmtree(os.path.join(self.drive_c, TUTORIAL[0]), ignore_errors=True)


def clock_run(env_dir, clock, program, scenario, start_folder, package):
    """One run of the program under window_clock: its figures (see
    Scenario), or None when the run went wrong, which is noted on stderr."""
    milestones = scenario.milestones(program)
    env = dict(os.environ)
    env.pop('PAYLOAD_SLEEP_SECONDS', None)
    if scenario.payload_sleep:
        env['PAYLOAD_SLEEP_SECONDS'] = str(scenario.payload_sleep)
    command = [os.path.join(os.path.dirname(__file__), '..', 'tests', 'env', 'in-env'),
               env_dir, 'wine', clock, *scenario.clock_options(), windows_path(program.path),
               str(scenario.timeout_ms()), *[title for _, title in milestones]]
    problems = []
    with tempfile.TemporaryFile(mode='w+') as output:
        # Output to a file, not a pipe: a Wine service could hold a pipe open.
        try:
            subprocess.run(command, cwd=start_folder, env=env, stdin=subprocess.DEVNULL,
                           stdout=output, stderr=subprocess.STDOUT,
                           timeout=scenario.timeout_ms() / 1000 + 30)
        except subprocess.TimeoutExpired:
            problems.append('window_clock did not end')
        output.seek(0)
        lines = output.read().splitlines()
    by_title = {title: milestone for milestone, title in milestones}
    figures, cpu_samples = {}, []
    for line in lines:
        word, _, rest = line.partition(' ')
        if word == 'shown':
            elapsed, _, title = rest.partition(' ')
            figures[by_title[title]] = float(elapsed)
        elif word == 'peak_working_set':
            figures['peak'] = int(rest)
        elif word == 'ended':
            elapsed, _, exit_code = rest.partition(' ')
            figures['ended'] = float(elapsed)
            if exit_code != '0':
                problems.append('exit code %s' % exit_code)
        elif word == 'cpu':
            cpu_samples.append([float(number) for number in rest.split()])
        elif word in ('timeout', 'ended_before', 'cannot_start', 'enter_again'):
            problems.append(line)
    if scenario.road:
        if 'ended' not in figures:
            problems.append('did not end')
        problems += package.outcome_problems()
    if scenario.payload_sleep:
        if len(cpu_samples) == 2:
            (wall_from, cpu_from), (wall_to, cpu_to) = cpu_samples
            figures['cpu percent'] = 100 * (cpu_to - cpu_from) / (wall_to - wall_from)
        else:
            problems.append('%d CPU samples, not 2' % len(cpu_samples))
    if problems:
        print('note: %s, %s run dropped: %s' % (program.name, scenario.name, '; '.join(problems)),
              file=sys.stderr)
        return None
    return figures


def measure(runs, pairs, sleep_pairs, env_dir, clock, payload, run_count, sleep_run_count):
    """Adds to runs, per scenario and program: pairs, [(scenario, [program])],
    run run_count times after one run not counted; sleep_pairs likewise, run
    sleep_run_count times."""
    package = Package(env_dir)
    # Short, so that the start folder fits the installer's 80-character field.
    with tempfile.TemporaryDirectory(prefix='bench-', dir='/tmp') as work_dir:
        start_folder = os.path.join(work_dir, 'start')
        os.mkdir(start_folder)
        shutil.copyfile(payload, os.path.join(start_folder, 'sulrec.exe'))

        def run(scenario, program):
            return clock_run(env_dir, windows_path(clock), program, scenario, start_folder,
                             package)
        try:
            # One run each first, not counted: the first start in a fresh prefix is slower.
            for scenario, programs in pairs:
                for program in programs:
                    run(scenario, program)
            # Interleaved, so that a slow spell of the machine falls on all alike.
            for count, scenario_pairs in ((run_count, pairs), (sleep_run_count, sleep_pairs)):
                for _ in range(count):
                    for scenario, programs in scenario_pairs:
                        for program in programs:
                            runs.add(scenario.name, program.name, run(scenario, program))
        finally:
            package.remove()
