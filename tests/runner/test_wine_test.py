"""The test runner's own tests: each case's verdict, as scripts/wine-test reports it, must be the
one the case earned, whatever another thread of the process under test writes into its output and
wherever the process ends.

Runs tests/runner/probe/RunnerProbe.cpp (its path in RUNNER_PROBE) under Wine, as the runner runs
every test executable; scripts/test has Wine's server running for it.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wine-test")
PROBE = os.environ.get("RUNNER_PROBE", "")


def run_command(command, cwd=None, timeout=300):
    """Exit code and output (its standard error included) of a command."""
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          cwd=cwd, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def runner(*arguments, cwd=None):
    """Exit code and output of one call of the runner."""
    return run_command([sys.executable, RUNNER] + list(arguments), cwd=cwd)


class RunnerCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(PROBE):
            raise AssertionError("RUNNER_PROBE does not name the probe executable: %r" % PROBE)
        cls.folder = tempfile.TemporaryDirectory(prefix="runner-test-")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_group(self, suite):
        """Runs the table's cases in one process, as CTest's setup entry does; the results file."""
        results = os.path.join(self.folder.name, suite.replace("/", "_") + ".txt")
        code, output = runner("group", "--results", results, PROBE, "--gtest_filter=" + suite + ".*")
        self.assertEqual(code, 0, "the group's process did not start:\n" + output)
        return results

    def assert_reports(self, results, expected):
        """Each case's report: its exit code (0 passed or skipped, 1 failed) and what it says."""
        for case, (code, words) in expected.items():
            with self.subTest(case=case):
                reported, output = runner("report", "--results", results, "--case", case)
                self.assertEqual(reported, code, output)
                self.assertIn(words, output)


class GroupVerdicts(RunnerCase):
    def test_cases_written_into_by_another_thread_report_their_own_verdicts(self):
        results = self.run_group("Verdicts/Chatter")
        # The probe did write into the markers: none of these begins a line.
        with open(results, encoding="utf-8", errors="replace") as stream:
            lines = stream.read().splitlines()
        self.assertFalse([line for line in lines if line.startswith(("[ RUN      ] Verdicts/", "[       OK ] Verdicts/"))])
        self.assert_reports(results, {
            "Verdicts/Chatter.EndsAsItsParameterSays/Passes0": (0, "verdict: passed"),
            "Verdicts/Chatter.EndsAsItsParameterSays/Fails1": (1, "this case fails on purpose"),
            "Verdicts/Chatter.EndsAsItsParameterSays/Skips2": (0, "verdict: skipped"),
            "Verdicts/Chatter.EndsAsItsParameterSays/Passes3": (0, "verdict: passed"),
        })

    def test_a_process_that_ends_inside_a_case_reports_it_unfinished_and_the_later_cases_not_run(self):
        results = self.run_group("Process/Dying")
        self.assert_reports(results, {
            "Process/Dying.EndsAsItsParameterSays/Passes0": (0, "passed"),
            "Process/Dying.EndsAsItsParameterSays/EndsTheProcess1": (1, "never finished"),
            "Process/Dying.EndsAsItsParameterSays/Passes2": (1, "did not run"),
        })

    def test_a_case_whose_group_never_ran_fails(self):
        code, output = runner("report", "--results", os.path.join(self.folder.name, "absent.txt"),
                              "--case", "Verdicts/Chatter.EndsAsItsParameterSays/Passes0")
        self.assertEqual(code, 1, output)


class SingleVerdicts(RunnerCase):
    """One test a process, as CTest runs the tests outside tables."""

    def test_each_test_reports_its_own_verdict(self):
        for case, code, words in [("Single.Passes", 0, "verdict: passed"),
                                  ("Single.Fails", 1, "this case fails on purpose"),
                                  ("Single.Skips", 0, "verdict: skipped")]:
            with self.subTest(case=case):
                reported, output = runner("run", PROBE, "--gtest_filter=" + case, cwd=self.folder.name)
                self.assertEqual(reported, code, output)
                self.assertIn(words, output)


class Discovery(RunnerCase):
    """The CTest entries discovery writes: which cases share a process, and where each reports."""

    def entries(self, *options):
        """The CTest entries discovery writes for the probe: {name: (command, properties)}."""
        # A file of its own each time: discovery keeps a file newer than the executable as it is.
        output = os.path.join(tempfile.mkdtemp(dir=self.folder.name), "probe_tests.cmake")
        code, text = runner("discover", "--executable", PROBE, "--output", output,
                            "--working-directory", self.folder.name,
                            "--results-dir", os.path.join(self.folder.name, "tables"), *options)
        self.assertEqual(code, 0, text)
        entries = {}
        with open(output, encoding="utf-8") as stream:
            for line in stream:
                words = re.findall(r"\[==\[(.*?)\]==\]", line)
                if line.startswith("add_test("):
                    entries[words[0]] = (words[1:], [])
                elif line.startswith("set_tests_properties("):
                    entries[words[0]][1].extend(line.split())
        return entries

    def test_a_suites_cases_share_a_process_unless_it_is_named_heavy_or_isolated(self):
        cases = ["Single.Passes", "Single.Fails", "Single.Skips"]
        for options, shared in [((), True),
                                (("--case-processes", "Chatter,Single"), False),
                                (("--heavy", "Single"), False),
                                (("--isolated", "--launcher", PROBE), False)]:
            with self.subTest(options=options):
                entries = self.entries(*options)
                self.assertEqual("Single.*" in entries, shared)
                for case in cases:
                    command, properties = entries[case]
                    if shared:
                        self.assertEqual(command[3], "report")
                        self.assertIn("[==[%s:Single.*]==]" % os.path.splitext(os.path.basename(PROBE))[0],
                                      " ".join(properties))
                    else:
                        self.assertEqual(command[3], "run")
                        self.assertIn("--gtest_filter=" + case, command)
                # A table keeps its one process whatever the options say of plain suites.
                self.assertIn("Verdicts/Chatter.*", entries)
        entries = self.entries()
        code, output = run_command(entries["Single.*"][0], cwd=self.folder.name)
        self.assertEqual(code, 0, output)
        for case, code, words in [("Single.Passes", 0, "verdict: passed"),
                                  ("Single.Fails", 1, "this case fails on purpose"),
                                  ("Single.Skips", 0, "verdict: skipped")]:
            with self.subTest(case=case):
                reported, output = run_command(entries[case][0], timeout=60)
                self.assertEqual(reported, code, output)
                self.assertIn(words, output)

    def test_each_part_of_a_split_table_runs_its_own_cases_and_every_case_reports_its_verdict(self):
        entries = self.entries("--processes", "Chatter=2")
        parts = sorted(name for name in entries if name.startswith("Verdicts/Chatter.*"))
        self.assertEqual(parts, ["Verdicts/Chatter.*/part1of2", "Verdicts/Chatter.*/part2of2"])
        self.assertIn("Process/Dying.*", entries, "a table not named keeps one process")
        cases = ["Verdicts/Chatter.EndsAsItsParameterSays/" + name
                 for name in ("Passes0", "Fails1", "Skips2", "Passes3")]
        filters = [[word for word in entries[part][0] if word.startswith("--gtest_filter=")] for part in parts]
        self.assertEqual(filters, [["--gtest_filter=" + ":".join(cases[:2])], ["--gtest_filter=" + ":".join(cases[2:])]])
        for part in parts:
            command = entries[part][0]
            code, output = run_command(command, cwd=self.folder.name)
            self.assertEqual(code, 0, output)
        expected = {cases[0]: (0, "verdict: passed"), cases[1]: (1, "this case fails on purpose"),
                    cases[2]: (0, "verdict: skipped"), cases[3]: (0, "verdict: passed")}
        for index, case in enumerate(cases):
            with self.subTest(case=case):
                command = entries[case][0]
                part = parts[index // 2]
                # The report waits for its own part's run, and reads that part's results.
                area = os.path.splitext(os.path.basename(PROBE))[0]
                self.assertIn("[==[%s:%s]==]" % (area, part), " ".join(entries[case][1]))
                self.assertIn(entries[part][0][entries[part][0].index("--results") + 1], command)
                code, output = run_command(command, timeout=60)
                self.assertEqual(code, expected[case][0], output)
                self.assertIn(expected[case][1], output)


if __name__ == "__main__":
    unittest.main()
