#!/usr/bin/env python3
"""One run of the real-time burst benchmark (started by run-realtime-burst).

Waits until the engine guarding the drive files a first test file (its watch
is then running), writes the burst with several writers at once into a new
folder of the drive, one more test file 2 s after the burst, and reads the
threat queue until every test file is filed or nothing new came for the
stall time. Prints one line with the outcome.
"""

import argparse
import multiprocessing
import os
import sqlite3
import sys
import time

TEST_FILE = b"X5O!P%@AP[4\\PZX54(P^)7CC)7}$" + b"EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"
EVERY = 1000


def filed_paths(queue):
    # The engine writes the queue meanwhile (write-ahead log): a read may
    # find it busy for a moment.
    for _ in range(20):
        try:
            db = sqlite3.connect("file:%s?mode=ro" % queue, uri=True, timeout=5)
            try:
                return {row[0] for row in db.execute("SELECT MALPATH FROM MALQUEUE")}
            finally:
                db.close()
        except sqlite3.OperationalError:
            time.sleep(0.1)
    return set()


def write_share(folder, files, writer, writers):
    for i in range(writer, files, writers):
        if i % EVERY == EVERY - 1:
            name, data = "t%06d.com" % i, TEST_FILE
        else:
            name, data = "f%06d.txt" % i, b"small file %d\n" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def peak_memory_mb(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--drive", required=True)
    parser.add_argument("--queue", required=True)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--writers", type=int, default=4)
    parser.add_argument("--stall", type=float, default=120)
    parser.add_argument("--engine-pid", type=int, default=0)
    parser.add_argument("--label", default="run")
    args = parser.parse_args()

    # The watch runs once a test file written now is filed.
    ready = None
    start = time.time()
    for n in range(90):
        name = "ready%d.com" % n
        with open(os.path.join(args.drive, name), "wb") as f:
            f.write(TEST_FILE)
        time.sleep(1)
        if any(p.lower().startswith("r:\\ready") for p in filed_paths(args.queue)):
            ready = time.time() - start
            break
    if ready is None:
        print("%s: the engine filed nothing in 90 s; no burst written" % args.label)
        return 1

    folder = os.path.join(args.drive, "burst")
    expected = {"R:\\burst\\t%06d.com" % i for i in range(args.files) if i % EVERY == EVERY - 1}
    after = "R:\\after.com"
    began = time.time()
    os.mkdir(folder)
    procs = [multiprocessing.Process(target=write_share, args=(folder, args.files, k, args.writers))
             for k in range(args.writers)]
    for p in procs:
        p.start()
    for p in procs:
        p.join()
    written = time.time() - began
    time.sleep(2)
    with open(os.path.join(args.drive, "after.com"), "wb") as f:
        f.write(TEST_FILE)

    seen, last_new, last_filing = set(), time.time(), None
    while True:
        now = set(filed_paths(args.queue))
        fresh = (now & (expected | {after})) - seen
        if fresh:
            seen |= fresh
            last_new = time.time()
            last_filing = last_new - began
        if expected | {after} <= seen or time.time() - last_new > args.stall:
            break
        time.sleep(0.5)
    burst_filed = len(seen & expected)
    print("%s: burst test files filed %d of %d, the file written 2 s after the burst %s; "
          "burst of %d files written in %.1f s; last test file filed %s after the burst began; "
          "engine peak memory %.0f MB" %
          (args.label, burst_filed, len(expected), "filed" if after in seen else "NOT filed", args.files, written,
           "%.1f s" % last_filing if last_filing is not None else "never", peak_memory_mb(args.engine_pid)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
