#!/usr/bin/env python3
"""The high-score service as scripts/play runs it beside the game:

    play_service.py start ROOT   makes this machine's secret (ROOT/out/highscore-secret) on first use,
                                 hands it to the game (the line "string Secret" of the section
                                 .HighscoreServer in ROOT/out/game/Config/local.cfg) and, when
                                 nothing answers at the game's "HighscoreServer.URL" on this machine,
                                 starts the service there (database ROOT/out/highscores.db, log
                                 ROOT/out/highscore-service.log); prints the started service's process
                                 id, nothing when it started none
    play_service.py stop PID     stops the service that `start` started

Messages for the player go to standard error.
"""
import os
import re
import secrets
import signal
import socket
import subprocess
import sys
import time
import urllib.parse
from pathlib import Path

HERE = Path(__file__).resolve().parent
SERVICE = HERE / "service.py"
SECRET_PATTERN = re.compile(r"[0-9A-F]{64}\Z")
LOCAL_HOSTS = {"127.0.0.1", "localhost", "::1"}
START_BUDGET_S = 30
STOP_BUDGET_S = 10


def say(text):
    print("play: " + text, file=sys.stderr)


def machine_secret(out):
    """This machine's secret, made on first use: 64 upper-case hexadecimal characters, readable by
    the owner only."""
    path = out / "highscore-secret"
    try:
        secret = path.read_text(encoding="ascii").strip()
        if SECRET_PATTERN.match(secret):
            return secret
        say("%s is not 64 upper-case hexadecimal characters; making a new secret" % path)
    except (OSError, UnicodeDecodeError):
        say("made a high-score secret for this machine in %s" % path)
    secret = secrets.token_hex(32).upper()
    out.mkdir(parents=True, exist_ok=True)
    written = path.with_suffix(".new")
    descriptor = os.open(written, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w", encoding="ascii") as stream:
        stream.write(secret + "\n")
    written.replace(path)
    return secret


def write_local_config(config_folder, secret):
    """Sets "HighscoreServer.Secret" in the game folder's "local.cfg" and leaves its other lines."""
    path = config_folder / "local.cfg"
    try:
        before = path.read_text(encoding="utf-8")
    except OSError:
        before = ""
    lines = []
    section = ""
    found = False
    for line in before.splitlines():
        words = line.split()
        if words and words[0].startswith("."):
            section = words[0][1:]
        if section == "HighscoreServer" and words[:2] == ["string", "Secret"]:
            if found:
                continue
            line = "string Secret " + secret
            found = True
        lines.append(line)
    if not found:
        lines += ["# The secret of the high-score service scripts/play starts (out/highscore-secret).",
                  ".HighscoreServer", "string Secret " + secret]
    text = "\n".join(lines) + "\n"
    if text != before:
        path.write_text(text, encoding="utf-8")


def configured_url(config_folder):
    """The last "HighscoreServer.URL" of the game's configuration, read in the game's order: from
    "includes.cfg" on, each named file once, breadth first."""
    queue = ["includes.cfg"]
    url = ""
    for name in queue:
        try:
            lines = (config_folder / name).read_text(encoding="utf-8", errors="replace").splitlines()
        except OSError:
            continue
        section = ""
        for line in lines:
            words = line.split(None, 2)
            if not words or words[0].startswith("#"):
                continue
            if words[0].startswith("."):
                section = words[0][1:]
            elif words[0] == "config" and len(words) > 1 and words[1].strip('"') not in queue:
                queue.append(words[1].strip('"'))
            elif section == "HighscoreServer" and words[:2] == ["wstring", "URL"] and len(words) > 2:
                url = words[2].strip().replace('"', "")
    return url


def answers(host, port):
    try:
        with socket.create_connection((host, port), timeout=1.0):
            return True
    except OSError:
        return False


def start(root):
    out = root / "out"
    config_folder = out / "game" / "Config"
    secret = machine_secret(out)
    write_local_config(config_folder, secret)

    url = configured_url(config_folder)
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "http" or not parts.hostname:
        say("the game's high-score URL (%r) is not a plain http URL; no service started" % url)
        return 0
    port = parts.port or 80
    if answers(parts.hostname, port):
        say("a high-score service already answers at %s; the game uses it" % url)
        return 0
    if parts.hostname not in LOCAL_HOSTS:
        say("nothing answers at %s, which is not on this machine; no service started" % url)
        return 0
    if parts.path != "/zorvat/":
        say("the game's high-score URL %s does not end in /zorvat/, where the service answers" % url)

    log_path = out / "highscore-service.log"
    with open(log_path, "ab") as log:
        process = subprocess.Popen(
            [sys.executable, str(SERVICE), "--host", parts.hostname, "--port", str(port), "--db",
             str(out / "highscores.db")],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
            env=dict(os.environ, ZORVAT_HIGHSCORE_SECRET=secret))
    deadline = time.monotonic() + START_BUDGET_S
    while process.poll() is None and time.monotonic() < deadline:
        if answers(parts.hostname, port):
            say("high-score service started at %s (scores in out/highscores.db, log in %s)" %
                (url, log_path.relative_to(root)))
            print(process.pid)
            return 0
        time.sleep(0.1)
    if process.poll() is None:
        process.kill()
        process.wait()
    say("the high-score service did not start; see %s" % log_path)
    return 0


def running(pid):
    """True while the process exists and has not ended (a zombie has)."""
    try:
        stat = Path("/proc/%d/stat" % pid).read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2:].split()[0] != "Z"


def is_service(pid):
    """True while that process runs this folder's service.py."""
    try:
        command = Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")
    except OSError:
        return False
    return running(pid) and str(SERVICE).encode() in command


def end_service(pid, budget_s=STOP_BUDGET_S):
    """Sends SIGTERM and waits up to the budget for the service to end; True when it did, False
    when it had to be killed."""
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + budget_s
    while running(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if not running(pid):
        return True
    os.kill(pid, signal.SIGKILL)
    return False


def stop(pid):
    if not running(pid):
        say("the high-score service had already ended")
        return 0
    if not is_service(pid):
        say("process %d is not the high-score service; left alone" % pid)
        return 1
    if not end_service(pid):
        say("the high-score service did not end on SIGTERM; killed it")
        return 1
    say("high-score service stopped")
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "start":
        return start(Path(sys.argv[2]).resolve())
    if len(sys.argv) == 3 and sys.argv[1] == "stop" and sys.argv[2].isdigit():
        return stop(int(sys.argv[2]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
