#!/usr/bin/env python3
"""Checks the latency from the device frame to the handler over the one-monitor runs of the real-driver bed.

    check_latency.py --run LABEL --mode pen|mouse --latencies FILE

FILE has one line "MODE MILLISECONDS" per call (check_run.py --latencies): the call's time on Wine's
QueryPerformanceCounter minus the time the feeder wrote the call's frame, on the same clock. Prints p50, p95 and
the largest for the mode and checks p95 < 2 ms; exit code 0 or 1.
"""
import argparse
import math
import sys

P95_LIMIT_MS = 2.0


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
    try:
        with open(arguments.latencies, encoding="utf-8") as stream:
            for line in stream:
                fields = line.split()
                if len(fields) == 2 and fields[0] == arguments.mode:
                    values.append(float(fields[1]))
    except FileNotFoundError:
        pass
    label = f"real driver {arguments.run} latency {arguments.mode}"
    if not values:
        print(f"{label}: FAILED: no call was matched to a frame")
        return 1
    values.sort()
    p95 = percentile(values, 0.95)
    verdict = "passed" if p95 < P95_LIMIT_MS else "FAILED"
    print(f"{label}: {verdict}: frame to handler over {len(values)} calls: p50 {percentile(values, 0.5):.2f} ms, "
          f"p95 {p95:.2f} ms, max {values[-1]:.2f} ms (p95 under {P95_LIMIT_MS:g} ms expected)")
    return 0 if verdict == "passed" else 1


if __name__ == "__main__":
    sys.exit(main())
