#!/usr/bin/env python3
"""The high-score service the game's end-to-end test plays against (tests/app), as CTest's fixture:

    game_service.py start FOLDER   starts a service on a free port with a fresh database in FOLDER,
                                   posts the seed entries and writes FOLDER/game-service.json
                                   ({"url", "secret", "version", "seeds": [{"name", "score"}], "pid"})
    game_service.py stop FOLDER    stops that service; fails when it had ended by itself or does not end

The game test runs under Wine and cannot start a Linux process itself; it reads the file (relative
to the test folder: "highscore-service/game-service.json") and gives the game the URL and secret.
"""
import json
import os
import secrets
import subprocess
import sys
import time
import urllib.request
from pathlib import Path

from servicetest import LISTENING, SERVICE, START_BUDGET_S, STOP_BUDGET_S, VERSION
from play_service import end_service, is_service

INFO_FILE = "game-service.json"
# Slower than any round the test wins on its first frame: the winner ranks first, these follow.
SEEDS = [{"name": "ANN", "score": 30.5}, {"name": "BOB", "score": 45.25}]


def post(url, secret, name, score):
    body = json.dumps({"version": VERSION, "name": name, "score": score, "secret": secret}).encode("utf-8")
    request = urllib.request.Request(url + "insert", data=body, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as response:
        return response.status


def start(folder):
    folder.mkdir(parents=True, exist_ok=True)
    info = folder / INFO_FILE
    if info.exists():
        stop(folder, quiet=True)
    for leftover in ("highscores.db", "highscores.db-wal", "highscores.db-shm", "service-stdout.txt"):
        (folder / leftover).unlink(missing_ok=True)
    secret = secrets.token_hex(32).upper()
    stdout_path = folder / "service-stdout.txt"
    env = dict(os.environ, ZORVAT_HIGHSCORE_SECRET=secret)
    # Detached, with its output in files: CTest waits for the pipes of what it started to close.
    with open(stdout_path, "wb") as stdout, open(folder / "service-stderr.txt", "wb") as stderr:
        process = subprocess.Popen([sys.executable, str(SERVICE), "--port", "0", "--db", str(folder / "highscores.db")],
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr, env=env,
                                   start_new_session=True)
    deadline = time.monotonic() + START_BUDGET_S
    match = None
    while match is None and process.poll() is None and time.monotonic() < deadline:
        match = LISTENING.search(stdout_path.read_text(encoding="utf-8", errors="replace"))
        if match is None:
            time.sleep(0.05)
    if match is None:
        if process.poll() is None:
            process.kill()
        print("the service did not start:\n" + (folder / "service-stderr.txt").read_text(errors="replace"))
        return 1
    url = "http://127.0.0.1:%s/zorvat/" % match.group(2)
    for seed in SEEDS:
        status = post(url, secret, seed["name"], seed["score"])
        if status != 200:
            print("posting the seed %s failed with %d" % (seed["name"], status))
            process.kill()
            return 1
    written = info.with_suffix(".new")
    written.write_text(json.dumps({"url": url, "secret": secret, "version": VERSION, "seeds": SEEDS,
                                   "pid": process.pid}), encoding="utf-8")
    written.replace(info)
    print("service %d listening on %s for the game's test" % (process.pid, url))
    return 0


def stop(folder, quiet=False):
    info = folder / INFO_FILE
    try:
        pid = json.loads(info.read_text(encoding="utf-8"))["pid"]
    except (OSError, ValueError, KeyError):
        print("no service to stop: %s is missing" % info)
        return 1
    info.unlink()
    if not is_service(pid):
        if not quiet:
            print("the service %d had ended before its stop:\n%s" %
                  (pid, (folder / "service-stderr.txt").read_text(errors="replace")))
        return 1
    if not end_service(pid, STOP_BUDGET_S):
        print("the service %d did not end on SIGTERM" % pid)
        return 1
    if not quiet:
        print("service %d stopped; its log:\n%s" % (pid, (folder / "service-stderr.txt").read_text(errors="replace")))
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        print(__doc__)
        return 2
    folder = Path(sys.argv[2])
    return start(folder) if sys.argv[1] == "start" else stop(folder)


if __name__ == "__main__":
    sys.exit(main())
