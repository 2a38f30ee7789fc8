#!/usr/bin/env python3
"""Measures the installer beside bare Win32 programs and prints one table.

Run by scripts/bench, which builds the programs and starts the test
environment (virtual display, throwaway Wine prefix). Each row is a Row
below: a label, the bare program it sets the installer beside, the target
to print, and how to get its value for one program; a program where a row
does not apply shows "-". Timed rows read the runs of window_clock, which
starts a program, waits for its windows by title, can answer the drive
dialog with Enter and wait for the program's end, and reports peak memory
and CPU time. Each way of running a program is a Scenario below. Nothing
here passes or fails: targets are printed, not judged.

The bare programs: bare_window opens the installer's window; bare_dialog
then shows dialog 101 from the installer's resources with DialogBoxParam;
bare_road goes on with the installer's file and process steps. The road
runs from a start folder holding the test payload as sulrec.exe, with the
package folder \\exe\\pemvat on C:, the drive that the dialog offers first
and so the one Enter chooses; every road run is a first run (the tutorial
folder is removed after each).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

MAIN_WINDOW_TITLE = 'RARAD-u Version X T.Venholt QAV,Morvik 2004'
BARE_WINDOW_TITLE = 'Bare Win32 window'
DIALOG_TITLE = '1'
TIMEOUT_MS = 30000
PAYLOAD_SLEEP_SECONDS = 10

CHOSEN_DRIVE = 'C:'
TUTORIAL = ('exe', 'pemvat', 'kandro_tutorial')
SUB_FOLDERS = ('drumfelt', 'tolvirens', 'zeprak', 'vextoria')
PAYLOAD_STARTED = 'payload-started.txt'   # the test payload's first record
PAYLOAD_REPORT = 'payload-report.txt'     # and its last, just before it ends


class Program:
    def __init__(self, name, path, runnable, window_title):
        self.name = name
        self.path = path
        self.runnable = runnable       # only 64-bit programs run on these machines
        self.window_title = window_title


class Scenario:
    """One way of running a program under window_clock. Each run gives a
    dict: milestone -> ms since start, 'peak' -> bytes, 'ended' -> ms at the
    program's end, 'cpu percent' -> share of one core between two files."""

    def __init__(self, name, dialog=False, road=False, payload_sleep=0):
        self.name = name
        self.dialog = dialog                # waits for the drive dialog too
        self.road = road                    # answers it with Enter and waits for the end
        self.payload_sleep = payload_sleep  # seconds; CPU sampled over the payload's run
        self.runs = {}                      # program name -> [run]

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


MAIN_WINDOW = Scenario('main window')
DRIVE_DIALOG = Scenario('drive dialog', dialog=True)
ROAD = Scenario('road', dialog=True, road=True)
PAYLOAD_SLEEPS = Scenario('payload sleeps', dialog=True, road=True,
                          payload_sleep=PAYLOAD_SLEEP_SECONDS)


class Row:
    def __init__(self, label, bare, target, value, show, needs_runs=True, compare=False):
        self.label = label
        self.bare = bare     # the bare program the installer stands beside in this row
        self.target = target
        self.value = value   # program -> number, or None where the row does not apply
        self.show = show     # number -> text
        self.needs_runs = needs_runs  # measured by running the program, so 64-bit only
        self.compare = compare        # prints the 64-bit installer against the bare program


def kib(size):
    return '%.1f KiB' % (size / 1024)


def mib(size):
    return '%.1f MiB' % (size / (1024 * 1024))


def ms(value):
    return '%.0f ms' % value


def percent(value):
    return '%.2f%%' % value


def file_size(program):
    return os.path.getsize(program.path)


def exception_runtime(program):
    """1 when the C++ exception run-time (terminate handler, demangler, unwinder)
    is linked in, which one stray throwing library call does and which costs
    the program some 200 KiB."""
    with open(program.path, 'rb') as f:
        return int(b'terminate called after throwing' in f.read())


def median_with_range(scenario, key, show):
    """The median over the scenario's runs, followed by the lowest and the highest."""
    def value(program):
        values = [run[key] for run in scenario.runs.get(program.name, []) if key in run]
        if not values:
            return None
        return statistics.median(values), min(values), max(values)

    def text(result):
        middle, low, high = result
        return '%s (%s-%s)' % (show(middle), show(low).rstrip('%').split()[0], show(high))
    return value, text


def timed_row(label, bare, target, scenario, key, show, compare=True):
    value, text = median_with_range(scenario, key, show)
    return Row(label, bare, target, value, text, compare=compare)


def rows(run_count, sleep_run_count):
    within = 'within 10% of the bare program'
    return [
        Row('program size', 'bare_window', 'at most 40 KiB (32-bit installer)', file_size, kib,
            needs_runs=False),
        Row('C++ exception run-time linked in', 'bare_window', 'no', exception_runtime,
            lambda linked: 'yes' if linked else 'no', needs_runs=False),
        timed_row('start to main window shown, median of %d (min-max)' % run_count,
                  'bare_window', 'within 10% of the bare program', MAIN_WINDOW, 'main window', ms),
        timed_row('peak memory (working set) at main window shown', 'bare_window', 'within 5% of the bare program',
                  MAIN_WINDOW, 'peak', mib),
        timed_row('start to drive dialog shown, median of %d (min-max)' % run_count,
                  'bare_dialog', within, DRIVE_DIALOG, 'drive dialog', ms),
        timed_row('start to end of the road, payload ending at once, median of %d (min-max)'
                  % run_count, 'bare_road', within, ROAD, 'ended', ms),
        timed_row('CPU while the payload sleeps %d s, median of %d (min-max)'
                  % (PAYLOAD_SLEEP_SECONDS, sleep_run_count),
                  'bare_road', 'under 1% of one core', PAYLOAD_SLEEPS, 'cpu percent', percent,
                  compare=False),
    ]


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
    """One run of the program under window_clock, as a dict (see Scenario);
    empty when the run went wrong, which is noted on stderr."""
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
    run, cpu_samples = {}, []
    for line in lines:
        word, _, rest = line.partition(' ')
        if word == 'shown':
            elapsed, _, title = rest.partition(' ')
            run[by_title[title]] = float(elapsed)
        elif word == 'peak_working_set':
            run['peak'] = int(rest)
        elif word == 'ended':
            elapsed, _, exit_code = rest.partition(' ')
            run['ended'] = float(elapsed)
            if exit_code != '0':
                problems.append('exit code %s' % exit_code)
        elif word == 'cpu':
            cpu_samples.append([float(number) for number in rest.split()])
        elif word in ('timeout', 'ended_before', 'cannot_start', 'enter_again'):
            problems.append(line)
    if scenario.road:
        if 'ended' not in run:
            problems.append('did not end')
        problems += package.outcome_problems()
    if scenario.payload_sleep:
        if len(cpu_samples) == 2:
            (wall_from, cpu_from), (wall_to, cpu_to) = cpu_samples
            run['cpu percent'] = 100 * (cpu_to - cpu_from) / (wall_to - wall_from)
        else:
            problems.append('%d CPU samples, not 2' % len(cpu_samples))
    if problems:
        print('note: %s, %s run dropped: %s' % (program.name, scenario.name, '; '.join(problems)),
              file=sys.stderr)
        return {}
    return run


def measure(pairs, sleep_pairs, env_dir, clock, payload, run_count, sleep_run_count):
    """pairs: [(scenario, [program])], run run_count times after one run not
    counted; sleep_pairs likewise, run sleep_run_count times."""
    package = Package(env_dir)
    # Short, so that the start folder fits the installer's 80-character field.
    with tempfile.TemporaryDirectory(prefix='bench-', dir='/tmp') as work_dir:
        start_folder = os.path.join(work_dir, 'start')
        os.mkdir(start_folder)
        shutil.copyfile(payload, os.path.join(start_folder, 'sulrec.exe'))

        def run(scenario, program):
            return clock_run(env_dir, clock, program, scenario, start_folder, package)
        try:
            # One run each first, not counted: the first start in a fresh prefix is slower.
            for scenario, programs in pairs:
                for program in programs:
                    run(scenario, program)
            # Interleaved, so that a slow spell of the machine falls on all alike.
            for _ in range(run_count):
                for scenario, programs in pairs:
                    for program in programs:
                        scenario.runs.setdefault(program.name, []).append(run(scenario, program))
            for _ in range(sleep_run_count):
                for scenario, programs in sleep_pairs:
                    for program in programs:
                        scenario.runs.setdefault(program.name, []).append(run(scenario, program))
        finally:
            package.remove()


def print_table(installers, bare_programs, table):
    """installers: the 32-bit and the 64-bit installer; bare_programs: name ->
    (32-bit program or None, 64-bit program)."""
    header = ['', *[p.name for p in installers], 'bare 32-bit', 'bare 64-bit', 'bare program',
              '64-bit vs bare', 'target']
    body = []
    for row in table:
        def value(program):
            if program is None or not (program.runnable or not row.needs_runs):
                return None
            return row.value(program)
        values = [value(p) for p in [*installers, *bare_programs[row.bare]]]
        cells = [row.label, *['-' if v is None else row.show(v) for v in values], row.bare]
        installer64, bare64 = values[1], values[3]
        if row.compare and installer64 is not None and bare64 is not None:
            cells.append('%+.1f%%' % (100 * (installer64[0] / bare64[0] - 1)))
        else:
            cells.append('-')
        cells.append(row.target)
        body.append(cells)
    widths = [max(len(line[i]) for line in [header] + body) for i in range(len(header))]
    for line in [header] + body:
        print('  '.join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--installer32', required=True)
    parser.add_argument('--installer64', required=True)
    parser.add_argument('--bare32', required=True, help='bare_window.exe, 32-bit')
    parser.add_argument('--bare64', required=True, help='bare_window.exe, 64-bit')
    parser.add_argument('--bare-dialog64', required=True, help='bare_dialog.exe, 64-bit')
    parser.add_argument('--bare-road64', required=True, help='bare_road.exe, 64-bit')
    parser.add_argument('--payload', required=True, help='the test payload, run as sulrec.exe')
    parser.add_argument('--clock', required=True, help='window_clock.exe')
    parser.add_argument('--env', required=True, help='directory of tests/env/start')
    parser.add_argument('--runs', type=int, default=9)
    parser.add_argument('--sleep-runs', type=int, default=3,
                        help='runs with the sleeping payload (%d s each)' % PAYLOAD_SLEEP_SECONDS)
    args = parser.parse_args()

    installer32 = Program('installer 32-bit', args.installer32, False, MAIN_WINDOW_TITLE)
    installer64 = Program('installer 64-bit', args.installer64, True, MAIN_WINDOW_TITLE)
    bare_programs = {
        'bare_window': (Program('bare_window 32-bit', args.bare32, False, BARE_WINDOW_TITLE),
                        Program('bare_window 64-bit', args.bare64, True, BARE_WINDOW_TITLE)),
        'bare_dialog': (None, Program('bare_dialog 64-bit', args.bare_dialog64, True,
                                      BARE_WINDOW_TITLE)),
        'bare_road': (None, Program('bare_road 64-bit', args.bare_road64, True,
                                    BARE_WINDOW_TITLE)),
    }
    pairs = [(MAIN_WINDOW, [installer64, bare_programs['bare_window'][1]]),
             (DRIVE_DIALOG, [installer64, bare_programs['bare_dialog'][1]]),
             (ROAD, [installer64, bare_programs['bare_road'][1]])]
    sleep_pairs = [(PAYLOAD_SLEEPS, [installer64, bare_programs['bare_road'][1]])]
    measure(pairs, sleep_pairs, args.env, windows_path(args.clock), args.payload,
            args.runs, args.sleep_runs)
    print_table([installer32, installer64], bare_programs, rows(args.runs, args.sleep_runs))
    print('(the 32-bit programs cannot run here: only their sizes are measured)')
    print('(CPU: the program\'s user + kernel time, as a share of one core, from the payload\'s'
          ' first record to its last)')


if __name__ == '__main__':
    main()
