"""cmake/run-test.sh, the runner of every test: the programs a test starts end with it, whether it
ends by itself or CTest kills it on a time-out; on the machine's shared loopback one test runs at
a time, whoever started it, and the test's time starts once it holds the lock; where the machine
gives namespaces, each test gets a network and a mount namespace of its own, also as an ordinary
user (where the suite runs as root, the runner is run as the user "nobody" too), and what it
mounted and its private folders go with it when it is killed; without a namespace its private
folders go all the same; the descriptors the runner keeps for itself (the remover's pipe, the
lock) do not reach the test.

The tests here start the runner on small shell scripts that stand in for a test and its
simulators, and wait for what each script reports through files, never for a time."""
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import textwrap
import time
import unittest

import runner_modes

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


# The line after which CTest counts a test's time limit (TIMEOUT_AFTER_MATCH).
STARTS = "run-test: the test starts"


def ordinary_user():
    """(uid, gid) of a user without privileges to run the runner as: this process's own where it
    is not root, else "nobody"'s. None where root cannot become another user (root of a user
    namespace that maps no other)."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    nobody = pwd.getpwnam("nobody")
    with open("/proc/self/uid_map") as uid_map:
        for line in uid_map:
            inside, _, count = (int(field) for field in line.split())
            if inside <= nobody.pw_uid < inside + count:
                return nobody.pw_uid, nobody.pw_gid
    return None


def as_user(user):
    """What makes a child process run as `user` (see ordinary_user)."""
    if user is None or user == (os.getuid(), os.getgid()):
        return None
    uid, gid = user

    def drop():
        os.setgroups([])
        os.setgid(gid)
        os.setuid(uid)
    return drop


def machine_gives_namespaces(options, user=None):
    """Whether unshare with `options` gives `user` a network namespace with its loopback up here,
    asked of unshare itself, not of the runner."""
    try:
        return subprocess.run(["unshare", *options, "--", "ip", "link", "set", "lo", "up"],
                              preexec_fn=as_user(user), cwd="/", stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=LIMIT_S).returncode == 0
    except FileNotFoundError:
        return False


def mount_namespace_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/ns/mnt")
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


def processes_in(namespace):
    return [entry for entry in os.listdir("/proc")
            if entry.isdigit() and mount_namespace_of(entry) == namespace]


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
        # The file systems of these tests' namespaces on a folder of their own, so that what a
        # killed one left behind there shows.
        self.environment["TESSALINE_TEST_SCRATCH_ROOT"] = os.path.join(self.dir, "scratch")
        for name in ("TESSALINE_TEST_NETNS", "TESSALINE_TEST_NETNS_UP",
                     "TESSALINE_TEST_SHARED_NETWORK", "TESSALINE_TEST_LOOPBACK_LOCKED",
                     "TESSALINE_TEST_REAPER", "TESSALINE_TEST_SCRATCH"):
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

    def start(self, program, *arguments, environment=None, user=None, errors=subprocess.PIPE,
              runner_path=RUNNER):
        runner = subprocess.Popen([runner_path, program, *arguments],
                                  env=environment or self.environment, stdout=subprocess.PIPE,
                                  stderr=errors, text=True, preexec_fn=as_user(user),
                                  cwd="/" if as_user(user) else None)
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
        # What the second runner writes to standard error, where CTest reads it while it runs.
        with open(self.path("second errors"), "w") as second_errors:
            runner_2 = self.start(second, environment=shared, errors=second_errors)
        # The second runner waits in flock for the lock the first one holds, and its test's time
        # has not started.
        wait_for(lambda: "flock" in [name_of(child) for child in children_of(runner_2.pid)],
                 "the second runner waiting for the lock")
        self.assertFalse(os.path.exists(self.path("second started")))
        with open(self.path("second errors")) as second_errors:
            self.assertNotIn(STARTS, second_errors.read())
        with open(self.path("release"), "w"):
            pass
        _, errors_1 = runner_1.communicate(timeout=LIMIT_S)
        self.assertEqual(runner_1.returncode, 0, errors_1)
        self.assertIn(STARTS + "\n", errors_1)
        runner_2.communicate(timeout=LIMIT_S)
        with open(self.path("second errors")) as second_errors:
            errors_2 = second_errors.read()
        self.assertEqual(runner_2.returncode, 0, errors_2)
        self.assertTrue(os.path.exists(self.path("second started")))
        self.assertIn(STARTS + "\n", errors_2)

    # A test in a namespace of its own: the network's, with nothing but its loopback, up; and the
    # mount namespace's, where it mounts a small file system as small_disk does and finds its
    # private folders on a file system of their own. Run as `user` (None: as this process).
    def check_a_namespace_of_its_own(self, user=None):
        folder = self.dir
        environment = self.environment
        runner_path = RUNNER
        if as_user(user):
            # A folder the user can read, with the lock of these tests' shared loopback in it, for
            # a runner that would fall back to it.
            folder = tempfile.mkdtemp(dir="/tmp")
            self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
            os.chmod(folder, 0o755)
            lock = os.path.join(folder, "loopback.lock")
            with open(lock, "w"):
                pass
            os.chmod(lock, 0o644)
            scratch = os.path.join(folder, "scratch")
            os.mkdir(scratch)
            os.chmod(scratch, 0o1777)
            environment = dict(environment, TMPDIR="/tmp", TESSALINE_TEST_LOCK_FILE=lock,
                               TESSALINE_TEST_SCRATCH_ROOT=scratch)
            # A copy of the runner the user can read: the source tree may lie in root's home.
            runner_path = os.path.join(folder, "run-test.sh")
            shutil.copy(RUNNER, runner_path)
            os.chmod(runner_path, 0o755)
        probe = os.path.join(folder, "probe.sh")
        with open(probe, "w") as out:
            out.write(textwrap.dedent("""\
                #!/bin/bash
                echo "$TESSALINE_TEST_NETNS $(readlink /proc/self/ns/net)"
                ip -o link show up | grep -c .
                readlink /proc/self/ns/mnt
                findmnt -n -o FSTYPE --target "$HOME"
                mkdir "$TMPDIR/small" && mount -t tmpfs -o size=64k tmpfs "$TMPDIR/small" \\
                    && findmnt -n -o FSTYPE,SIZE --target "$TMPDIR/small"
                """))
        os.chmod(probe, 0o755)
        runner = self.start(probe, environment=environment, user=user, runner_path=runner_path)
        output, errors = runner.communicate(timeout=LIMIT_S)
        self.assertEqual(runner.returncode, 0, errors)
        lines = output.split("\n")
        netns, namespace = lines[0].split()
        self.assertEqual(netns, "private", errors)
        self.assertNotEqual(namespace, os.readlink("/proc/self/ns/net"))
        # Nothing but its loopback, and that one up.
        self.assertEqual(lines[1], "1")
        self.assertNotEqual(lines[2], os.readlink("/proc/self/ns/mnt"))
        self.assertEqual(lines[3], "tmpfs")
        self.assertEqual(lines[4].split(), ["tmpfs", "64K"], errors)
        self.assertIn(STARTS + "\n", errors)

    def test_a_namespace_of_its_own_where_the_machine_gives_one(self):
        if os.geteuid() != 0 or not machine_gives_namespaces(["--net"]):
            self.skipTest("this machine gives this user no network namespace as root")
        self.check_a_namespace_of_its_own()

    # The way of an ordinary user, through a user namespace: run as that user also where the
    # suite runs as root.
    def test_a_namespace_of_its_own_for_an_ordinary_user(self):
        user = ordinary_user()
        if user is None:
            self.skipTest("root of a user namespace of one user: no ordinary user to run as")
        if not machine_gives_namespaces(["--user", "--map-root-user", "--net"], user):
            self.skipTest("this machine gives an ordinary user no user namespace")
        self.check_a_namespace_of_its_own(user)

    # CTest kills a test in the middle of a row that filled a small file system it mounted:
    # neither that file system nor the runner's private folders are left behind, since they were
    # the test's namespace's.
    def test_a_test_killed_on_a_time_out_leaves_no_file_system(self):
        if not machine_gives_namespaces(["--net"]) and not machine_gives_namespaces(
                ["--user", "--map-root-user", "--net"]):
            self.skipTest("this machine gives this user no namespace")
        test = self.script("test.sh", f"""\
            mkdir "$TMPDIR/small" && mount -t tmpfs -o size=4m tmpfs "$TMPDIR/small" || exit 9
            cat /dev/zero > "$TMPDIR/small/filler" 2>/dev/null
            echo "$HOME" > "{self.path('home')}"
            readlink /proc/self/ns/mnt > "{self.path('namespace')}"
            sleep 3600
            """)
        runner = self.start(test)
        wait_for(lambda: os.path.exists(self.path("namespace"))
                 and os.path.getsize(self.path("namespace")) > 0, "the test's full disk")
        with open(self.path("namespace")) as namespace_file:
            namespace = namespace_file.read().strip()
        with open(self.path("home")) as home_file:
            home = home_file.read().strip()
        self.assertTrue(processes_in(namespace))
        kill_tree_as_ctest_does(runner.pid)
        runner.communicate(timeout=LIMIT_S)
        # The namespace ends with its last process, and its mounts with it.
        wait_for(lambda: not processes_in(namespace), "the end of the test's namespace")
        with open("/proc/self/mountinfo") as mounts:
            self.assertNotIn(os.path.dirname(home), mounts.read())
        scratch = self.environment["TESSALINE_TEST_SCRATCH_ROOT"]
        self.assertEqual(os.listdir(scratch), [])
        self.assertFalse(os.path.exists(home))

    # Without a namespace the runner's private folders lie on the machine's own file system, and
    # CTest's kill leaves the runner no trap to run: they go all the same, whether the test ends
    # by itself or is killed, and so does a file system the test mounted there (where it may:
    # as root).
    def test_a_test_killed_on_a_time_out_leaves_no_folder_without_a_namespace(self):
        for mode in runner_modes.LOCKED_MODES:
            for ending in ("exit 0", "kill"):
                with self.subTest(mode=mode, ending=ending):
                    folder = self.path(f"{mode} {ending}")
                    os.mkdir(folder)
                    temporary = os.path.join(folder, "tmp")
                    os.mkdir(temporary)
                    environment = dict(self.environment, TMPDIR=temporary,
                                       **runner_modes.environment_for(mode, folder))
                    ready = os.path.join(folder, "ready")
                    test = self.script("test.sh", f"""\
                        {runner_modes.REPORT_COMMAND} > "{folder}/report"
                        mkdir "$TMPDIR/small" && touch "$HOME/settings" "$TMPDIR/small/file"
                        if [ "$(id -u)" = 0 ]; then
                            mount -t tmpfs -o size=64k tmpfs "$TMPDIR/small" || exit 9
                            touch "$TMPDIR/small/file"
                        fi
                        echo "$TMPDIR/small" > "{ready}"
                        [ "{ending}" = kill ] && exec sleep 3600
                        exit 0
                        """)
                    runner = self.start(test, environment=environment)
                    wait_for(lambda: os.path.exists(ready) and os.path.getsize(ready) > 0,
                             "the test's folders")
                    with open(ready) as small:
                        small = small.read().strip()
                    if ending == "kill":
                        kill_tree_as_ctest_does(runner.pid)
                    # Standard error ends with the remover of the folders.
                    _, errors = runner.communicate(timeout=LIMIT_S)
                    with open("/proc/self/mountinfo") as mounts:
                        mounted = small.replace(" ", "\\040") in mounts.read()
                    if mounted:
                        # Not on this machine after the test: tearDown removes the folders.
                        subprocess.run(["umount", "-l", small])
                    self.assertFalse(mounted, errors)
                    with open(os.path.join(folder, "report")) as report:
                        self.assertEqual(runner_modes.mode_of(report.read(), errors), mode)
                    self.assertEqual(os.listdir(temporary), [], errors)


    # The descriptors the runner holds for its own sake stay with it: the remover's pipe, whose
    # end tells the remover that the runner has ended (a program the test leaves behind with it
    # would hold the removal back, and could name folders for the remover to take), and the
    # shared loopback's lock. The test holds what the same program holds started on its own.
    def test_the_test_gets_none_of_the_runners_descriptors(self):
        probe = self.path("descriptors.py")
        with open(probe, "w") as out:
            out.write(textwrap.dedent("""\
                #!/usr/bin/python3
                import os, sys
                held = []
                for fd in range(3, 1024):
                    try:
                        os.fstat(fd)
                    except OSError:
                        continue
                    held.append(fd)
                with open(sys.argv[1], "w") as report:
                    report.write(" ".join(str(fd) for fd in held))
                """))
        os.chmod(probe, 0o755)

        def held(report):
            with open(report) as found:
                return found.read().split()

        alone = self.path("alone")
        subprocess.run([probe, alone], check=True, timeout=LIMIT_S)
        on_its_own = held(alone)
        self.assertNotIn("8", on_its_own)
        self.assertNotIn("9", on_its_own)
        tried = 0
        for mode in runner_modes.MODES:
            with self.subTest(mode=mode):
                folder = self.path(mode)
                os.mkdir(folder)
                extra = runner_modes.environment_for(mode, folder)
                if extra is None:
                    continue
                tried += 1
                report = os.path.join(folder, "descriptors")
                runner = self.start(probe, report,
                                    environment=dict(self.environment, **extra))
                _, errors = runner.communicate(timeout=LIMIT_S)
                self.assertEqual(runner.returncode, 0, errors)
                self.assertEqual(held(report), on_its_own, errors)
        self.assertGreater(tried, 0)


if __name__ == "__main__":
    unittest.main()
