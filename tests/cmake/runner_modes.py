"""The ways cmake/run-test.sh runs a test, and what makes it take each one for a test of the
runner, whatever the machine would give:
- "namespaces": root's network and mount namespace (unshare --net --mount);
- "user_namespace": an ordinary user's, inside a user namespace (unshare --user --map-root-user
  --net --mount), taken also by root where unshare refuses root the other way;
- "no_namespace": where unshare gives none, the runner says so and takes the shared loopback's
  lock;
- "shared_network": the shared loopback asked for (TESSALINE_TEST_SHARED_NETWORK=1), the lock
  without a word.
The runner finds unshare on PATH: a stand-in for it, first on PATH, refuses what a machine without
namespaces, or one that gives only user namespaces, refuses."""
import os
import shutil
import subprocess

MODES = ("namespaces", "user_namespace", "no_namespace", "shared_network")

# Modes in which the test waits for the shared loopback's lock.
LOCKED_MODES = ("no_namespace", "shared_network")

# What the runner writes first where it finds no namespace.
NO_NAMESPACE_LINE = "run-test: no network namespace of its own"

_OPTIONS = {"namespaces": ["--net", "--mount"],
            "user_namespace": ["--user", "--map-root-user", "--net", "--mount"]}


def machine_gives(mode):
    """Whether this machine gives this user the namespaces of `mode`, asked of unshare itself."""
    if mode not in _OPTIONS:
        return True
    try:
        return subprocess.run(["unshare", *_OPTIONS[mode], "--", "ip", "link", "set", "lo", "up"],
                              cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=120).returncode == 0
    except FileNotFoundError:
        return False


def _stand_in(folder, body):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "unshare")
    with open(path, "w") as out:
        out.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)
    return folder


def environment_for(mode, folder):
    """The variables that make the runner take `mode`, with what they need written to `folder`;
    None where this machine does not give this user that mode."""
    if not machine_gives(mode):
        return None
    path = os.environ.get("PATH", "/usr/bin:/bin")
    if mode == "namespaces":
        return {}
    if mode == "user_namespace":
        real = shutil.which("unshare")
        stand_in = _stand_in(os.path.join(folder, "only-user-namespaces"),
                             f'case " $* " in *" --user "*) exec "{real}" "$@" ;; esac\nexit 1\n')
        return {"PATH": stand_in + os.pathsep + path}
    if mode == "no_namespace":
        stand_in = _stand_in(os.path.join(folder, "no-namespaces"), "exit 1\n")
        return {"PATH": stand_in + os.pathsep + path}
    return {"TESSALINE_TEST_SHARED_NETWORK": "1"}


# What a test reports of where it runs: TESSALINE_TEST_NETNS and its user namespace.
REPORT_COMMAND = 'echo "$TESSALINE_TEST_NETNS $(readlink /proc/self/ns/user)"'


def mode_of(report, runner_output):
    """The mode a test ran in, from its REPORT_COMMAND's line and the runner's output."""
    netns, user_namespace = report.split()
    if netns == "private":
        own = user_namespace != os.readlink("/proc/self/ns/user")
        return "user_namespace" if own else "namespaces"
    return "no_namespace" if NO_NAMESPACE_LINE in runner_output else "shared_network"
