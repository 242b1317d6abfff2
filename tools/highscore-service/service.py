#!/usr/bin/env python3
"""Zorvat's high-score service: the server the game posts its won rounds to and reads its list from.

    service.py [--host H] [--port N] [--db FILE]

Routes (under /zorvat/, the path of the game's "HighscoreServer.URL"):
    POST /zorvat/insert               {"version", "name", "score", "secret"}: stores one entry; 200 only
                                      for a stored entry
    GET  /zorvat/retrieve/<version>   200 with the ten best entries of the version id, shortest time
                                      first: [{"name": ..., "score": "12.5"}, ...]; [] when it has none

The shared secret comes from the environment variable ZORVAT_HIGHSCORE_SECRET (64 hexadecimal
characters); without a well-formed one the service does not start. It is compared in constant time
and never written anywhere. A post is refused without storing anything when its body is larger than
4096 bytes (413), is not JSON or not an object (400), the secret is absent or wrong (403), a field is
missing or of the wrong type (400), the name is empty, blank, longer than the game's 25 characters or
holds control characters (400), the version id is empty, longer than 64 characters or holds other
characters than letters, digits, ".", "_" and "-" (400), or the score is not a finite number from 0 to
10^6 (400).

Each score in the list is the time with two decimals, as the game shows it: the 32-bit float the
game posted, rounded as C's "%.2f" rounds it, so the game finds its own row by the text it shows.

Stops cleanly on SIGTERM or Ctrl-C. Logs one line per request to standard error.
"""
import argparse
import hmac
import json
import math
import os
import re
import signal
import struct
import sys
import threading
import time
import unicodedata
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from store import ScoreStore, StoreError

PREFIX = "/zorvat/"
INSERT_PATH = PREFIX + "insert"
RETRIEVE_PREFIX = PREFIX + "retrieve/"
SECRET_VARIABLE = "ZORVAT_HIGHSCORE_SECRET"
DEFAULT_PORT = 8642
DEFAULT_DATABASE = Path(__file__).resolve().parents[2] / "out" / "highscores.db"

MAX_BODY_BYTES = 4096
# The game's name prompt keeps at most 25 UTF-16 code units.
MAX_NAME_UNITS = 25
MAX_VERSION_LENGTH = 64
VERSION_PATTERN = re.compile(r"[A-Za-z0-9._-]+\Z")
MAX_SCORE = 1e6
LIST_LENGTH = 10
# Control characters, lone surrogates (not text at all) and the line and paragraph separators.
REFUSED_NAME_CATEGORIES = {"Cc", "Cs", "Zl", "Zp"}
SECRET_PATTERN = re.compile(r"[0-9A-Fa-f]{64}\Z")
# Seconds a connection may stay silent mid-request or between requests before it is closed.
CONNECTION_TIMEOUT_S = 15


class Refusal(Exception):
    """A request the service turns down: the status and a short reason for the reply and the log."""

    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def read_secret(environ):
    """The secret in upper case, as the game sends it, or raises ValueError saying what is wrong
    (never with the value)."""
    value = environ.get(SECRET_VARIABLE)
    if value is None or value == "":
        raise ValueError("%s is not set; it must hold the 64 hexadecimal characters of the game's "
                         "\"HighscoreServer.Secret\"" % SECRET_VARIABLE)
    if not SECRET_PATTERN.match(value):
        raise ValueError("%s is not 64 hexadecimal characters (it has %d characters)" %
                         (SECRET_VARIABLE, len(value)))
    return value.upper()


def _reject_constant(name):
    raise ValueError("%s is not JSON" % name)


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def parse_post(body, secret):
    """Checks one insert body (bytes) against the secret; returns (version, name, score) or raises
    Refusal. The secret is checked before any other field, so a caller without it learns nothing
    about what else the service would accept."""
    try:
        document = json.loads(body.decode("utf-8"), parse_constant=_reject_constant)
    except (UnicodeDecodeError, ValueError, RecursionError):
        raise Refusal(400, "the body is not valid JSON")
    if not isinstance(document, dict):
        raise Refusal(400, "the body is not a JSON object")

    posted_secret = document.get("secret")
    if not isinstance(posted_secret, str) or not hmac.compare_digest(
            posted_secret.encode("utf-8", "surrogatepass"), secret.encode("ascii")):
        raise Refusal(403, "the secret is absent or wrong")

    for field, kind in (("version", str), ("name", str)):
        if field not in document:
            raise Refusal(400, "the field \"%s\" is missing" % field)
        if not isinstance(document[field], kind):
            raise Refusal(400, "the field \"%s\" is not a string" % field)
    if "score" not in document:
        raise Refusal(400, "the field \"score\" is missing")
    if not _is_number(document["score"]):
        raise Refusal(400, "the field \"score\" is not a number")

    version = document["version"]
    if not version or len(version) > MAX_VERSION_LENGTH or not VERSION_PATTERN.match(version):
        raise Refusal(400, "the version id must be 1 to %d letters, digits, '.', '_' or '-'" % MAX_VERSION_LENGTH)

    name = document["name"]
    if not name.strip():
        raise Refusal(400, "the name is empty")
    if any(unicodedata.category(c) in REFUSED_NAME_CATEGORIES for c in name):
        raise Refusal(400, "the name holds control characters")
    if len(name.encode("utf-16-le")) // 2 > MAX_NAME_UNITS:
        raise Refusal(400, "the name is longer than %d characters" % MAX_NAME_UNITS)

    score = document["score"]
    # Integers are compared as they are: a huge one does not fit a float.
    if isinstance(score, float) and not math.isfinite(score):
        raise Refusal(400, "the score is not a finite number")
    if not 0 <= score <= MAX_SCORE:
        raise Refusal(400, "the score is not between 0 and %d" % MAX_SCORE)
    return version, name, float(score)


def _as_single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def score_text(score):
    """The time with two decimals, rounded from the 32-bit float the game posted: 12.5 gives
    "12.50", 45.125 (exactly halfway) "45.12", 3.1415927 "3.14"."""
    return "%.2f" % _as_single(score)


def parse_version_path(path):
    """The version id of a list request path, or raises Refusal."""
    try:
        version = urllib.parse.unquote(path[len(RETRIEVE_PREFIX):], errors="strict")
    except UnicodeDecodeError:
        raise Refusal(400, "the version id is not UTF-8")
    if not version or len(version) > MAX_VERSION_LENGTH or not VERSION_PATTERN.match(version):
        raise Refusal(400, "the version id must be 1 to %d letters, digits, '.', '_' or '-'" % MAX_VERSION_LENGTH)
    return version


class HighscoreHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZorvatHighscores/1"
    timeout = CONNECTION_TIMEOUT_S
    # The header and the body of a reply leave in two writes; with Nagle's algorithm the body would
    # wait for the client's delayed acknowledgement of the header (40 ms on Linux).
    disable_nagle_algorithm = True

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == INSERT_PATH:
            self.reply_error(Refusal(405, "use POST for %s" % INSERT_PATH), allow="POST")
            return
        if not path.startswith(RETRIEVE_PREFIX):
            self.reply_error(Refusal(404, "no such path"))
            return
        try:
            version = parse_version_path(path)
            rows = self.server.store.best(version, LIST_LENGTH)
        except Refusal as refusal:
            self.reply_error(refusal)
            return
        except StoreError as error:
            self.log_message("list not read: %s", error)
            self.reply_error(Refusal(503, "the list cannot be read now"))
            return
        self.reply(200, [{"name": name, "score": score_text(score)} for name, score in rows])

    def do_POST(self):
        path = self.path.split("?", 1)[0]
        try:
            body = self.read_body()
        except Refusal as refusal:
            # The body was not read: the connection cannot carry another request.
            self.close_connection = True
            self.reply_error(refusal)
            return
        if body is None:
            return
        if path.startswith(RETRIEVE_PREFIX):
            self.reply_error(Refusal(405, "use GET for the list"), allow="GET")
            return
        if path != INSERT_PATH:
            self.reply_error(Refusal(404, "no such path"))
            return
        try:
            version, name, score = parse_post(body, self.server.secret)
            self.server.store.insert(version, name, score)
        except Refusal as refusal:
            self.reply_error(refusal)
            return
        except StoreError as error:
            self.log_message("score not stored: %s", error)
            self.reply_error(Refusal(503, "the score could not be stored"))
            return
        self.reply(200, {"stored": True})

    def read_body(self):
        """The request body, None when the client went away, or raises Refusal when it is not read."""
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            raise Refusal(411, "send the body with a Content-Length")
        length_text = self.headers.get("Content-Length")
        if length_text is None:
            raise Refusal(411, "send the body with a Content-Length")
        try:
            length = int(length_text.strip())
        except ValueError:
            raise Refusal(400, "the Content-Length is not a number")
        if length < 0:
            raise Refusal(400, "the Content-Length is negative")
        if length > MAX_BODY_BYTES:
            raise Refusal(413, "the body is larger than %d bytes" % MAX_BODY_BYTES)
        try:
            body = self.rfile.read(length)
        except OSError:
            # Silent for longer than the connection time-out, or gone.
            body = b""
        if len(body) != length:
            self.close_connection = True
            return None
        return body

    def reply_error(self, refusal, allow=None):
        self.log_message("refused %s %s: %d %s", self.command, self.path.split("?", 1)[0], refusal.status,
                         refusal.reason)
        headers = {"Allow": allow} if allow else {}
        self.reply(refusal.status, {"error": refusal.reason}, headers)

    def reply(self, status, document, headers=None):
        payload = json.dumps(document, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Cache-Control", "no-store")
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)

    def log_request(self, code="-", size="-"):
        if not self.server.quiet:
            super().log_request(code, size)

    def log_message(self, format, *args):
        # Paths and reasons only: bodies (and with them the secret) are never logged.
        sys.stderr.write("%s %s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), self.address_string(), format % args))


class HighscoreServer(ThreadingHTTPServer):
    daemon_threads = True
    # Many clients may connect at once (a burst of posts); the default backlog is five.
    request_queue_size = 128

    def __init__(self, address, store, secret, quiet=False):
        self.store = store
        self.secret = secret
        self.quiet = quiet
        super().__init__(address, HighscoreHandler)

    def url(self):
        host, port = self.server_address[:2]
        return "http://%s:%d%s" % (host, port, PREFIX)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT,
                        help="port to listen on (default %d; 0 picks a free one)" % DEFAULT_PORT)
    parser.add_argument("--db", default=str(DEFAULT_DATABASE), help="SQLite database (default out/highscores.db)")
    parser.add_argument("--quiet", action="store_true", help="log refusals and failures only, not every request")
    args = parser.parse_args(argv)

    try:
        secret = read_secret(os.environ)
    except ValueError as error:
        print("highscore-service: not started: %s" % error, file=sys.stderr)
        return 2
    database = Path(args.db)
    try:
        database.parent.mkdir(parents=True, exist_ok=True)
        store = ScoreStore(database)
    except (OSError, StoreError) as error:
        print("highscore-service: not started: %s" % error, file=sys.stderr)
        return 1
    try:
        server = HighscoreServer((args.host, args.port), store, secret, quiet=args.quiet)
    except OSError as error:
        store.close()
        print("highscore-service: not started: cannot listen on %s port %d: %s" % (args.host, args.port, error),
              file=sys.stderr)
        return 1

    def stop(signum, frame):
        # shutdown() waits for serve_forever, which runs on this thread: ask from another one.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("highscore-service: listening on %s (database %s)" % (server.url(), database), flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
        # A post still being stored finishes first; one that comes later is answered 503.
        store.close()
    print("highscore-service: stopped", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
