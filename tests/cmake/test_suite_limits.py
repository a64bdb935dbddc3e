"""The limits every test that runs through cmake/run-test.sh is registered with, read from CTest
itself (ctest --show-only=json-v1 on the build tree's test files):
- the test's CTest time limit counts from the runner's line "run-test: the test starts"
  (TIMEOUT_AFTER_MATCH), so that a wait for the shared loopback's lock is not spent from it; the
  limit until then is longer by that wait;
- QtTest's watchdog has the test's CTest time limit (QTEST_FUNCTION_TIMEOUT, in ms), not its own
  300 s, which a starved watchdog carries across the rows of a test function;
- where this user gets no network namespace, every such test is run one at a time (RUN_SERIAL),
  however many CTest is told to run side by side;
- run by CTest itself, in every mode the runner has (its namespaces, a user namespace, none, the
  shared network asked for), such a test is ended at its limit counted from the runner's line,
  whatever the runner wrote before it, and the lock's wait is not spent from it; the runner that
  CTest killed leaves nothing behind.

Run by CTest with the ctest program and the build tree as arguments."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import runner_modes

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "..", "cmake", "run-test.sh")
CTEST = sys.argv[1] if len(sys.argv) > 2 else "ctest"
BUILD = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()


def registered_tests():
    # CTest writes its Testing/ folder wherever it runs, also for --show-only: it is asked in a
    # copy of the build tree's test files, not beside the run this test is part of.
    with tempfile.TemporaryDirectory() as copy:
        for folder, _, files in os.walk(BUILD):
            if "CTestTestfile.cmake" in files:
                target = os.path.join(copy, os.path.relpath(folder, BUILD))
                os.makedirs(target, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
        listing = subprocess.run([CTEST, "--show-only=json-v1"], cwd=copy, check=True,
                                 capture_output=True, text=True)
    tests = []
    for test in json.loads(listing.stdout)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append((test["name"], test.get("command", []), properties))
    return tests


# What the runner writes when the test starts (see tests/cmake/test_run_test.py).
RUNNER_STARTS = "run-test: the test starts"


def after_match(properties):
    """The time limit counted from the runner's line, in seconds."""
    match = properties.get("TIMEOUT_AFTER_MATCH")
    return float(match["timeout"]) if match else None


def through_the_runner(command):
    return any(os.path.basename(part) == "run-test.sh" for part in command)


# The limit of the tests run here through CTest, counted from the runner's line: far above what
# the runner's own start and end take on a machine whose every core is busy several times over
# (0.3 to 2.5 s with three busy loops a core).
LIMIT_S = 20
# Their CTest limit until that line: five times what the longest wait for the lock takes here.
BEFORE_S = 300
# A limit for what comes of itself, never reached where it works.
LIMIT_WAIT_S = 120


class in_every_mode:
    """One CTest run, in every mode the runner has here, of two tests a mode registered with the
    suite's expression and a limit of LIMIT_S: "quick", whose work ends at once, and "hang", whose
    work never ends. In the modes that take the shared loopback's lock, the lock (a file of this
    run's) is held until both of that mode's runners wait for it, and LIMIT_S and more after
    that: each waits longer than its limit."""

    def __init__(self, regex, folder):
        self.folder = folder
        # As CMake writes it in a test file.
        regex = regex.replace("\\", "\\\\").replace("\n", "\\n")
        self.modes = []
        self.skipped = {}
        environments = {}
        for mode in runner_modes.MODES:
            environment = runner_modes.environment_for(mode, os.path.join(folder, "stand-ins"))
            if environment is None:
                self.skipped[mode] = f"this machine gives this user no {mode}"
                continue
            self.modes.append(mode)
            for sub in ("tmp", "scratch", "reports"):
                os.makedirs(os.path.join(folder, mode, sub))
            environments[mode] = dict(
                environment, TMPDIR=os.path.join(folder, mode, "tmp"),
                TESSALINE_TEST_SCRATCH_ROOT=os.path.join(folder, mode, "scratch"),
                TESSALINE_TEST_LOCK_FILE=os.path.join(folder, mode, "loopback.lock"))
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as tests:
            for mode in self.modes:
                variables = ";".join(f"{k}={v}" for k, v in environments[mode].items())
                for work, then in (("quick", "exit 0"), ("hang", "exec sleep infinity")):
                    name = f"{mode}_{work}"
                    report = os.path.join(folder, mode, "reports", work)
                    script = f'{runner_modes.REPORT_COMMAND} > "$0"; {then}'
                    tests.write(f'add_test({name} "{RUNNER}" /bin/sh -c [[{script}]] "{report}")\n'
                                f'set_tests_properties({name} PROPERTIES TIMEOUT {BEFORE_S} '
                                f'TIMEOUT_AFTER_MATCH "{LIMIT_S};{regex}" '
                                f'ENVIRONMENT "{variables}")\n')
        environment = dict(os.environ)
        for variable in ("TESSALINE_TEST_NETNS", "TESSALINE_TEST_NETNS_UP",
                         "TESSALINE_TEST_LOOPBACK_LOCKED", "TESSALINE_TEST_REAPER",
                         "TESSALINE_TEST_SCRATCH", "TESSALINE_TEST_SHARED_NETWORK"):
            environment.pop(variable, None)
        holders = {}
        ctest = None
        try:
            for mode in runner_modes.LOCKED_MODES:
                if mode in self.modes:
                    lock = environments[mode]["TESSALINE_TEST_LOCK_FILE"]
                    holders[mode] = subprocess.Popen(
                        ["flock", lock, "sh", "-c", "echo held; exec cat >/dev/null"],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                    if holders[mode].stdout.readline() != "held\n":
                        raise AssertionError(f"the lock of {mode} was not taken")
            with open(os.path.join(folder, "ctest.log"), "w") as log:
                ctest = subprocess.Popen(
                    [CTEST, "--verbose", "--parallel", str(2 * len(self.modes))], cwd=folder,
                    env=environment, stdout=log, stderr=subprocess.STDOUT)
            for mode, holder in holders.items():
                lock = environments[mode]["TESSALINE_TEST_LOCK_FILE"]
                deadline = time.monotonic() + LIMIT_WAIT_S
                while len(waiting_for(lock, holder.pid)) < 2:
                    if time.monotonic() > deadline or ctest.poll() is not None:
                        raise AssertionError(f"the runners of {mode} never waited for the lock")
                    time.sleep(0.05)
            # Not a wait for an event: how long the lock stays held once they wait for it.
            time.sleep(LIMIT_S + 10)
        finally:
            for holder in holders.values():
                holder.stdin.close()
                holder.wait()
            # Each test ends by itself, at the latest on CTest's limit until the runner's line.
            if ctest is not None:
                ctest.wait()
        with open(os.path.join(folder, "ctest.log")) as log:
            self.output = log.read()
        numbers = dict(re.findall(r"Test +#(\d+): (\w+)", self.output))
        self.lines = {name: "" for name in numbers.values()}
        for number, line in re.findall(r"^(\d+): (.*)$", self.output, re.M):
            if number in numbers:
                self.lines[numbers[number]] += line + "\n"
        self.results = {name: (status, float(seconds)) for name, status, seconds in re.findall(
            r"Test +#\d+: (\w+) \.+[ *]*(Passed|Timeout|Failed)[^0-9]*([0-9.]+) sec", self.output)}
        self.reports = {}
        for mode in self.modes:
            for work in ("quick", "hang"):
                report = os.path.join(folder, mode, "reports", work)
                if os.path.exists(report):
                    with open(report) as lines:
                        self.reports[f"{mode}_{work}"] = lines.read()


def waiting_for(lock, holder):
    """The flock processes of runners that wait for `lock` (flock ends once it holds it)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == holder:
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                if comm.read().strip() != "flock":
                    continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                variables = environ.read().split(b"\0")
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            continue
        if f"TESSALINE_TEST_LOCK_FILE={lock}".encode() in variables:
            found.append(int(entry))
    return found


_run = None


def run_in_every_mode(case):
    """The run of in_every_mode, made once for the tests that read it (or its failure)."""
    global _run
    if _run is None:
        _, _, properties = next(t for t in case.tests if t[0] == "tst_end_of_shot_kills")
        folder = tempfile.TemporaryDirectory()
        try:
            _run = in_every_mode(properties["TIMEOUT_AFTER_MATCH"]["regex"][0], folder.name)
            _run.keep = folder
        except Exception as error:
            _run = error
    if isinstance(_run, Exception):
        raise _run
    return _run


class suite_limits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tests = [t for t in registered_tests() if through_the_runner(t[1])]

    def test_the_suite_is_listed(self):
        names = [name for name, _, _ in self.tests]
        for name in ("tst_end_of_shot_kills", "tst_companion_isolation",
                     "tst_monitor_profile_helper_x11"):
            self.assertIn(name, names)

    def test_the_watchdog_has_the_time_limit_of_ctest(self):
        for name, _, properties in self.tests:
            with self.subTest(test=name):
                limit = after_match(properties)
                self.assertIsNotNone(limit, "no TIMEOUT_AFTER_MATCH")
                watchdog = [v.split("=", 1)[1] for v in properties.get("ENVIRONMENT", [])
                            if v.startswith("QTEST_FUNCTION_TIMEOUT=")]
                # The last setting is the one the test gets.
                self.assertTrue(watchdog, "no QTEST_FUNCTION_TIMEOUT")
                self.assertEqual(int(watchdog[-1]), int(limit * 1000))

    def test_the_time_limit_counts_once_the_runner_starts_the_test(self):
        for name, _, properties in self.tests:
            with self.subTest(test=name):
                match = properties.get("TIMEOUT_AFTER_MATCH")
                self.assertIsNotNone(match)
                # The line the runner writes once the test holds all it waited for, and no line
                # of the test's own that merely quotes it.
                self.assertTrue(re.search(match["regex"][0], RUNNER_STARTS + "\n"), match)
                self.assertFalse(re.search(match["regex"][0], "QDEBUG : " + RUNNER_STARTS))
                # Until then the wait for the lock has an hour at least.
                self.assertGreaterEqual(float(properties["TIMEOUT"]), match["timeout"] + 3600)

    # CTest itself, on tests registered with the suite's expression, in every mode the runner
    # has (see run_in_every_mode): where the test waits for the shared loopback's lock, one that
    # waited longer than its limit and ends at once passes; one that never ends is ended at its
    # limit all the same.
    def test_a_wait_for_the_lock_is_not_spent_from_the_limit(self):
        run = run_in_every_mode(self)
        for mode in runner_modes.LOCKED_MODES:
            with self.subTest(mode=mode):
                self.assertIn(mode, run.modes, run.skipped.get(mode))
                self.assertEqual(run.results[f"{mode}_quick"][0], "Passed", run.output)
                self.assertEqual(run.results[f"{mode}_hang"][0], "Timeout", run.output)

    # A test that hangs outside a QtTest function, where no watchdog of QtTest's ends it, is
    # ended at its limit counted from the runner's line, in every mode the runner has, also
    # where the runner writes a line of its own before that one.
    def test_a_test_that_hangs_is_ended_at_its_limit_in_every_mode(self):
        run = run_in_every_mode(self)
        for mode in runner_modes.MODES:
            with self.subTest(mode=mode):
                if mode not in run.modes:
                    self.skipTest(run.skipped[mode])
                for work in ("quick", "hang"):
                    name = f"{mode}_{work}"
                    self.assertIn(name, run.reports, run.output)
                    self.assertEqual(runner_modes.mode_of(run.reports[name], run.lines[name]),
                                     mode, run.lines[name])
                    # CTest took the runner's line: the limit counts from there.
                    self.assertIn(f"Test timeout changed to {LIMIT_S}", run.lines[name])
                status, seconds = run.results[f"{mode}_hang"]
                self.assertEqual(status, "Timeout", run.output)
                # CTest counts the time from the line too: a test ended by the limit that holds
                # until the line comes would show that limit.
                self.assertLess(seconds, BEFORE_S, run.output)

    # The runner that CTest killed on its time-out leaves nothing: neither its private folders
    # nor anything on the file system of its namespace.
    def test_a_test_ended_at_its_limit_leaves_nothing_behind(self):
        run = run_in_every_mode(self)
        for mode in run.modes:
            with self.subTest(mode=mode):
                for folder in ("tmp", "scratch"):
                    left = os.path.join(run.folder, mode, folder)
                    # The folders' remover runs on after CTest is done with the runner.
                    deadline = time.monotonic() + LIMIT_WAIT_S
                    while os.listdir(left) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertEqual(os.listdir(left), [], folder)

    def test_without_namespaces_one_test_at_a_time(self):
        if subprocess.run([RUNNER, "--can-isolate"]).returncode == 0:
            for name, _, properties in self.tests:
                with self.subTest(test=name):
                    # Side by side in namespaces of their own: nothing holds them back.
                    self.assertFalse(properties.get("RUN_SERIAL", False))
            return
        for name, _, properties in self.tests:
            with self.subTest(test=name):
                self.assertTrue(properties.get("RUN_SERIAL", False))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
