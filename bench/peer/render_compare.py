#!/usr/bin/python3
"""Times `kestu-antemortem render` against the scripted peer (antemortem_peer.py), both as whole
processes, side by side in one run, over the days make_bench_day printed (one "backend lots date
url" line each, on standard input).

Prints two tables:
- per day: lots, pages, the median wall time of each program (of --repeat runs, after a
  warm-up run of each that also installs the merge component), their ratio and the size of each
  document; the targets are at most 0.4 of the peer's time on the ~50-lot day, at most 0.5 on
  the ~1000-lot day, and a document no larger than the peer's on the ~1000-lot day;
- per phase: the median of 3 timed runs (--timing) of each program on the days of 13, 130 and
  1300 lots. The launcher reads CLOCK_MONOTONIC just before it starts the program and passes it in
  KESTU_TIMING_T0_NS; the program prints each phase's time; what is left after the last phase to
  the program's exit, as the launcher sees it, is the "exit" phase (copy to --out and exit).

    render_compare.py --build BUILD_DIR --work FOLDER [--repeat N] < days

Exits 1 when a target is missed, 2 when a run fails or the two documents differ in page count or
in their texts (pdftotext), so the two programs are seen to make the same document.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "antemortem_peer.py")
PHASES = ["start", "session", "queries", "fonts", "front", "verso", "merge", "exit"]
PHASE_DAYS = (13, 130, 1300)
SMALL_DAY, BIG_DAY = 50, 1000
SMALL_TARGET, BIG_TARGET = 0.4, 0.5


def now():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class Runner:
    def __init__(self, build, work):
        self.ours = os.path.join(build, "bin", "kestu-antemortem")
        self.extension = os.path.join(build, "lib", "kestu-host-sqlite.so")
        self.work = work
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime,
                        KESTU_COMMON_APPDATA=os.path.join(work, "common"))
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def command(self, program, url, date, out, timing):
        if program == "ours":
            command = [self.ours, "render", "--db", url, "--date", date, "--no-open", "--out", out]
        else:
            command = ["/usr/bin/python3", PEER, "--db", url, "--date", date, "--out", out,
                       "--extension", self.extension]
        return command + (["--timing"] if timing else [])

    def run(self, program, url, date, out, timing=False):
        """One whole process: its wall time in ms and, when timed, its phases in ms."""
        command = self.command(program, url, date, out, timing)
        env = dict(self.env)
        start = now()
        if timing:
            env["KESTU_TIMING_T0_NS"] = str(start)
        child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, err = child.communicate()
        end = now()
        if child.returncode != 0:
            sys.stderr.write("render_compare: %s failed:\n%s" % (" ".join(command), err.decode(errors="replace")))
            sys.exit(2)
        phases = {}
        for line in err.decode(errors="replace").splitlines():
            words = line.split()
            if len(words) == 3 and words[0] == "timing":
                phases[words[1]] = phases.get(words[1], 0.0) + float(words[2])
        total = (end - start) / 1e6
        if timing:
            phases["exit"] = total - sum(phases.values())
        return total, phases


# The form's letter-spaced headings, as they read: our document gives their words to text tools
# (ActualText); the peer draws the letters alone, so its text is read the same way here.
SPACED_HEADINGS = {
    "P R O C E D \u00ca N C I A".encode(): "PROCED\u00caNCIA".encode(),
    b"S I F": b"SIF",
    b"C a t e g o r i a": b"Categoria",
}


def text(path):
    extracted = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, check=True).stdout
    for spaced, word in SPACED_HEADINGS.items():
        extracted = extracted.replace(spaced, word)
    return extracted


def pages(path):
    out = subprocess.run(["qpdf", "--show-npages", path], capture_output=True, text=True, check=True)
    return int(out.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()
    runner = Runner(args.build, args.work)
    days = [line.split() for line in sys.stdin if line.strip()]

    status = 0
    print("Whole process, median of %d runs (ms)" % args.repeat)
    print("%-10s %6s %6s %9s %9s %7s %11s %11s" % (
        "backend", "lots", "pages", "ours ms", "peer ms", "ratio", "ours bytes", "peer bytes"))
    sys.stdout.flush()
    for backend, lots, date, url in days:
        lots = int(lots)
        outs = {p: os.path.join(args.work, "%s_%s_%d.pdf" % (p, backend, lots)) for p in ("ours", "peer")}
        times = {"ours": [], "peer": []}
        for program in ("ours", "peer"):
            runner.run(program, url, date, outs[program])  # warm-up
        for _ in range(args.repeat):
            for program in ("ours", "peer"):
                times[program].append(runner.run(program, url, date, outs[program])[0])
        ours, peer = statistics.median(times["ours"]), statistics.median(times["peer"])
        count = pages(outs["ours"])
        if pages(outs["peer"]) != count:
            sys.stderr.write("render_compare: the peer made %d pages, ours %d\n" % (pages(outs["peer"]), count))
            status = 2
        if text(outs["peer"]) != text(outs["ours"]):
            sys.stderr.write("render_compare: the peer's texts differ from ours on %s, %d lots\n" % (backend, lots))
            status = 2
        sizes = {p: os.path.getsize(outs[p]) for p in outs}
        ratio = ours / peer
        notes = []
        if lots == SMALL_DAY and ratio > SMALL_TARGET:
            notes.append("target <= %.1f" % SMALL_TARGET)
        if lots == BIG_DAY and ratio > BIG_TARGET:
            notes.append("target <= %.1f" % BIG_TARGET)
        if lots == BIG_DAY and sizes["ours"] > sizes["peer"]:
            notes.append("target: no larger than the peer's")
        if notes and status == 0:
            status = 1
        print("%-10s %6d %6d %9.1f %9.1f %7.2f %11d %11d%s" % (
            backend, lots, count, ours, peer, ratio, sizes["ours"], sizes["peer"],
            "  (" + "; ".join(notes) + ")" if notes else ""))
        sys.stdout.flush()

    for backend in dict.fromkeys(d[0] for d in days):
        chosen = [d for d in days if d[0] == backend and int(d[1]) in PHASE_DAYS]
        if not chosen:
            continue
        print("\nPhases on %s, median of 3 runs (ms)" % backend)
        header = "%-9s" % "phase"
        for _, lots, _, _ in chosen:
            header += " %9s %9s" % ("ours " + lots, "peer " + lots)
        print(header)
        medians = {}
        for _, lots, date, url in chosen:
            for program in ("ours", "peer"):
                out = os.path.join(args.work, "phases_%s_%s.pdf" % (program, lots))
                runs = [runner.run(program, url, date, out, timing=True) for _ in range(3)]
                for phase in PHASES + ["total"]:
                    values = [r[0] if phase == "total" else r[1].get(phase, 0.0) for r in runs]
                    medians[(lots, program, phase)] = statistics.median(values)
        for phase in PHASES + ["total"]:
            line = "%-9s" % phase
            for _, lots, _, _ in chosen:
                line += " %9.1f %9.1f" % (medians[(lots, "ours", phase)], medians[(lots, "peer", phase)])
            print(line)
        sys.stdout.flush()
    return status


if __name__ == "__main__":
    sys.exit(main())
