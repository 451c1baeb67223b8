"""The program as shop software meets it: a private copy of the program and the
terminal library in a folder of its own, configured to reach terminal-sim on
loopback, listening on a free port of 127.0.0.1.

The paths of the built program, library and simulator come from the
environment ctest sets (TILLVANE_PROGRAM, TILLVANE_ZELKAMISDLL, TERMINAL_SIM).
Every process started here is ended by its PID.
"""

import os
import re
import queue
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

# Long enough for a start under the sanitizers on a busy machine.
START_TIMEOUT_S = 30
STOP_TIMEOUT_S = 5


def free_port():
    """A loopback port nobody listens on right now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop_process(process):
    """TERM, then KILL when it does not end in time; only this process."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(STOP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class TerminalSim:
    """terminal-sim on a free port of 127.0.0.1 with the given options."""

    def __init__(self, options=()):
        self.process = subprocess.Popen(
            [os.environ["TERMINAL_SIM"], "--port", "0", *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        found = re.match(r"listening on 127\.0\.0\.1:(\d+)$", line.strip())
        if not found:
            stop_process(self.process)
            raise RuntimeError("terminal-sim did not start: %r" % line)
        self.port = int(found.group(1))
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read_lines, daemon=True)
        self._reader.start()

    def wait_for_request(self, timeout_s):
        """Waits for the simulator to report its next request frame (not a
        handshake); the text of that line, or None after timeout_s."""
        deadline = time.monotonic() + timeout_s
        while True:
            try:
                line = self._lines.get(timeout=max(deadline - time.monotonic(), 0.001))
            except queue.Empty:
                return None
            if line is None:
                return None
            if re.match(r"#\d+ request ", line):
                return line

    def _read_lines(self):
        # Also keeps the pipe drained, so the simulator never blocks on it.
        for line in self.process.stdout:
            self._lines.put(line)
        self._lines.put(None)

    def stop(self):
        stop_process(self.process)
        self._reader.join()
        self.process.stdout.close()


class Program:
    """The program in a private folder, serving on 127.0.0.1:port, its V2
    service pointed at a terminal-sim started with sim_options; http_info holds
    further lines of section HTTP_INFO of server.ini. Use as a context manager;
    on leaving, the program and the simulator are ended and the folder
    removed."""

    def __init__(self, sim_options=(), transaction_timeout_s=10, http_info=""):
        self.sim_options = sim_options
        self.transaction_timeout_s = transaction_timeout_s
        self.http_info = http_info
        self.folder = None
        self.sim = None
        self.process = None
        self.port = None
        self._stderr = None

    @property
    def origin(self):
        return "http://127.0.0.1:%d" % self.port

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.process:
            stop_process(self.process)
        if self.sim:
            self.sim.stop()
        if self._stderr:
            self._stderr.close()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def log_text(self):
        """Everything the program has written to its daily logs so far."""
        logs = os.path.join(self.folder, "logs")
        text = ""
        for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else ():
            with open(os.path.join(logs, name), encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="tillvane-clients-")
        self.sim = TerminalSim(self.sim_options)
        shutil.copy2(os.environ["TILLVANE_PROGRAM"], os.path.join(self.folder, "tillvane"))
        shutil.copy2(os.environ["TILLVANE_ZELKAMISDLL"], os.path.join(self.folder, "libzelkamisdll.so"))
        self.port = free_port()
        self._write("server.ini", "[HTTP_INFO]\nPort=%d\nStartWithOS=false\n%s" % (self.port, self.http_info))
        self._write("CommunicationConfig.ini",
                    "[POS_INFO]\nCommunityType=1\nTransTimeout=%d\nIp=127.0.0.1\nPort=%d\n"
                    "DllNameV2=./libzelkamisdll.so\nUse_dll_v2=true\n"
                    % (self.transaction_timeout_s, self.sim.port))
        self._write("zelkamissetting.json",
                    '{"mode":"ETH","hostip":"127.0.0.1","port":%d,"timeout":%d}\n'
                    % (self.sim.port, self.transaction_timeout_s))
        # Qt wants a private runtime folder and makes one in the system's
        # temporary folder when none is given.
        os.mkdir(os.path.join(self.folder, "runtime"), 0o700)
        self._stderr = open(os.path.join(self.folder, "stderr.txt"), "w")
        self.start_again()

    def kill(self):
        """Ends the program with SIGKILL, as a crash or a power cut would."""
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def start_again(self):
        """Starts the program in its folder (again) and waits until it serves."""
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=self.folder,
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                           XDG_RUNTIME_DIR=os.path.join(self.folder, "runtime"))
        self.process = subprocess.Popen(["./tillvane"], cwd=self.folder, env=environment,
                                        stdout=subprocess.DEVNULL, stderr=self._stderr)
        self._wait_until_serving()

    def _write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)

    def _wait_until_serving(self):
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the program ended at start with %d" % self.process.returncode)
            try:
                with urllib.request.urlopen(self.origin + "/", timeout=2) as answer:
                    if answer.read() == b"hello world.":
                        return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("the program did not answer on port %d" % self.port)
