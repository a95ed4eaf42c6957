#!/usr/bin/env python3
"""Checks the latency from the device frame to the handler over the one-monitor runs of the real-driver bed.

    check_latency.py --run LABEL --mode pen|mouse --latencies FILE

FILE has one line "MODE MILLISECONDS" per call (check_run.py --latencies): the call's time on Wine's
QueryPerformanceCounter minus the time the feeder wrote the call's frame, on the same clock; and one line
"contention MODE STALLED_US ELAPSED_US" per stroke: the microseconds in which some task of the machine waited for
a CPU while the stroke played (/proc/pressure/cpu), of the stroke's whole time. Prints p50, p95 and the largest
for the mode and checks p95 < 2 ms.

A latency of a few milliseconds is the time a woken task waits for a CPU on a busy machine, whatever the plug-in
does: when tasks waited for a CPU during more than 40% of the strokes' time, the figures are printed but not
judged. (Measured on 2 CPUs: the bed alone, 5 to 10%, p95 under 1.1 ms; beside one compiler, 22 to 26%, p95 under
1 ms; beside fuzzers and builds that kept the machine's pressure at 50 to 66%, p95 3 to 6 ms.) Exit code 0
passed, 1 failed, 77 not judged (the line says why).
"""
import argparse
import math
import sys

P95_LIMIT_MS = 2.0
CONTENDED_SHARE = 0.4  # of the strokes' time with some task waiting for a CPU, above which nothing is judged
NOT_JUDGED = 77


def percentile(ordered, fraction):
    """The nearest-rank percentile of an ordered list."""
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True)
    parser.add_argument("--mode", choices=("pen", "mouse"), required=True)
    parser.add_argument("--latencies", required=True)
    arguments = parser.parse_args()
    values = []
    stalled = elapsed = 0
    try:
        with open(arguments.latencies, encoding="utf-8") as stream:
            for line in stream:
                fields = line.split()
                if len(fields) == 2 and fields[0] == arguments.mode:
                    values.append(float(fields[1]))
                elif len(fields) == 4 and fields[:2] == ["contention", arguments.mode]:
                    stalled += int(fields[2])
                    elapsed += int(fields[3])
    except FileNotFoundError:
        pass
    label = f"real driver {arguments.run} latency {arguments.mode}"
    if not values:
        print(f"{label}: FAILED: no call was matched to a frame")
        return 1
    values.sort()
    p95 = percentile(values, 0.95)
    figures = (f"frame to handler over {len(values)} calls: p50 {percentile(values, 0.5):.2f} ms, p95 {p95:.2f} ms, "
               f"max {values[-1]:.2f} ms")
    if elapsed == 0:
        contention = "CPU contention not known (no /proc/pressure/cpu)"
    else:
        contention = f"tasks waited for a CPU {100 * stalled / elapsed:.0f}% of the strokes' time"
    if elapsed and stalled / elapsed > CONTENDED_SHARE:
        print(f"{label}: not judged: the machine is busy ({contention}; at most {100 * CONTENDED_SHARE:.0f}% to "
              f"judge); {figures}")
        return NOT_JUDGED
    verdict = "passed" if p95 < P95_LIMIT_MS else "FAILED"
    print(f"{label}: {verdict}: {figures} (p95 under {P95_LIMIT_MS:g} ms expected; {contention})")
    return 0 if verdict == "passed" else 1


if __name__ == "__main__":
    sys.exit(main())
