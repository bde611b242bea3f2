"""Runs the side-by-side benchmark; see bench/compare for what it measures."""
import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time
import zipfile

KOREAN_SYLLABLES = [chr(0xAC00 + i) for i in range(0, 11172, 37)]
ENGLISH = ("report budget meeting project annual review contract schedule invoice summary draft final "
           "customer market analysis quarter revenue growth policy design system network server client "
           "document library function variable memory process thread index search query result").split()


def korean_word(rng):
    return "".join(rng.choice(KOREAN_SYLLABLES) for _ in range(rng.randint(2, 4)))


def paragraph(rng, words, korean):
    out = []
    for _ in range(words):
        if rng.random() < 0.45:
            out.append(rng.choice(korean))
        else:
            out.append(rng.choice(ENGLISH) + (str(rng.randint(1, 99)) if rng.random() < 0.05 else ""))
    return " ".join(out)


def docx_bytes(text):
    body = "".join("<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % line for line in text.split("\n"))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                '<w:body>%s</w:body></w:document>' % body)
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/'
             'document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.'
             'main+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    import io
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)
    return buf.getvalue()


def make_corpus(root, scale, seed=7):
    rng = random.Random(seed)
    korean = [korean_word(rng) for _ in range(3000)]
    # Planted words with known frequencies, for the queries.
    planted = {"서울시청": 0.01, "zyxwvut": 0.002}
    text_docs, source_docs, office_docs, others = 4000 * scale, 1000 * scale, 500 * scale, 8000 * scale
    total_bytes = 0
    for i in range(text_docs + source_docs + office_docs + others):
        folder = os.path.join(root, "p%03d" % (i % 200), "d%02d" % (i % 17))
        os.makedirs(folder, exist_ok=True)
        if i < text_docs + source_docs + office_docs:
            lines = [paragraph(rng, rng.randint(8, 20), korean) for _ in range(rng.randint(10, 25))]
            for word, share in planted.items():
                if rng.random() < share:
                    lines.insert(rng.randrange(len(lines)), word + " " + paragraph(rng, 5, korean))
            if i % 97 == 0:
                lines.append("the quarterly review meeting")
            text = "\n".join(lines)
            if i < text_docs:
                path = os.path.join(folder, "note%06d.%s" % (i, rng.choice(["txt", "md"])))
                data = text.encode("utf-8")
            elif i < text_docs + source_docs:
                path = os.path.join(folder, "module%06d.%s" % (i, rng.choice(["py", "c", "js"])))
                data = ("# " + text.replace("\n", "\n# ") + "\ndef getFileName%d():\n    return 0\n" % i).encode()
            else:
                path = os.path.join(folder, "report%06d.docx" % i)
                data = docx_bytes(text)
        else:
            path = os.path.join(folder, "%s_%06d.%s" % (rng.choice(ENGLISH), i, rng.choice(["jpg", "png", "zip", "bin"])))
            data = bytes(rng.getrandbits(8) for _ in range(64))
        with open(path, "wb") as f:
            f.write(data)
        total_bytes += len(data)
    return text_docs + source_docs + office_docs, others, total_bytes


def run(cmd, **kw):
    """Runs a command under /usr/bin/time; returns (seconds, peak KiB, stdout)."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, capture_output=True, text=True, **kw)
    seconds = time.perf_counter() - start
    try:
        peak = int(p.stderr.strip().splitlines()[-1])
    except (ValueError, IndexError):
        peak = 0
    return seconds, peak, p.stdout


def folder_bytes(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(path) for f in fs)


def latency(cmd_for, query, repeats):
    times, hits = [], 0
    for _ in range(repeats):
        start = time.perf_counter()
        p = subprocess.run(cmd_for(query), capture_output=True, text=True)
        times.append((time.perf_counter() - start) * 1000)
        hits = len([l for l in p.stdout.splitlines() if l.strip()])
    times.sort()
    return statistics.median(times), times[min(len(times) - 1, int(len(times) * 0.95))], hits


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--corvan", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--scale", type=int, default=1, help="corpus size factor (1: 5,500 documents, 8,000 others)")
    ap.add_argument("--repeats", type=int, default=15)
    ap.add_argument("--keep", action="store_true", help="reuse an existing corpus")
    ap.add_argument("--also", action="append", default=[], metavar="LABEL=PATH",
                    help="another corvan build to measure beside this one, e.g. an older one")
    a = ap.parse_args()

    corpus = os.path.join(a.work, "corpus")
    if not (a.keep and os.path.isdir(corpus)):
        shutil.rmtree(a.work, ignore_errors=True)
        os.makedirs(corpus)
        print("[compare] generating the corpus ...", file=sys.stderr)
        docs, others, size = make_corpus(corpus, a.scale)
        print("[compare] corpus: %d documents, %d other files, %.1f MB" % (docs, others, size / 1e6), file=sys.stderr)
    builds = [("corvan", a.corvan)] + [tuple(x.split("=", 1)) for x in a.also]
    for d in [label for label, _ in builds] + ["recoll", "sqlite", "plocate"]:
        shutil.rmtree(os.path.join(a.work, d), ignore_errors=True)

    results = {}
    for label, corvan in builds:
        cidx = os.path.join(a.work, label)
        t, mem, _ = run([corvan, "index", "--index", cidx, corpus])
        results[label] = dict(
            index=t, mem=mem, size=folder_bytes(cidx),
            cmd=lambda q, c=corvan, i=cidx: [c, "search", "--index", i, "--limit", "1000", "--no-names", q],
            names=lambda q, c=corvan, i=cidx: [c, "search", "--index", i, "--limit", "1000", "--ext", "jpg,png,zip,bin",
                                               q])
    # Recoll
    rconf = os.path.join(a.work, "recoll")
    os.makedirs(rconf)
    with open(os.path.join(rconf, "recoll.conf"), "w") as f:
        f.write("topdirs = %s\nloglevel = 1\nindexStemmingLanguages =\n" % corpus)
    t, mem, _ = run(["recollindex", "-c", rconf])
    results["recoll"] = dict(index=t, mem=mem, size=folder_bytes(os.path.join(rconf, "xapiandb")),
                             cmd=lambda q: ["recollq", "-c", rconf, "-b", "-n", "1000", q])
    # SQLite FTS5 (the default tokenizer; a small loader program does the inserts)
    db = os.path.join(a.work, "sqlite", "fts.db")
    os.makedirs(os.path.dirname(db))
    loader = ("import os,sqlite3,sys\nc=sqlite3.connect(sys.argv[1])\nc.execute('create virtual table docs using "
              "fts5(path unindexed, body)')\nfor d,_,fs in os.walk(sys.argv[2]):\n for f in fs:\n  if f.rsplit('.',1)[-1] "
              "in ('txt','md','py','c','js'):\n   p=os.path.join(d,f)\n   c.execute('insert into docs values(?,?)',"
              "(p,open(p,encoding='utf-8',errors='replace').read()))\nc.commit()\n")
    t, mem, _ = run([sys.executable, "-c", loader, db, corpus])
    results["sqlite-fts5"] = dict(index=t, mem=mem, size=folder_bytes(db),
                                  cmd=lambda q: ["sqlite3", db, "select path from docs where docs match '\"%s\"' limit 1000" % q])
    # ripgrep: no index
    results["ripgrep"] = dict(index=0.0, mem=0, size=0, cmd=lambda q: ["rg", "-l", "-i", "-F", q, corpus])
    # plocate: names only
    pdb = os.path.join(a.work, "plocate", "db")
    os.makedirs(os.path.dirname(pdb))
    t, mem, _ = run(["updatedb", "-l", "0", "-U", corpus, "-o", pdb])
    results["plocate"] = dict(index=t, mem=mem, size=folder_bytes(pdb), names=lambda q: ["plocate", "-d", pdb, q])

    content_queries = ["budget", "서울시청", "zyxwvut", "quarterly review meeting"]
    name_queries = ["invoice_0123", "budget_01"]
    base = results["corvan"]
    print("\n%-12s %10s %10s %10s" % ("tool", "index s", "index MB", "peak MB"))
    for tool, r in results.items():
        ratio = lambda v, b: ("(x%.1f)" % (v / b)) if b and v else ""
        print("%-12s %6.2f %-7s %6.1f %-7s %6.1f %s" % (tool, r["index"], ratio(r["index"], base["index"]),
                                                       r["size"] / 1e6, ratio(r["size"], base["size"]),
                                                       r["mem"] / 1024, ratio(r["mem"], base["mem"])))
    print("\n%-28s %-12s %8s %8s %8s %s" % ("query", "tool", "hits", "med ms", "p95 ms", "vs corvan"))
    for kind, queries in (("cmd", content_queries), ("names", name_queries)):
        for q in queries:
            base_median = None
            for tool, r in results.items():
                if kind not in r:
                    continue
                med, p95, hits = latency(r[kind], q, a.repeats)
                if tool == "corvan":
                    base_median = med
                print("%-28s %-12s %8d %8.1f %8.1f %s" % (q, tool, hits, med, p95,
                                                          ("x%.1f" % (med / base_median)) if base_median else ""))
    print("\nhits: lines printed (corvan prints two per document hit: the path and its best line)")


if __name__ == "__main__":
    main()
