#!/usr/bin/env python3
"""Checks one host-program session against Wine's wintab32 (tests/real_driver/real_driver_bed.sh).

- The program ran through: exit code 0, nothing on standard error, the feeder reported no failure.
- The report of WT情報取得 equals expected_report.txt, but for the lines whose values Wine leaves uninitialised.
- Every command answered "OK" (WT受信イベント設定: empty).
- Mouse mode: every packet that Wine queued reached the handler once, in order, with the exact call text.
- Pen mode: the same, except that a proximity packet (queued by Wine without a packet message) may be missing:
  the packet message of the next packet discards it, unless a mouse move's poll delivered it first.
- The host's values: every result of an evaluation was freed, nothing was freed twice.

Prints one line for the run, plus the differences when a check fails; exit code 0 or 1.
"""
import argparse
import difflib
import re
import sys

import expected_calls

HANDLER = "ペン受信"
# Values Wine 8 answers from uninitialised memory (CSR_TPBUTTON, CSR_MODE): any number is accepted there.
UNINITIALISED_REPORT_LINES = ("　エアブラシ/バレルのボタン番号:", "　カーソルモード番号:")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as stream:
        return stream.read().replace("\r\n", "\n")


def masked_report(lines):
    return [re.sub(r"-?\d+$", "<any>", line) if line.startswith(UNINITIALISED_REPORT_LINES) else line
            for line in lines]


def parse_output(text):
    """The report lines, the command answers, the calls of each recording, the value counts."""
    lines = text.split("\n")
    report, answers, calls, values = [], [], {}, None
    in_report = False
    recording = None
    for line in lines:
        if line.startswith("WT情報取得 -> "):
            in_report = True
            answers.append(("WT情報取得", "<report>"))
            report.append(line[len("WT情報取得 -> "):])
            continue
        if in_report:
            if " -> " in line and line.startswith("WT"):
                in_report = False
            else:
                report.append(line)
                continue
        match = re.match(r"^(WT\S+) -> (.*)$", line)
        if match:
            answers.append((match.group(1), match.group(2)))
            continue
        match = re.match(r"^external (pen|mouse): (\d+) handler calls received$", line)
        if match:
            recording = match.group(1)
            calls[recording] = []
            continue
        match = re.match(r"^  call (\d+): (.*)$", line)
        if match and recording:
            calls[recording].append(match.group(2))
            continue
        match = re.match(r"^values: created (\d+), freed (\d+), bad frees (\d+)$", line)
        if match:
            values = tuple(int(group) for group in match.groups())
    while report and report[-1] == "":
        report.pop()
    return report, answers, calls, values


def delivered_with_proximity_gaps(expected, is_proximity, received):
    """Whether `received` is `expected` with only proximity packets left out, and how many were left out."""
    n, m = len(expected), len(received)
    reachable = [[False] * (m + 1) for _ in range(n + 1)]
    reachable[0][0] = True
    for i in range(n + 1):
        for j in range(m + 1):
            if not reachable[i][j] or i == n:
                continue
            if j < m and expected[i] == received[j]:
                reachable[i + 1][j + 1] = True
            if is_proximity[i]:
                reachable[i + 1][j] = True
    return reachable[n][m], n - m


def main():
    parser = argparse.ArgumentParser()
    for option in ("--run", "--device-values", "--report", "--exit-code", "--output", "--errors", "--feeder"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()

    problems = []
    if arguments.exit_code != "0":
        problems.append(f"the host program ended with exit code {arguments.exit_code}")
    errors = read(arguments.errors)
    if errors:
        problems.append("the host program wrote to standard error:\n" + errors)
    feeder = read(arguments.feeder)
    if "failed" in feeder or "error" in feeder:
        problems.append("the feeder failed:\n" + feeder)

    report, answers, calls, values = parse_output(read(arguments.output))
    expected_report = read(arguments.report).rstrip("\n").split("\n")
    if masked_report(report) != masked_report(expected_report):
        problems.append("the report differs:\n" + "\n".join(
            difflib.unified_diff(expected_report, report, "expected", "received", lineterm="")))
    right_answers = {"WT情報取得": "<report>", "WT受信イベント設定": ""}
    wrong_answers = [f"{name} -> {answer}" for name, answer in answers if answer != right_answers.get(name, "OK")]
    if wrong_answers or len(answers) != 10:
        problems.append(f"expected 10 answers, all OK; got {len(answers)}: " + "; ".join(wrong_answers))

    packets = expected_calls.packets(expected_calls.device_values(arguments.device_values))
    is_proximity = [packet[6] for packet in packets]
    summary = []
    for mode in ("pen", "mouse"):
        expected = [expected_calls.call_text(HANDLER, packet, mode) for packet in packets]
        received = calls.get(mode)
        if received is None:
            problems.append(f"no recording of {mode} mode")
            continue
        if mode == "mouse":
            whole, skipped = received == expected, 0
        else:
            whole, skipped = delivered_with_proximity_gaps(expected, is_proximity, received)
        if whole:
            gap = f" ({skipped} proximity packet{'s' if skipped != 1 else ''} without a message discarded)" \
                if skipped else ""
            summary.append(f"{mode} {len(received)} of {len(expected)} packets{gap}, 0 lost, 0 repeated")
        else:
            summary.append(f"{mode} {len(received)} of {len(expected)} packets, NOT as queued")
            problems.append(f"{mode} mode: the calls differ from the packets Wine queued:\n" + "\n".join(
                list(difflib.unified_diff(expected, received, "queued", "received", lineterm="", n=1))[:40]))

    total_calls = sum(len(received) for received in calls.values())
    if values is None:
        problems.append("no value counts")
    elif values != (len(answers) + total_calls, total_calls, 0):
        problems.append(f"values: created {values[0]}, freed {values[1]}, bad frees {values[2]}; expected "
                        f"{len(answers) + total_calls}, {total_calls}, 0 (every evaluation's result freed once)")
    else:
        summary.append(f"all {total_calls} evaluation results freed")

    verdict = "passed" if not problems else "FAILED"
    print(f"real driver {arguments.run}: {verdict}: " + "; ".join(summary + (["report exact"] if not any(
        problem.startswith("the report") for problem in problems) else [])))
    for problem in problems:
        print("  " + problem.replace("\n", "\n  "))
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
