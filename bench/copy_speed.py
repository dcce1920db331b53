#!/usr/bin/env python3
"""Runs of copy_speed.sh: each program alternated, timed by wall clock and by the CPU
time the kernel charged the child (wait4), medians printed with the ratios."""
import os
import statistics
import subprocess
import sys
import time

cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
source = os.path.join(work, "in", "f0000.txt")
pairs = os.path.join(work, "pairs.tsv")
with open(pairs, "wb") as f:
    f.write("的\t地\n".encode("gbk"))  # frequent; no neighbour joins with either to make the other
find, repl = "的".encode("gbk"), "地".encode("gbk")
sed_script = b"s/" + find + b"/" + repl + b"/g"


def run(argv, stdout=None):
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, env={"LC_ALL": "C"})
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if stdout:
        out.close()
    if status != 0:
        sys.exit("failed: " + " ".join(argv))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


programs = {
    "vorlane-cli": lambda: run([cli, "replace", "--pairs", pairs, source]),
    "sed": lambda: run(["sed", sed_script, source], os.path.join(work, "sed.txt")),
    "cat": lambda: run(["cat", source], os.path.join(work, "cat.txt")),
}
times = {name: ([], []) for name in programs}
peak = 0
for _ in range(runs):
    for name, go in programs.items():
        wall, cpu, rss = go()
        times[name][0].append(wall)
        times[name][1].append(cpu)
        if name == "vorlane-cli":
            peak = max(peak, rss)
med = {name: (statistics.median(w), statistics.median(c)) for name, (w, c) in times.items()}
print(f"median of {runs} alternated runs, ms (wall / cpu):")
for name, (w, c) in med.items():
    print(f"  {name:12s} {w * 1000:7.1f} / {c * 1000:6.1f}")
ours = med["vorlane-cli"]
for peer, goal in (("sed", "goal <= 0.5"), ("cat", "moonshot <= 2")):
    w, c = med[peer]
    print(f"ratio to {peer}: wall {ours[0] / w:.2f}, cpu {ours[1] / c if c else float('nan'):.2f} ({goal})")
size_in = os.path.getsize(source)
size_out = os.path.getsize(source + ".bak.txt")
print(f"peak memory {peak / 1024:.1f} MB for {size_in / 2**20:.1f} MB in + {size_out / 2**20:.1f} MB out:"
      f" {peak * 1024 / (size_in + size_out):.2f} x (goal <= 1.5)")
# sed replaces bytes, also across the join of two characters; ours whole characters only.
expected = open(source, "rb").read().decode("gbk").replace("的", "地").encode("gbk")
print("output", "as replaced by characters" if open(source + ".bak.txt", "rb").read() == expected
      else "DIFFERS from the replace by characters")
