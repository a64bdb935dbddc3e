"""The limits every test that runs through cmake/run-test.sh is registered with, read from CTest
itself (ctest --show-only=json-v1 on the build tree's test files):
- the test's CTest time limit counts from the runner's line "run-test: the test starts"
  (TIMEOUT_AFTER_MATCH), so that a wait for the shared loopback's lock is not spent from it; the
  limit until then is longer by that wait;
- QtTest's watchdog has the test's CTest time limit (QTEST_FUNCTION_TIMEOUT, in ms), not its own
  300 s, which a starved watchdog carries across the rows of a test function;
- where this user gets no network namespace, every such test is run one at a time (RUN_SERIAL),
  however many CTest is told to run side by side.

Run by CTest with the ctest program and the build tree as arguments."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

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

    # CTest itself, on two tests registered as the suite's are but with a limit of 4 s, that run
    # through the runner on a shared loopback whose lock another holds for 6 s: the one that
    # takes 2 s passes, and its time is counted from the runner's line; the one that takes 8 s is
    # ended at its limit all the same.
    def test_a_wait_for_the_lock_is_not_spent_from_the_limit(self):
        name, _, properties = next(t for t in self.tests if t[0] == "tst_end_of_shot_kills")
        regex = properties["TIMEOUT_AFTER_MATCH"]["regex"][0]
        with tempfile.TemporaryDirectory() as folder:
            lock = os.path.join(folder, "loopback.lock")
            with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as tests:
                for test, seconds in (("quick", 2), ("slow", 8)):
                    tests.write(f'add_test({test} "{RUNNER}" /bin/sleep {seconds})\n'
                                f'set_tests_properties({test} PROPERTIES TIMEOUT 100 '
                                f'TIMEOUT_AFTER_MATCH "4;{regex}")\n')
            environment = dict(os.environ, TESSALINE_TEST_SHARED_NETWORK="1",
                               TESSALINE_TEST_LOCK_FILE=lock)
            for variable in ("TESSALINE_TEST_NETNS", "TESSALINE_TEST_NETNS_UP",
                             "TESSALINE_TEST_LOOPBACK_LOCKED", "TESSALINE_TEST_REAPER"):
                environment.pop(variable, None)
            holder = subprocess.Popen(["flock", lock, "sh", "-c", "echo held; sleep 6"],
                                      stdout=subprocess.PIPE, text=True)
            try:
                self.assertEqual(holder.stdout.readline(), "held\n")
                run = subprocess.run([CTEST, "--parallel", "2"], cwd=folder, env=environment,
                                     capture_output=True, text=True)
            finally:
                holder.wait()
        quick = re.search(r"quick \.+ *Passed +([0-9.]+) sec", run.stdout)
        self.assertTrue(quick, run.stdout)
        self.assertLess(float(quick.group(1)), 6, run.stdout)
        self.assertRegex(run.stdout, r"slow \.+\*+Timeout")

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
