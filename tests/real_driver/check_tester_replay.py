#!/usr/bin/env python3
"""Checks a stroke that the tester recorded from Wine's wintab32 in pen mode (--save-stroke) and replayed with the
virtual tablet (tester_session.sh, replay_tester_stroke): the file is one sample for each call, its time the
tester's clock from 0 on, and the replay gives the same calls, call for call, in every argument the two drivers
both give alike: cursor, buttons, x, y, pressure, azimuth and altitude. Z, tangent pressure and twist are not
compared: Wine's context leaves them out (empty), the virtual tablet's sample profile has Z and twist (0)."""
import argparse
import os
import sys

import check_run

HANDLER = "ペン受信"
COMPARED = {0: "cursor", 1: "buttons", 2: "x", 3: "y", 5: "pressure", 7: "azimuth", 8: "altitude"}


def calls(folder):
    lines = check_run.read(os.path.join(folder, "calls.txt")).split("\n")
    return [line for line in lines if line]


def arguments_of(call):
    if not call.startswith(HANDLER + "(") or not call.endswith(")"):
        return None
    values = call[len(HANDLER) + 1:-1].split(",")
    return values if len(values) == 13 else None


def main():
    parser = argparse.ArgumentParser()
    for option in ("--run", "--recorded", "--replayed"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    problems, summary = [], []

    recorded = [arguments_of(call) for call in calls(arguments.recorded)]
    recorded = [values for values in recorded if values and values[2] != '""' and values[3] != '""']
    stroke_path = os.path.join(arguments.recorded, "stroke.txt")
    samples = []
    if os.path.exists(stroke_path):
        samples = [line.split() for line in check_run.read(stroke_path).split("\n") if line and line[0] != "#"]
    if not recorded:
        problems.append("pen mode's run received no call with a position")
    if len(samples) != len(recorded) or any(len(sample) != 11 for sample in samples):
        problems.append(f"the stroke file has {len(samples)} samples (11 numbers each expected) for "
                        f"{len(recorded)} calls")
    times = [int(sample[0]) for sample in samples if sample and sample[0].isdigit()]
    if times and (times[0] != 0 or any(later < earlier for earlier, later in zip(times, times[1:]))):
        problems.append(f"the stroke's times do not start at 0 and never go back: {times[:10]}...")
    elif times:
        summary.append(f"{len(samples)} samples over {times[-1]} ms")

    exit_code = check_run.read(os.path.join(arguments.replayed, "exit_code")).strip()
    if exit_code != "0":
        problems.append(f"the replaying tester ended with exit code {exit_code}")
    replayed = [arguments_of(call) for call in calls(arguments.replayed)]
    if len(replayed) != len(recorded):
        problems.append(f"the replay gave {len(replayed)} calls for {len(recorded)} recorded")
    differences = []
    for number, (original, again) in enumerate(zip(recorded, replayed), 1):
        if again is None:
            differences.append(f"call {number}: not a call of the handler")
            continue
        for index, name in COMPARED.items():
            if original[index] != again[index]:
                differences.append(f"call {number}: {name} {again[index]} replayed, {original[index]} recorded")
    if differences:
        problems.append(f"{len(differences)} differences: " + "; ".join(differences[:8]))
    elif replayed and len(replayed) == len(recorded):
        summary.append(f"{len(replayed)} calls replayed alike in " + ", ".join(COMPARED.values()))

    return check_run.report_verdict(arguments.run, summary, problems)


if __name__ == "__main__":
    sys.exit(main())
