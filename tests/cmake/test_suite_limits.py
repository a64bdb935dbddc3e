"""The limits every test that runs through cmake/run-test.sh is registered with, read from CTest
itself (ctest --show-only=json-v1 on the build tree's test files):
- QtTest's watchdog has the test's CTest time limit (QTEST_FUNCTION_TIMEOUT, in ms), not its own
  300 s, which a starved watchdog carries across the rows of a test function;
- where this user gets no network namespace, every such test is run one at a time (RUN_SERIAL),
  however many CTest is told to run side by side.

Run by CTest with the ctest program and the build tree as arguments."""
import json
import os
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
                limit = properties.get("TIMEOUT")
                self.assertIsNotNone(limit)
                watchdog = [v.split("=", 1)[1] for v in properties.get("ENVIRONMENT", [])
                            if v.startswith("QTEST_FUNCTION_TIMEOUT=")]
                # The last setting is the one the test gets.
                self.assertTrue(watchdog, "no QTEST_FUNCTION_TIMEOUT")
                self.assertEqual(int(watchdog[-1]), int(float(limit) * 1000))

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
