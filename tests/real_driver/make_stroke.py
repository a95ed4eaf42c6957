#!/usr/bin/env python3
"""Writes a short pen stroke for the real-driver bed (the stroke file format of sim/README.md).

    make_stroke.py OUT --rate HZ --ms DURATION --x-from X0 --x-to X1 [--lift-in-place MS]

One sample every 1000/HZ ms for DURATION ms (both ends included): the pen comes into proximity hovering, touches
down, draws an arc from tablet x X0 to X1 with a pressure that swells and fades and a tilt that turns, lifts and
hovers for the last samples. Every sample has a new position, so each one is a packet of its own. Tablet units:
x 0..44704, y 0..27940 (y stays within 8000..20000).

--lift-in-place MS: the pen draws to the end instead, lifts where it stands one sample later (only the pressure
changes: the pointer does not move) and leaves MS ms after that; nothing moves from the last drawn sample on.
"""
import argparse
import math

HOVER_SAMPLES = 3  # at each end, pressure 0
PEAK_PRESSURE = 900  # of the device's 0..2047


def samples(rate, duration_ms, x_from, x_to, lift_in_place_ms=None):
    step_ms = 1000 / rate
    count = int(duration_ms * rate / 1000) + 1
    last_touching = count - 1 if lift_in_place_ms is not None else count - HOVER_SAMPLES - 1
    rows = []
    for i in range(count):
        t = i / (count - 1)
        x = round(x_from + (x_to - x_from) * t)
        y = round(14000 - 6000 * math.sin(math.pi * t))
        touching = HOVER_SAMPLES <= i <= last_touching
        if touching:
            inside = (i - HOVER_SAMPLES + 1) / (last_touching - HOVER_SAMPLES + 2)
            pressure = max(40, round(PEAK_PRESSURE * math.sin(math.pi * inside)))
        else:
            pressure = 0
        azimuth = round(900 + 1800 * t) % 3600
        altitude = round(700 + 100 * math.cos(2 * math.pi * t))
        rows.append((round(i * step_ms), 0, 1 if touching else 0, x, y, 0, pressure, 0, azimuth, altitude, 0))
    if lift_in_place_ms is not None:
        # The lift, then the same sample again when the pen is to leave: the device reports no change, so the
        # feeder's next frame is the pen leaving.
        lift = (round(count * step_ms), 0, 0) + rows[-1][3:6] + (0,) + rows[-1][7:]
        rows += [lift, (lift[0] + lift_in_place_ms,) + lift[1:]]
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--rate", type=int, required=True)
    parser.add_argument("--ms", type=int, required=True)
    parser.add_argument("--x-from", type=int, required=True)
    parser.add_argument("--x-to", type=int, required=True)
    parser.add_argument("--lift-in-place", type=int, metavar="MS")
    arguments = parser.parse_args()
    rows = samples(arguments.rate, arguments.ms, arguments.x_from, arguments.x_to, arguments.lift_in_place)
    with open(arguments.out, "w", newline="\n") as out:
        out.write(f"# make_stroke.py: {arguments.ms} ms at {arguments.rate} Hz, x {arguments.x_from} to "
                  f"{arguments.x_to}\n# time cursor buttons x y z pressure tangent azimuth altitude twist\n")
        for row in rows:
            out.write(" ".join(str(value) for value in row) + "\n")


if __name__ == "__main__":
    main()
