"""The programs a benchmark runs, the runs it took, and their medians."""
import statistics
from typing import NamedTuple


class Program(NamedTuple):
    name: str
    path: str
    runnable: bool     # only 64-bit programs run on these machines
    window_title: str  # of its main window


class Summary(NamedTuple):
    """One figure over the runs of one program taken one way: median, lowest
    and highest over the runs kept, and how many were kept of how many."""
    median: float
    low: float
    high: float
    kept: int
    taken: int


class Runs:
    """Every run taken, per (way of running, program name): its figures (a
    dict of name -> number) when it was kept, None when it was dropped."""

    def __init__(self):
        self._taken = {}

    def add(self, way, program_name, figures):
        self._taken.setdefault((way, program_name), []).append(figures)

    def summary(self, way, program_name, figure):
        """The Summary of one figure, or None when no run kept gave it."""
        taken = self._taken.get((way, program_name), [])
        values = [run[figure] for run in taken if run and figure in run]
        if not values:
            return None
        return Summary(statistics.median(values), min(values), max(values), len(values),
                       len(taken))
