"""Whole-process search time against the number of documents; see bench/open."""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

WORDS = ("report budget meeting project annual review contract schedule invoice summary draft final customer "
         "market analysis quarter revenue growth policy design system network server client document library "
         "function variable memory process thread index search query result").split()
SYLLABLES = [chr(0xAC00 + i) for i in range(0, 11172, 37)]
RARE = "zyxwvut"


def make_corpus(root, documents, seed=11):
    rng = random.Random(seed)
    korean = ["".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4))) for _ in range(3000)]
    made = set()
    for i in range(documents):
        folder = os.path.join(root, "p%03d" % (i // 1000 % 1000), "d%02d" % (i % 10))
        if folder not in made:
            os.makedirs(folder, exist_ok=True)
            made.add(folder)
        words = [rng.choice(korean) if rng.random() < 0.45 else rng.choice(WORDS) for _ in range(rng.randint(8, 16))]
        if i % 2000 == 1:
            words.insert(rng.randrange(len(words)), RARE)
        with open(os.path.join(folder, "note%07d.txt" % i), "w", encoding="utf-8") as f:
            f.write(" ".join(words) + "\n")


def timed(cmd):
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M %U %S"] + cmd, capture_output=True, text=True)
    ms = (time.perf_counter() - start) * 1000
    peak, user, system = p.stderr.strip().splitlines()[-1].split()
    return ms, int(peak), p, (float(user) + float(system)) * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corvan", required=True, action="append", help="one or more builds to compare")
    ap.add_argument("--work", required=True)
    ap.add_argument("--documents", type=int, default=20000)
    ap.add_argument("--repeats", type=int, default=21)
    ap.add_argument("--keep", action="store_true", help="reuse the corpus and the indexes")
    a = ap.parse_args()

    corpus = os.path.join(a.work, "corpus-%d" % a.documents)
    if not (a.keep and os.path.isdir(corpus)):
        shutil.rmtree(corpus, ignore_errors=True)
        print("[open] generating %d documents ..." % a.documents, file=sys.stderr)
        make_corpus(corpus, a.documents)
    # CPU ms (user + system, 10 ms steps) says what a search costs when other programs
    # keep the machine busy and the wall-clock figures wander.
    print("%-40s %8s %9s %10s %8s %8s %8s %5s" % ("corvan", "index s", "index MB", "search ms", "p95 ms", "CPU ms",
                                                 "peak MB", "hits"))
    for n, corvan in enumerate(a.corvan):
        index = os.path.join(a.work, "index-%d-%d" % (a.documents, n))
        index_s = 0.0
        if not (a.keep and os.path.isdir(index)):
            shutil.rmtree(index, ignore_errors=True)
            ms, _, p, _ = timed([corvan, "index", "--index", index, corpus])
            if p.returncode != 0:
                sys.exit("corvan index failed: " + p.stderr)
            index_s = ms / 1000
        size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(index) for f in fs)
        cmd = [corvan, "search", "--index", index, "--no-names", "--limit", "1000", RARE]
        times, peaks, cpus, hits = [], [], [], 0
        for _ in range(a.repeats):
            ms, peak, p, cpu = timed(cmd)
            times.append(ms)
            peaks.append(peak)
            cpus.append(cpu)
            hits = sum(1 for line in p.stdout.splitlines() if line and not line.startswith(" "))
        times.sort()
        print("%-40s %8.2f %9.1f %10.1f %8.1f %8.1f %8.1f %5d" % (
            corvan[-40:], index_s, size / 1e6, statistics.median(times),
            times[min(len(times) - 1, int(len(times) * 0.95))], statistics.mean(cpus), max(peaks) / 1024, hits))


if __name__ == "__main__":
    main()
