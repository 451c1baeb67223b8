#!/usr/bin/env python3
"""The Debian package, built with CPack from this build into a scratch folder:
its control data and contents (dpkg-deb), lintian without an error, and the
program unpacked with dpkg -x and run in service mode from that read-only tree
against terminal-sim. When run as root, the program runs as the unprivileged
user 65534, for whom the unpacked tree is not writable."""

import argparse
import http.client
import json
import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import time
import unittest

OTHER_USER = 65534
ARGS = None

EXPECTED_DEPENDENCIES = [
    "libc6", "libstdc++6", "libqt5core5a", "libqt5gui5", "libqt5widgets5", "libqt5network5",
    "libqt5serialport5", "libjsoncpp25", "libcjson1", "libnettle8",
]
# Loaded at run time only when needed, so not found by dpkg-shlibdeps.
EXPECTED_RECOMMENDS = ["fonts-wqy-microhei", "libbluetooth3"]

# Every file and link of the package, with its mode.
EXPECTED_CONTENTS = {
    "./usr/bin/tillvane": "lrwxrwxrwx",
    "./usr/lib/tillvane/tillvane": "-rwxr-xr-x",
    "./usr/lib/tillvane/libzelkamisdll.so": "-rw-r--r--",
    "./usr/lib/tillvane/libwelkrin.so": "-rw-r--r--",
    "./usr/lib/systemd/user/tillvane.service": "-rw-r--r--",
    "./usr/share/applications/tillvane.desktop": "-rw-r--r--",
    "./usr/share/icons/hicolor/64x64/apps/tillvane.png": "-rw-r--r--",
    "./usr/share/doc/tillvane/README.md": "-rw-r--r--",
    "./usr/share/doc/tillvane/copyright": "-rw-r--r--",
    "./usr/share/doc/tillvane/changelog.gz": "-rw-r--r--",
    "./usr/share/man/man1/tillvane.1.gz": "-rw-r--r--",
}


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=240, **kwargs)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_entries(path):
    """The key=value lines of a desktop entry or a unit file."""
    entries = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entries[key] = value
    return entries


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="tillvane-package-")
        scratch = pathlib.Path(cls.scratch.name)
        # The program's user must reach the unpacked tree and its home inside.
        scratch.chmod(0o755)
        built = run(["cpack", "-G", "DEB", "--config", str(ARGS.build_dir / "CPackConfig.cmake"),
                     "-B", str(scratch / "out")])
        if built.returncode != 0:
            raise AssertionError("cpack failed:\n" + built.stdout + built.stderr)
        cls.deb = scratch / "out" / f"tillvane_{ARGS.version}_amd64.deb"
        cls.root = scratch / "root"
        unpacked = run(["dpkg", "-x", str(cls.deb), str(cls.root)])
        if unpacked.returncode != 0:
            raise AssertionError("dpkg -x failed:\n" + unpacked.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", str(self.deb), name]).stdout.strip()

    def test_control_fields_and_computed_dependencies(self):
        self.assertEqual(self.field("Package"), "tillvane")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Architecture"), "amd64")
        depends = [alternative.split()[0] for item in self.field("Depends").split(",")
                   for alternative in item.split("|")]
        for library in EXPECTED_DEPENDENCIES:
            self.assertIn(library, depends)
        self.assertNotIn("tillvane", depends)
        self.assertEqual([item.strip() for item in self.field("Recommends").split(",")], EXPECTED_RECOMMENDS)

    def test_contents_are_the_program_libraries_menu_entry_unit_and_documents(self):
        listing = run(["dpkg-deb", "-c", str(self.deb)]).stdout.splitlines()
        contents = {}
        for line in listing:
            fields = line.split()
            mode, owner, path = fields[0], fields[1], fields[5]
            self.assertEqual(owner, "root/root", path)
            if not mode.startswith("d"):
                contents[path] = mode
        self.assertEqual(contents, EXPECTED_CONTENTS)
        launcher = self.root / "usr/bin/tillvane"
        self.assertEqual(os.readlink(launcher), "../lib/tillvane/tillvane")

    def test_menu_entry_and_unit_name_what_the_package_holds(self):
        entry = read_entries(self.root / "usr/share/applications/tillvane.desktop")
        self.assertTrue((self.root / "usr/bin" / entry["Exec"].split()[0]).exists())
        self.assertTrue((self.root / "usr/share/icons/hicolor/64x64/apps" / (entry["Icon"] + ".png")).exists())
        self.assertEqual(entry["Type"], "Application")
        unit = read_entries(self.root / "usr/lib/systemd/user/tillvane.service")
        executable, *arguments = unit["ExecStart"].split()
        self.assertTrue((self.root / executable.lstrip("/")).exists())
        self.assertEqual(arguments, ["--headless"])
        self.assertEqual(unit["WantedBy"], "default.target")

    def test_lintian_finds_no_error(self):
        # lintian leaves its scratch files behind in the temporary folder.
        checked = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", str(self.deb)],
                      env=dict(os.environ, TMPDIR=self.scratch.name))
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_unpacked_program_serves_in_service_mode_from_the_read_only_tree(self):
        home = pathlib.Path(self.scratch.name) / "home"
        config = home / "config" / "tillvane"
        state = home / "state"
        # Private to the program's user, as a session's runtime folder is; Qt
        # would otherwise make one in the shared temporary folder.
        runtime = home / "runtime"
        config.mkdir(parents=True)
        runtime.mkdir(mode=0o700)
        as_root = os.geteuid() == 0
        if not as_root:
            run(["chmod", "-R", "a-w", str(self.root / "usr")])
        before = sorted(str(p) for p in self.root.rglob("*"))

        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith(("XDG_", "QT_")) and key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_STATE_HOME=str(state),
                           XDG_RUNTIME_DIR=str(runtime))
        command = [str(self.root / "usr/bin/tillvane"), "--headless"]
        if as_root:
            command = ["setpriv", f"--reuid={OTHER_USER}", f"--regid={OTHER_USER}", "--clear-groups", "--"] + command

        def hand_over():
            if as_root:
                for path in [home, *home.rglob("*")]:
                    os.chown(path, OTHER_USER, OTHER_USER)

        hand_over()
        missing = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=30)
        self.assertEqual(missing.returncode, 2, missing.stderr)
        self.assertIn(str(config / "server.ini"), missing.stderr)

        sim = subprocess.Popen([ARGS.terminal_sim, "--port", "0"], stdout=subprocess.PIPE, text=True)
        self.addCleanup(sim.stdout.close)
        try:
            sim_port = int(sim.stdout.readline().strip().rsplit(":", 1)[1])
            port = free_port()
            (config / "server.ini").write_text(f"[HTTP_INFO]\nPort={port}\nStartWithOS=false\n")
            (config / "CommunicationConfig.ini").write_text(
                f"[POS_INFO]\nCommunityType=1\nIp=127.0.0.1\nPort={sim_port}\nTransTimeout=5\n")
            hand_over()
            service = subprocess.Popen(command, env=environment, stderr=subprocess.PIPE, text=True)
            try:
                answer = self.sign_on(port)
            finally:
                service.terminate()
                _, errors = service.communicate(timeout=10)
            self.assertIsNotNone(answer, errors)
            self.assertEqual(answer["code"], "00", answer)
            self.assertEqual(service.returncode, 0, errors)
        finally:
            sim.terminate()
            sim.wait(timeout=10)

        self.assertEqual(sorted(str(p) for p in self.root.rglob("*")), before, "nothing written into the tree")
        library_settings = json.loads((config / "zelkamissetting.json").read_text())
        self.assertEqual(library_settings.get("port"), sim_port, "the link the program handed the library")
        logs = list((state / "tillvane" / "logs").glob("log_*.log"))
        self.assertEqual(len(logs), 1)
        self.assertIn(f"settings folder: {config}", logs[0].read_text(encoding="utf-8"))

    @staticmethod
    def sign_on(port):
        """The service's answer to a sign-on, once it listens; None if it never does."""
        body = json.dumps({"CMD": "LOGON", "EXT_ORDER_NO": "1"})
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=15)
            try:
                connection.request("POST", "/kovra/v2/sign/", body)
                return json.loads(connection.getresponse().read())
            except ConnectionRefusedError:
                time.sleep(0.1)
            finally:
                connection.close()
        return None


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", type=pathlib.Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--terminal-sim", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
