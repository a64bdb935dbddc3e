"""cmake/run-test.sh, the runner of every test: the programs a test starts end with it, whether it
ends by itself or CTest kills it on a time-out; on the machine's shared loopback one test runs at
a time, whoever started it; where the machine gives network namespaces, each test gets its own.

The tests here start the runner on small shell scripts that stand in for a test and its
simulators, and wait for what each script reports through files, never for a time."""
import os
import signal
import subprocess
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "..", "..", "cmake", "run-test.sh")
# A limit for a runner or script that is broken, never reached by one that works.
LIMIT_S = 120


def state_of(pid):
    """The state letter of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def running(pid):
    return state_of(pid) not in (None, "Z", "X")


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if fields[1] == str(pid):
            found.append(int(entry))
    return found


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except (FileNotFoundError, ProcessLookupError):
        return None


def kill_tree_as_ctest_does(pid):
    """CTest's kill of a test on a time-out (kwsys's kwsysProcessKill, which cmsysProcess_KillPID
    runs): the process is stopped so that it makes no more children, the children found by their
    parent id in /proc are killed the same way, then the process itself."""
    try:
        os.kill(pid, signal.SIGSTOP)
    except ProcessLookupError:
        return
    for child in children_of(pid):
        kill_tree_as_ctest_does(child)
    os.kill(pid, signal.SIGKILL)


def wait_for(condition, what):
    deadline = time.monotonic() + LIMIT_S
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"never came: {what}")
        time.sleep(0.02)


class test_runner(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        self.environment = dict(os.environ)
        # The lock of these tests' own shared loopback, not the machine's.
        self.environment["TESSALINE_TEST_LOCK_FILE"] = os.path.join(self.dir, "loopback.lock")
        for name in ("TESSALINE_TEST_NETNS", "TESSALINE_TEST_NETNS_UP",
                     "TESSALINE_TEST_SHARED_NETWORK", "TESSALINE_TEST_LOOPBACK_LOCKED",
                     "TESSALINE_TEST_REAPER"):
            self.environment.pop(name, None)
        self.peers = []
        self.runners = []

    def tearDown(self):
        # What a failed test left behind: its runners, and the simulators they did not end.
        for runner in self.runners:
            if runner.poll() is None:
                kill_tree_as_ctest_does(runner.pid)
                runner.communicate()
        for pid in self.peers:
            if running(pid):
                os.kill(pid, signal.SIGKILL)
        self.scratch.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def script(self, name, body):
        path = self.path(name)
        with open(path, "w") as out:
            out.write("#!/bin/bash\n" + textwrap.dedent(body))
        os.chmod(path, 0o755)
        return path

    def start(self, program, *arguments, environment=None):
        runner = subprocess.Popen([RUNNER, program, *arguments],
                                  env=environment or self.environment, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        self.runners.append(runner)
        return runner

    # A test that starts its simulators: one it waits for, one whose parent ended before it
    # (a program that went to the background), one in a session of its own; their ids in a file.
    # Their output goes elsewhere, so that the runner's output ends with the runner.
    def peers_script(self, then):
        return self.script("test.sh", f"""\
            exec >/dev/null 2>&1
            sleep 3600 &
            direct=$!
            bash -c 'sleep 3600 & echo $! > "{self.path('orphan')}"'
            setsid bash -c 'echo $$ > "{self.path('launcher')}"
                sleep 3600 & echo $! > "{self.path('session')}"' &
            while [ ! -s "{self.path('session')}" ]; do sleep 0.02; done
            echo "$direct $(cat "{self.path('orphan')}") $(cat "{self.path('session')}")" \\
                > "{self.path('peers.new')}"
            mv "{self.path('peers.new')}" "{self.path('peers')}"
            {then}
            """)

    def read_peers(self):
        with open(self.path("peers")) as peers:
            found = [int(pid) for pid in peers.read().split()]
        self.peers += found
        return found

    def test_the_programs_a_test_leaves_running_end_with_it(self):
        for ending, status in (("exit 3", 3), ("kill -ABRT $$", 128 + signal.SIGABRT)):
            with self.subTest(ending=ending):
                for name in ("peers", "orphan", "session"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                runner = self.start(self.peers_script(ending))
                _, errors = runner.communicate(timeout=LIMIT_S)
                self.assertEqual(runner.returncode, status, errors)
                peers = self.read_peers()
                self.assertEqual(len(peers), 3)
                left = [pid for pid in peers if running(pid)]
                self.assertEqual(left, [], errors)
                self.assertIn("run-test: ending what the test left running:", errors)

    def test_a_test_killed_on_a_time_out_takes_its_programs_along(self):
        runner = self.start(self.peers_script("sleep 3600"))
        wait_for(lambda: os.path.exists(self.path("peers")), "the test's simulators")
        peers = self.read_peers()
        self.assertTrue(all(running(pid) for pid in peers))
        # The program that started the one in a session of its own has ended, as a launcher that
        # puts a program in the background does. (One that is ending while CTest walks the tree
        # hands its child over to a parent whose children CTest has already listed.)
        with open(self.path("launcher")) as launcher:
            launcher_pid = int(launcher.read())
        wait_for(lambda: not running(launcher_pid), "the end of the launcher")
        kill_tree_as_ctest_does(runner.pid)
        runner.communicate(timeout=LIMIT_S)
        # A killed program may still be on its way out; one that was not killed stays.
        wait_for(lambda: not any(running(pid) for pid in peers), "the end of the simulators")

    def test_on_the_shared_loopback_one_test_runs_at_a_time(self):
        shared = dict(self.environment, TESSALINE_TEST_SHARED_NETWORK="1")
        # The first test also starts a second test process of its own through the runner, as
        # tst_companion_isolation does: that one does not wait for the lock its parent holds.
        first = self.script("first.sh", f"""\
            [ "$TESSALINE_TEST_NETNS" = shared ] || exit 7
            "{RUNNER}" bash -c 'touch "{self.path('nested ran')}"' || exit 8
            touch "{self.path('first started')}"
            while [ ! -e "{self.path('release')}" ]; do sleep 0.02; done
            """)
        second = self.script("second.sh", f"""\
            touch "{self.path('second started')}"
            """)
        runner_1 = self.start(first, environment=shared)
        wait_for(lambda: os.path.exists(self.path("first started")), "the first test")
        self.assertTrue(os.path.exists(self.path("nested ran")))
        runner_2 = self.start(second, environment=shared)
        # The second runner waits in flock for the lock the first one holds.
        wait_for(lambda: "flock" in [name_of(child) for child in children_of(runner_2.pid)],
                 "the second runner waiting for the lock")
        self.assertFalse(os.path.exists(self.path("second started")))
        with open(self.path("release"), "w"):
            pass
        _, errors_1 = runner_1.communicate(timeout=LIMIT_S)
        self.assertEqual(runner_1.returncode, 0, errors_1)
        _, errors_2 = runner_2.communicate(timeout=LIMIT_S)
        self.assertEqual(runner_2.returncode, 0, errors_2)
        self.assertTrue(os.path.exists(self.path("second started")))

    def test_a_namespace_of_its_own_where_the_machine_gives_one(self):
        can = subprocess.run([RUNNER, "--can-isolate"], env=self.environment)
        if can.returncode != 0:
            self.skipTest("this machine gives this user no network namespace")
        probe = self.script("probe.sh", """\
            echo "$TESSALINE_TEST_NETNS $(readlink /proc/self/ns/net)"
            ip -o link show up | grep -c .
            """)
        runner = self.start(probe)
        output, errors = runner.communicate(timeout=LIMIT_S)
        self.assertEqual(runner.returncode, 0, errors)
        lines = output.split("\n")
        netns, namespace = lines[0].split()
        self.assertEqual(netns, "private")
        self.assertNotEqual(namespace, os.readlink("/proc/self/ns/net"))
        # Nothing but its loopback, and that one up.
        self.assertEqual(lines[1], "1")


if __name__ == "__main__":
    unittest.main()
