"""Times the Python module and the WebAssembly package beside the C library,
in one run (scripts/bench-bindings.sh runs it):

  - velmora.render() (the array's allocation included) against the canvas
    call of the same optimised build (every kernel set) into a buffer it has;
  - the package's render() in Node, into an array kept from call to call
    (``output``) and into a new array each time, against the canvas call of
    an optimised build with the portable kernels alone, as the WebAssembly
    has;
  - the playground's re-render of example 2 at 640 x 480 in headless Chromium.

Times are processor time, not time on the clock (on a busy machine that is
what a call costs), except in Chromium, where the page measures on the
clock. Each frame is timed in rounds, the parts of a round one after
another; the ratio is taken within each round (the fastest of a few
repetitions on either side), and the median of the rounds' ratios is
reported, beside the medians of the times.

Usage: bindings_bench.py NATIVE_FRAMES PORTABLE_FRAMES [ROUNDS]
(the bindings_frames programs of the two builds).
"""

import json
import statistics
import subprocess
import sys
import time
from pathlib import Path

import velmora

ROOT = Path(__file__).resolve().parent.parent
FRAMES = [("example-1", 1920, 1080), ("example-1x3", 1920, 1080), ("mixed-64", 1920, 1080)]
REPS = 5
NODE_WARMUP = 30  # renders before timing: V8 optimises the engine's code as it runs


def c_times(program, frame, width, height):
    out = subprocess.run([program, "time", frame, str(width), str(height), str(REPS)],
                         check=True, capture_output=True, text=True).stdout
    return [float(x) for x in out.split()]


def python_times(sources, width, height):
    velmora.render(sources, width, height)
    times = []
    for _ in range(REPS):
        start = time.thread_time()
        velmora.render(sources, width, height)
        times.append((time.thread_time() - start) * 1000)
    return times


def node_times(sources, width, height, output):
    out = subprocess.run(["node", str(ROOT / "js/bench/bindings-bench.mjs"), "render", str(width),
                          str(height), str(REPS), str(NODE_WARMUP)] + (["output"] if output else []),
                         input=json.dumps(sources), check=True, capture_output=True,
                         text=True).stdout
    return [float(x) for x in out.split()]


def main():
    native, portable = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    print("milliseconds of processor time, medians of %d rounds; ratios: medians of the "
          "rounds' ratios" % rounds)
    print("%-10s %8s %8s %6s | %8s %8s %6s %9s %6s" % (
        "frame", "C", "Python", "ratio", "C port.", "Node", "ratio", "Node new", "ratio"))
    for frame, width, height in FRAMES:
        text = subprocess.run([native, "sources", frame], check=True, capture_output=True,
                              text=True).stdout
        sources = [tuple(int(f) for f in line.split()) for line in text.splitlines()]
        rows = []
        for _ in range(rounds):
            c = min(c_times(native, frame, width, height))
            py = min(python_times(sources, width, height))
            cp = min(c_times(portable, frame, width, height))
            node = min(node_times(sources, width, height, True))
            node_new = min(node_times(sources, width, height, False))
            rows.append((c, py, cp, node, node_new))
        med = [statistics.median(r[i] for r in rows) for i in range(5)]
        ratio = lambda i, j: statistics.median(r[i] / r[j] for r in rows)
        print("%-10s %8.2f %8.2f %6.2f | %8.2f %8.2f %6.2f %9.2f %6.2f" % (
            frame, med[0], med[1], ratio(1, 0), med[2], med[3], ratio(3, 2), med[4], ratio(4, 2)))
    out = subprocess.run(["node", str(ROOT / "js/bench/bindings-bench.mjs"), "playground", "30"],
                         check=True, capture_output=True, text=True, cwd=ROOT / "js").stdout
    times = sorted(float(x) for x in out.split())
    print("playground, example 2 at 640 x 480 in Chromium: median %.1f ms, fastest %.1f ms, "
          "slowest %.1f ms (%d re-renders)" % (statistics.median(times), times[0], times[-1],
                                               len(times)))


if __name__ == "__main__":
    main()
