"""Runs of the 64-bit installer and the floor programs under the anchors'
measure.sh, which times each the same way: launch to the first X map of
the drive dialog and of any window, the whole road with the dialog answered
by keys, and the peak memory of the Wine process running it. Each run is
checked there (exit code 0, the four sub-folders, the payload ran, its copy
gone); a run that fails a check is dropped here.

The programs take turns, a few runs at a time, so that a slow spell of the
machine falls on all alike: single figures drift 15 to 25% on these shared
machines.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

WAY = 'floor road'
FIGURES = {'dialog_ms': 'drive dialog', 'first_map_ms': 'first window',
           'total_ms': 'ended', 'maxrss_kb': 'peak'}
RUN_LINE = re.compile(r'^# run \d+: (.*)$')


def figures_of(line):
    """A run's figures from its line, or None when measure.sh failed it."""
    if 'FAILED' in line:
        return None
    fields = dict(re.findall(r'(\w+)=(\S+)', line))
    figures = {figure: float(fields[field]) for field, figure in FIGURES.items()
               if fields.get(field, 'NA') != 'NA'}
    if 'peak' in figures:
        figures['peak'] *= 1024
    return figures


def measure_turn(measure_script, program, run_count, work_dir, display):
    """One turn of measure.sh: the figures of each of its counted runs."""
    env = dict(os.environ, ANCHORS_TMP=work_dir, ANCHORS_DISPLAY=display)
    finished = subprocess.run([measure_script, '-N', str(run_count), program.path], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
    taken = []
    for line in finished.stdout.splitlines():
        found = RUN_LINE.match(line)
        if found:
            figures = figures_of(found.group(1))
            if figures is None:
                print('note: %s, %s run dropped: %s' % (program.name, WAY, line), file=sys.stderr)
            taken.append(figures)
    if len(taken) != run_count:
        print('note: %s: measure.sh ended with %d of %d runs (exit code %d):\n%s%s'
              % (program.name, len(taken), run_count, finished.returncode, finished.stdout,
                 finished.stderr), file=sys.stderr)
        taken += [None] * (run_count - len(taken))
    return taken


def measure(runs, programs, anchors_dir, display, rounds, runs_per_turn):
    """Adds to runs, per program, rounds * runs_per_turn runs, the programs
    taking turns in each round."""
    measure_script = os.path.join(anchors_dir, 'measure.sh')
    # Short, so that the start folder fits the installer's 80-character field.
    work_dir = tempfile.mkdtemp(prefix='bench-anchors-', dir='/tmp')
    try:
        for _ in range(rounds):
            for program in programs:
                for figures in measure_turn(measure_script, program, runs_per_turn, work_dir,
                                            display):
                    runs.add(WAY, program.name, figures)
    finally:
        shutil.rmtree(work_dir, ignore_errors=True)
