#!/usr/bin/env python3
"""Measures the installer beside a bare Win32 program and prints one table.

Run by scripts/bench, which builds the programs and starts the test
environment (virtual display, throwaway Wine prefix). Each row is a Row
below: a label, the target to print beside it, and how to get its value for
one program; a program where a row does not apply shows "-". Timed rows read
the runs of window_clock, which starts a program, waits for its windows by
title and reports the program's peak working set when the last one is shown.
Nothing here passes or fails: targets are printed, not judged.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

MAIN_WINDOW_TITLE = 'RARAD-u Version X T.Venholt QAV,Morvik 2004'
BARE_WINDOW_TITLE = 'Bare Win32 window'
TIMEOUT_MS = 30000


class Program:
    def __init__(self, name, path, runnable, milestones):
        self.name = name
        self.path = path
        self.runnable = runnable       # only 64-bit programs run on these machines
        self.milestones = milestones   # [(milestone, window title)] in the order they appear
        self.runs = []                 # one dict per run: milestone -> ms, plus 'peak' -> bytes


class Row:
    def __init__(self, label, target, value, show, needs_runs=True):
        self.label = label
        self.target = target
        self.value = value   # program -> number, or None where the row does not apply
        self.show = show     # number -> text
        self.needs_runs = needs_runs  # measured by running the program, so 64-bit only


def kib(size):
    return '%.1f KiB' % (size / 1024)


def mib(size):
    return '%.1f MiB' % (size / (1024 * 1024))


def ms(value):
    return '%.0f ms' % value


def file_size(program):
    return os.path.getsize(program.path)


def exception_runtime(program):
    """1 when the C++ exception run-time (terminate handler, demangler, unwinder)
    is linked in, which one stray throwing library call does and which costs
    the program some 200 KiB."""
    with open(program.path, 'rb') as f:
        return int(b'terminate called after throwing' in f.read())


def median_with_range(key, show):
    """The median over the runs, followed by the lowest and the highest."""
    def value(program):
        values = [run[key] for run in program.runs if key in run]
        if not values:
            return None
        return statistics.median(values), min(values), max(values)

    def text(result):
        middle, low, high = result
        return '%s (%s-%s)' % (show(middle), show(low).split()[0], show(high))
    return value, text


def timed_row(label, target, key, show):
    value, text = median_with_range(key, show)
    return Row(label, target, value, text)


def rows(run_count):
    return [
        Row('program size', 'at most 40 KiB (32-bit installer)', file_size, kib, needs_runs=False),
        Row('C++ exception run-time linked in', 'no', exception_runtime,
            lambda linked: 'yes' if linked else 'no', needs_runs=False),
        timed_row('start to main window shown, median of %d (min-max)' % run_count,
                  'none set', 'main window', ms),
        timed_row('peak memory (working set) at main window shown', 'none set', 'peak', mib),
    ]


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def clock_run(env_dir, clock, program, work_dir):
    """One run of the program under window_clock: milestone -> ms, 'peak' -> bytes."""
    titles = [title for _, title in program.milestones]
    with tempfile.TemporaryFile(mode='w+') as output:
        # Output to a file, not a pipe: a Wine service could hold a pipe open.
        subprocess.run([os.path.join(os.path.dirname(__file__), '..', 'tests', 'env', 'in-env'),
                        env_dir, 'wine', clock, windows_path(program.path), str(TIMEOUT_MS)]
                       + titles, cwd=work_dir, stdin=subprocess.DEVNULL, stdout=output,
                       stderr=subprocess.STDOUT, timeout=TIMEOUT_MS / 1000 + 30)
        output.seek(0)
        lines = output.read().splitlines()
    by_title = {title: milestone for milestone, title in program.milestones}
    run = {}
    for line in lines:
        word, _, rest = line.partition(' ')
        if word == 'shown':
            elapsed, _, title = rest.partition(' ')
            run[by_title[title]] = float(elapsed)
        elif word == 'peak_working_set':
            run['peak'] = int(rest)
        elif word in ('timeout', 'ended_before', 'cannot_start'):
            print('note: %s: %s' % (program.name, line), file=sys.stderr)
    return run


def measure(programs, env_dir, clock, run_count):
    runnable = [p for p in programs if p.runnable]
    with tempfile.TemporaryDirectory(prefix='bench-') as work_dir:
        # One run each first, not counted: the first start in a fresh prefix is slower.
        for program in runnable:
            clock_run(env_dir, clock, program, work_dir)
        # Interleaved, so that a slow spell of the machine falls on both alike.
        for _ in range(run_count):
            for program in runnable:
                program.runs.append(clock_run(env_dir, clock, program, work_dir))


def print_table(programs, table):
    header = ['', *[p.name for p in programs], 'target']
    body = []
    for row in table:
        cells = [row.label]
        for program in programs:
            value = row.value(program) if program.runnable or not row.needs_runs else None
            cells.append('-' if value is None else row.show(value))
        cells.append(row.target)
        body.append(cells)
    widths = [max(len(line[i]) for line in [header] + body) for i in range(len(header))]
    for line in [header] + body:
        print('  '.join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--installer32', required=True)
    parser.add_argument('--installer64', required=True)
    parser.add_argument('--bare32', required=True)
    parser.add_argument('--bare64', required=True)
    parser.add_argument('--clock', required=True, help='window_clock.exe')
    parser.add_argument('--env', required=True, help='directory of tests/env/start')
    parser.add_argument('--runs', type=int, default=9)
    args = parser.parse_args()

    main_window = [('main window', MAIN_WINDOW_TITLE)]
    bare_window = [('main window', BARE_WINDOW_TITLE)]
    programs = [
        Program('installer 32-bit', args.installer32, False, main_window),
        Program('installer 64-bit', args.installer64, True, main_window),
        Program('bare 32-bit', args.bare32, False, bare_window),
        Program('bare 64-bit', args.bare64, True, bare_window),
    ]
    measure(programs, args.env, windows_path(args.clock), args.runs)
    print_table(programs, rows(args.runs))
    print('(the 32-bit programs cannot run here: only their sizes are measured)')


if __name__ == '__main__':
    main()
