#!/usr/bin/env python3
"""Load on the high-score service: CLIENTS processes post scores as fast as the service answers,
each over one kept-alive connection, for SECONDS; then the rows in the database are counted.

    bench.py [--clients 16] [--seconds 10] [--db FILE]

Starts its own service on a free port with a fresh database (a temporary one unless --db names a
file that does not exist yet) and stops it afterwards. Prints the posts answered per second, the
latency percentiles of a post, and whether the rows stored equal the posts accepted.
"""
import argparse
import http.client
import json
import multiprocessing
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "highscore-service"))
from servicetest import SECRET, VERSION, ServiceProcess  # noqa: E402


def client(port, index, start_at, stop_at, results):
    """Posts until stop_at; puts (accepted, refused, failed, latencies in seconds) on the queue."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    accepted = refused = failed = 0
    latencies = []
    number = 0
    while time.time() < start_at:
        time.sleep(0.001)
    while time.time() < stop_at:
        number += 1
        # Distinct names, times spread over 0 to 1000 s.
        score = (index * 7919 + number) % 100000 / 100.0
        body = json.dumps({"version": VERSION, "name": "C%02dP%d" % (index, number), "score": score, "secret": SECRET})
        began = time.perf_counter()
        try:
            connection.request("POST", "/zorvat/insert", body, {"Content-Type": "application/json"})
            response = connection.getresponse()
            response.read()
        except (OSError, http.client.HTTPException):
            failed += 1
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            continue
        latencies.append(time.perf_counter() - began)
        if response.status == 200:
            accepted += 1
        else:
            refused += 1
    connection.close()
    results.put((accepted, refused, failed, latencies))


def percentile(sorted_values, fraction):
    if not sorted_values:
        return float("nan")
    return sorted_values[min(len(sorted_values) - 1, int(fraction * len(sorted_values)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--db", help="a new database file to keep (default: a temporary one)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="highscore-bench-") as folder:
        database = Path(args.db) if args.db else Path(folder) / "highscores.db"
        if database.exists():
            parser.error("%s exists; the benchmark counts the rows of a fresh database" % database)
        service = ServiceProcess(database, extra_args=["--quiet"]).start()
        try:
            results = multiprocessing.Queue()
            start_at = time.time() + 1.0
            stop_at = start_at + args.seconds
            workers = [multiprocessing.Process(target=client, args=(service.port, i, start_at, stop_at, results))
                       for i in range(args.clients)]
            for worker in workers:
                worker.start()
            outcomes = [results.get() for _ in workers]
            for worker in workers:
                worker.join()
            rows = len(service.stored_rows())
        finally:
            code = service.stop()

    accepted = sum(o[0] for o in outcomes)
    refused = sum(o[1] for o in outcomes)
    failed = sum(o[2] for o in outcomes)
    latencies = sorted(latency for o in outcomes for latency in o[3])
    print("clients %d, %.1f s, service exit code %d" % (args.clients, args.seconds, code))
    print("posts accepted %d, refused %d, failed %d" % (accepted, refused, failed))
    print("posts per second %.0f" % (accepted / args.seconds))
    print("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, max %.2f" %
          tuple(1000 * percentile(latencies, f) for f in (0.5, 0.9, 0.99, 1.0)))
    verdict = "equal to the posts accepted" if rows == accepted else "NOT EQUAL to the posts accepted"
    print("rows stored %d: %s" % (rows, verdict))
    return 0 if rows == accepted and refused == 0 and failed == 0 and code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
