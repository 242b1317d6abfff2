"""What the high-score service's tests share: a service process of the test's own (a free port, a
database in a temporary folder) and plain HTTP requests to it."""
import http.client
import json
import os
import re
import selectors
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SERVICE_DIR = Path(__file__).resolve().parents[2] / "tools" / "highscore-service"
SERVICE = SERVICE_DIR / "service.py"
sys.path.insert(0, str(SERVICE_DIR))

SECRET = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF"
VERSION = "0.1.0Normal"
# Generous bounds for a loaded machine; a test never waits for them unless something is wrong.
START_BUDGET_S = 120
STOP_BUDGET_S = 60
REQUEST_TIMEOUT_S = 60
LISTENING = re.compile(r"listening on http://([0-9.]+):(\d+)/zorvat/")


class ServiceProcess:
    """One service: started by start(), stopped by stop() (SIGTERM) or kill() (SIGKILL)."""

    def __init__(self, database, secret=SECRET, extra_args=()):
        self.database = str(database)
        self.secret = secret
        self.extra_args = list(extra_args)
        self.process = None
        self.port = None
        self.stderr_path = self.database + ".stderr.txt"
        self.stdout_text = ""

    def environment(self):
        env = dict(os.environ)
        env.pop("ZORVAT_HIGHSCORE_SECRET", None)
        if self.secret is not None:
            env["ZORVAT_HIGHSCORE_SECRET"] = self.secret
        return env

    def start(self):
        with open(self.stderr_path, "ab") as stderr:
            self.process = subprocess.Popen(
                [sys.executable, str(SERVICE), "--port", "0", "--db", self.database] + self.extra_args,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr, env=self.environment())
        line = self._read_line(START_BUDGET_S)
        match = LISTENING.search(line)
        if not match:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the service did not start: %r\n%s" % (line, self.stderr()))
        self.port = int(match.group(2))
        return self

    def _read_line(self, budget_s):
        """The first line the service prints, empty when it ends or stays silent for the budget."""
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + budget_s
        line = b""
        while not line.endswith(b"\n") and time.monotonic() < deadline:
            if selector.select(timeout=max(0.0, deadline - time.monotonic())):
                chunk = os.read(self.process.stdout.fileno(), 1)
                if not chunk:
                    break
                line += chunk
        selector.close()
        return line.decode("utf-8", errors="replace")

    def stop(self):
        """Asks the service to end (SIGTERM); returns its exit code."""
        self.process.send_signal(signal.SIGTERM)
        return self._wait()

    def kill(self):
        self.process.kill()
        return self._wait()

    def _wait(self):
        try:
            code = self.process.wait(timeout=STOP_BUDGET_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the service did not end within %d s\n%s" % (STOP_BUDGET_S, self.stderr()))
        self.stdout_text += self.process.stdout.read().decode("utf-8", errors="replace")
        self.process.stdout.close()
        return code

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stderr(self):
        try:
            return Path(self.stderr_path).read_text(encoding="utf-8", errors="replace")
        except OSError:
            return ""

    def connection(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=REQUEST_TIMEOUT_S)

    def request(self, method, path, body=None, headers=None, connection=None):
        """(status, body bytes) of one request, on a new connection unless one is given."""
        own = connection is None
        connection = connection or self.connection()
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            if own:
                connection.close()

    def post(self, document, connection=None):
        """Posts a document (dumped as JSON) or raw bytes to the insert route."""
        body = document if isinstance(document, bytes) else json.dumps(document).encode("utf-8")
        return self.request("POST", "/zorvat/insert", body, {"Content-Type": "application/json"}, connection)

    def post_score(self, name, score, version=VERSION):
        return self.post({"version": version, "name": name, "score": score, "secret": self.secret})

    def get_list(self, version=VERSION):
        status, body = self.request("GET", "/zorvat/retrieve/" + version)
        return status, (json.loads(body.decode("utf-8")) if status == 200 else body)

    def stored_rows(self):
        """Every row in the database, read beside the service, as (version, name, score) by id."""
        connection = sqlite3.connect(self.database, timeout=REQUEST_TIMEOUT_S)
        try:
            return connection.execute("SELECT version, name, score FROM scores ORDER BY id").fetchall()
        finally:
            connection.close()


class ServiceTestCase(unittest.TestCase):
    """A temporary folder per test; self.start_service() starts a service there that the test's end stops."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="highscore-service-")
        self.addCleanup(self.folder.cleanup)
        self.database = Path(self.folder.name) / "highscores.db"

    def start_service(self, **options):
        service = ServiceProcess(self.database, **options).start()

        def stop_if_running():
            if service.running():
                service.kill()

        self.addCleanup(stop_if_running)
        return service
