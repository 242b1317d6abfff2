#!/usr/bin/env python3
"""Prints the id of every test of the high-score service's test modules (test_*.py), one a line."""
import sys
import unittest
from pathlib import Path


def ids(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from ids(item)
        else:
            yield item.id()


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    sys.path.insert(0, str(here))
    suite = unittest.TestLoader().discover(str(here), pattern="test_*.py", top_level_dir=str(here))
    found = list(ids(suite))
    # A module that does not import shows up as a failed test of its own, not as a test.
    broken = [name for name in found if name.startswith("unittest.loader.")]
    if broken or not found:
        print("cannot list the tests: %s" % (broken or "none found"), file=sys.stderr)
        sys.exit(1)
    print("\n".join(found))
