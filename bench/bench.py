#!/usr/bin/env python3
"""Measures the installer beside bare Win32 programs and the floor, and prints one table.

Run by scripts/bench, which builds the programs and starts the test
environment (virtual display, throwaway Wine prefix). Each row of the table
sets the installer beside one other program: a bare program of ours or the
floor; a program where a row does not apply shows "-". Timed figures are
medians over the runs kept, with the lowest and the highest, and how many
runs were kept of how many were taken. Nothing here passes or fails:
targets are printed, not judged.

The bare programs (clock_runs.py runs them): bare_window opens the
installer's window; bare_dialog then shows dialog 101 from the installer's
resources with DialogBoxParam; bare_road goes on with the installer's file
and process steps. The floor (floor_runs.py runs it): the anchors' road in
bare C Win32 with no C run-time; floor2 loads the dialog hidden first and
builds it again to show it, as our toolkit does, so the targets are set
against floor2, and floor shows what that costs by itself.
"""
import argparse
import os
from typing import NamedTuple, Optional

import clock_runs
import floor_runs
from runs import Program, Runs

MAIN_WINDOW_TITLE = 'RARAD-u Version X T.Venholt QAV,Morvik 2004'
BARE_WINDOW_TITLE = 'Bare Win32 window'
PAYLOAD_SLEEP_SECONDS = 10
SIZE_TARGET = 36 * 1024

MAIN_WINDOW = clock_runs.Scenario('main window')
DRIVE_DIALOG = clock_runs.Scenario('drive dialog', dialog=True)
ROAD = clock_runs.Scenario('road', dialog=True, road=True)
PAYLOAD_SLEEPS = clock_runs.Scenario('payload sleeps', dialog=True, road=True,
                                     payload_sleep=PAYLOAD_SLEEP_SECONDS)


class Pair(NamedTuple):
    """A program in its two builds; None where a build is not made."""
    name: str
    win32: Optional[Program]
    win64: Program


class Row(NamedTuple):
    label: str
    beside: str               # the program the installer stands beside in this row
    installer32: str
    installer64: str
    beside32: str
    beside64: str
    ratio: Optional[float]    # 64-bit installer / the other's 64-bit build
    target: str


def kib(size):
    return '%.1f KiB' % (size / 1024)


def mib(size):
    return '%.1f MiB' % (size / (1024 * 1024))


def ms(value):
    return '%.0f ms' % value


def percent(value):
    return '%.2f%%' % value


class FloorTarget(NamedTuple):
    figure: str
    label: str
    aim: float   # the ratio to floor2 that the 64-bit installer aims at
    show_difference: object


FLOOR_TARGETS = [
    FloorTarget('drive dialog', 'launch to drive dialog', 1.05, lambda v: '%+.0f ms' % v),
    FloorTarget('ended', 'whole road', 1.05, lambda v: '%+.0f ms' % v),
    FloorTarget('peak', 'peak memory', 1.02, lambda v: '%+.0f KiB' % (v / 1024)),
]


def file_size(program):
    return os.path.getsize(program.path)


def exception_runtime(program):
    """True when the C++ exception run-time (terminate handler, demangler,
    unwinder) is linked in, which one stray throwing library call does and
    which costs the program some 200 KiB."""
    with open(program.path, 'rb') as f:
        return b'terminate called after throwing' in f.read()


def static_row(label, installer, beside, target, value, show):
    """A row read off the program files, so of both builds."""
    def cell(program):
        return '-' if program is None else show(value(program))
    return Row(label, beside.name, cell(installer.win32), cell(installer.win64),
               cell(beside.win32), cell(beside.win64), None, target)


def summary_text(summary, show):
    if summary is None:
        return '-'
    low = show(summary.low).rstrip('%').split()[0]
    return '%s (%s-%s) %d/%d' % (show(summary.median), low, show(summary.high), summary.kept,
                                 summary.taken)


def timed_row(runs, label, way, figure, show, installer, beside, target, compare=True):
    """A row of runs, so of the 64-bit builds only."""
    mine = runs.summary(way, installer.win64.name, figure)
    theirs = runs.summary(way, beside.win64.name, figure)
    ratio = mine.median / theirs.median if compare and mine and theirs else None
    return Row(label, beside.name, '-', summary_text(mine, show), '-',
               summary_text(theirs, show), ratio, target)


def clock_rows(runs, installer, bare):
    within = 'within 10% of the bare program'
    return [
        static_row('program size', installer, bare['bare_window'],
                   'at most %s (32-bit installer)' % kib(SIZE_TARGET), file_size, kib),
        static_row('C++ exception run-time linked in', installer, bare['bare_window'], 'no',
                   exception_runtime,
                   lambda linked: 'yes' if linked else 'no'),
        timed_row(runs, 'start to main window shown', MAIN_WINDOW.name, 'main window', ms,
                  installer, bare['bare_window'], within),
        timed_row(runs, 'peak memory (working set) at main window shown', MAIN_WINDOW.name,
                  'peak', mib, installer, bare['bare_window'],
                  'within 5% of the bare program'),
        timed_row(runs, 'start to drive dialog shown', DRIVE_DIALOG.name, 'drive dialog', ms,
                  installer, bare['bare_dialog'], within),
        timed_row(runs, 'start to end of the road, payload ending at once', ROAD.name, 'ended',
                  ms, installer, bare['bare_road'], within),
        timed_row(runs, 'CPU while the payload sleeps %d s' % PAYLOAD_SLEEP_SECONDS,
                  PAYLOAD_SLEEPS.name, 'cpu percent', percent, installer, bare['bare_road'],
                  'under 1% of one core', compare=False),
    ]


def floor_rows(runs, installer, floor2):
    """The rows beside floor2, measured by the anchors' measure.sh."""
    aims = {target.figure: 'within %.0f%% of floor2' % (100 * (target.aim - 1))
            for target in FLOOR_TARGETS}

    def row(label, figure, show):
        return timed_row(runs, label, floor_runs.WAY, figure, show,
                         installer, floor2, aims.get(figure, '-'))
    return [
        row('launch to drive dialog mapped', 'drive dialog', ms),
        row('launch to first window mapped', 'first window', ms),
        row('whole road, launch to exit', 'ended', ms),
        row('peak memory (RSS of the Wine process)', 'peak', mib),
        static_row('program size', installer, floor2, '-', file_size, kib),
    ]


def print_table(rows):
    lines = [['', 'beside', 'installer 32-bit', 'installer 64-bit', 'its 32-bit', 'its 64-bit',
              '64-bit ratio', 'target']]
    for row in rows:
        ratio = '-' if row.ratio is None else '%.3f' % row.ratio
        lines.append([row.label, row.beside, row.installer32, row.installer64, row.beside32,
                      row.beside64, ratio, row.target])
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    for line in lines:
        print('  '.join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())


def floor_notes(runs, installer, floor, floor2):
    """Where each target ends, and what the rest costs."""
    size = file_size(installer.win32)
    notes = ['size: the 32-bit installer is %s, target %s (%+.1f KiB); floor2 32-bit is %s'
             % (kib(size), kib(SIZE_TARGET), (size - SIZE_TARGET) / 1024,
                kib(file_size(floor2.win32)))]
    for target in FLOOR_TARGETS:
        mine, theirs, least = (runs.summary(floor_runs.WAY, pair.win64.name, target.figure)
                               for pair in (installer, floor2, floor))
        if not (mine and theirs and least):
            notes.append('%s: not measured' % target.label)
            continue
        notes.append('%s: the installer ends at %.3f of floor2 (target %.2f): the rest costs %s;'
                     ' floor2 costs %s over floor'
                     % (target.label, mine.median / theirs.median, target.aim,
                        target.show_difference(mine.median - theirs.median),
                        target.show_difference(theirs.median - least.median)))
    return notes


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
    parser.add_argument('--floor', required=True,
                        help='the built anchors folder: measure.sh and out/ with floor*.exe')
    parser.add_argument('--floor-display', required=True, help='X display for measure.sh')
    parser.add_argument('--floor-rounds', type=int, default=3)
    parser.add_argument('--floor-runs', type=int, default=5, help='runs of each program a turn')
    args = parser.parse_args()

    installer = Pair('installer',
                     Program('installer 32-bit', args.installer32, False, MAIN_WINDOW_TITLE),
                     Program('installer 64-bit', args.installer64, True, MAIN_WINDOW_TITLE))
    bare = {
        'bare_window': Pair('bare_window',
                            Program('bare_window 32-bit', args.bare32, False, BARE_WINDOW_TITLE),
                            Program('bare_window 64-bit', args.bare64, True, BARE_WINDOW_TITLE)),
        'bare_dialog': Pair('bare_dialog', None, Program('bare_dialog 64-bit', args.bare_dialog64,
                                                         True, BARE_WINDOW_TITLE)),
        'bare_road': Pair('bare_road', None, Program('bare_road 64-bit', args.bare_road64, True,
                                                     BARE_WINDOW_TITLE)),
    }

    # The floor's main window has the installer's title.
    def floor_pair(name):
        def build(arch, bits):
            path = os.path.join(args.floor, 'out', '%s-%s.exe' % (name, arch))
            return Program('%s %s' % (name, bits), path, bits == '64-bit', MAIN_WINDOW_TITLE)
        return Pair(name, build('i686', '32-bit'), build('x86_64', '64-bit'))
    floor, floor2 = floor_pair('floor'), floor_pair('floor2')

    runs = Runs()
    pairs = [(MAIN_WINDOW, [installer.win64, bare['bare_window'].win64]),
             (DRIVE_DIALOG, [installer.win64, bare['bare_dialog'].win64]),
             (ROAD, [installer.win64, bare['bare_road'].win64])]
    sleep_pairs = [(PAYLOAD_SLEEPS, [installer.win64, bare['bare_road'].win64])]
    clock_runs.measure(runs, pairs, sleep_pairs, args.env, args.clock, args.payload, args.runs,
                       args.sleep_runs)
    floor_runs.measure(runs, [installer.win64, floor2.win64, floor.win64], args.floor,
                       args.floor_display, args.floor_rounds, args.floor_runs)

    print_table(clock_rows(runs, installer, bare) + floor_rows(runs, installer, floor2))
    print('(timed figures: median over the runs kept (lowest-highest), then runs kept/taken)')
    print('(the 32-bit programs cannot run here: only their sizes are measured)')
    print('(CPU: the program\'s user + kernel time, as a share of one core, from the payload\'s'
          ' first record to its last)')
    print('(beside floor2: measured by the anchors\' measure.sh, the installer, floor2 and floor'
          ' taking turns, %d rounds of %d runs each)' % (args.floor_rounds, args.floor_runs))
    for note in floor_notes(runs, installer, floor, floor2):
        print('note: ' + note)


if __name__ == '__main__':
    main()
