#!/usr/bin/env python3
"""Checks one host-program session against Wine's wintab32 (tests/real_driver/real_driver_bed.sh).

- The program ran through: exit code 0, nothing on standard error, the feeder reported no failure.
- The report of WT情報取得 equals expected_report.txt (when the session asked for it), but for the lines whose
  values Wine leaves uninitialised.
- Every command answered "OK" (WT受信イベント設定: empty).
- Each mode: every packet that Wine queued reached the handler once, in order, the proximity packets (queued
  without a packet message) included. Pen mode: the exact call text. Mouse mode: the exact call text but for x
  and y, which must be within 2 px of where the pointer is for the packet, in pixels of the virtual screen.
- With the feeder's frame times (CLOCK_MONOTONIC_RAW, the clock of Wine's QueryPerformanceCounter): the last call
  came at most --last-call-within ms after the frame of the pen leaving, without any input after it; each call's
  latency from its frame is appended to --latencies for check_latency.py, with how long tasks waited for a CPU
  while the stroke played (the bed's contention-MODE.txt).
- The host's values: every result of an evaluation was freed, nothing was freed twice.

Prints one line for the run, plus what went wrong when a check fails; exit code 0 or 1.
"""
import argparse
import difflib
import os
import re
import sys

import expected_calls

HANDLER = "ペン受信"
POSITION_TOLERANCE = 2  # pixels between a mouse-mode call's x, y and the pointer
TICKS_PER_SECOND = 10000000  # the feeder's frame times: CLOCK_MONOTONIC_RAW in 100 ns units
TICKS_PER_MILLISECOND = TICKS_PER_SECOND // 1000
# The X screen's width and the virtual screen's left edge for each monitor layout.
LAYOUTS = {"one": (1024, 0), "right": (2048, 0), "left": (2048, -1024)}
SHOWN_PROBLEMS = 8
# Values Wine 8 answers from uninitialised memory (CSR_TPBUTTON, CSR_MODE): any number is accepted there.
UNINITIALISED_REPORT_LINES = ("　エアブラシ/バレルのボタン番号:", "　カーソルモード番号:")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as stream:
        return stream.read().replace("\r\n", "\n")


def masked_report(lines):
    return [re.sub(r"-?\d+$", "<any>", line) if line.startswith(UNINITIALISED_REPORT_LINES) else line
            for line in lines]


def parse_output(text):
    """The report lines, the command answers, the calls of each recording, their times (QueryPerformanceCounter
    ticks and its frequency), the value counts."""
    lines = text.split("\n")
    report, answers, calls, times, values = [], [], {}, {}, None
    in_report = False
    recording = timing = None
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
            recording, timing = match.group(1), None
            calls[recording] = []
            continue
        match = re.match(r"^  call (\d+): (.*)$", line)
        if match and recording:
            calls[recording].append(match.group(2))
            continue
        match = re.match(r"^external (pen|mouse): call times, QueryPerformanceCounter at (\d+) per second$", line)
        if match:
            timing, recording = match.group(1), None
            times[timing] = (int(match.group(2)), [])
            continue
        match = re.match(r"^  time (\d+): (\d+)$", line)
        if match and timing:
            times[timing][1].append(int(match.group(2)))
            continue
        match = re.match(r"^values: created (\d+), freed (\d+), bad frees (\d+)$", line)
        if match:
            values = tuple(int(group) for group in match.groups())
    while report and report[-1] == "":
        report.pop()
    return report, answers, calls, times, values


def call_fields(text):
    """The 13 values of a call text, as written ("" included); None for a text that is no call."""
    match = re.match(r"^[^(]*\((.*)\)$", text)
    return match.group(1).split(",") if match else None


def read_frame_times(path):
    """The feeder's frame times: {sample index: ticks} and the ticks of the last frame of a tool leaving."""
    samples, out = {}, None
    for line in read(path).split("\n"):
        fields = line.split()
        if len(fields) == 4 and fields[0] == "sample":
            samples[int(fields[1])] = int(fields[2])
        elif len(fields) == 3 and fields[0] == "out":
            out = int(fields[1])
    return samples, out


class Mode:
    """What one mode's recording should be: the call texts and, in mouse mode, the pointer for each packet."""

    def __init__(self, mode, queued, layout):
        screen_width, screen_left = LAYOUTS[layout]
        self.mode = mode
        self.texts = [expected_calls.call_text(HANDLER, packet, mode) for packet, _ in queued]
        self.pointers = [expected_calls.pointer_at(packet[0], packet[1], screen_width, screen_left)
                         for packet, _ in queued]
        self.frames = [frame for _, frame in queued]
        self.proximity = [packet[6] for packet, _ in queued]

    def position_error(self, index, received):
        """How far the received call's x, y lie from the pointer for packet `index`; None when its other values
        differ from the packet's (or it is no call)."""
        expected, fields = call_fields(self.texts[index]), call_fields(received)
        if fields is None or len(fields) != len(expected) or fields[:2] + fields[4:] != expected[:2] + expected[4:]:
            return None
        try:
            x, y = int(fields[2]), int(fields[3])
        except ValueError:
            return None
        pointer_x, pointer_y = self.pointers[index]
        return max(abs(x - pointer_x), abs(y - pointer_y))

    def matches(self, index, received):
        if self.mode == "pen":
            return received == self.texts[index]
        error = self.position_error(index, received)
        return error is not None and error <= POSITION_TOLERANCE


def match_in_order(count, received, matches):
    """Each received call matched to the first packet at or after the last match that it equals: the pairs
    (packet, call), the packets matched by no call, the calls that matched no packet."""
    pairs, extra = [], []
    following = 0
    for call, text in enumerate(received):
        found = next((index for index in range(following, count) if matches(index, text)), None)
        if found is None:
            extra.append(call)
        else:
            pairs.append((found, call))
            following = found + 1
    matched = {index for index, _ in pairs}
    return pairs, [index for index in range(count) if index not in matched], extra


def blame_proximity(expected, pairs, lost):
    """A call that equals both a proximity packet and the packet after it (entering proximity and the first
    motion at the same place) stands for the second when the first is lost: in order, the proximity packet goes
    first."""
    lost = set(lost)
    for number, (index, call) in enumerate(pairs):
        if expected.proximity[index] and index + 1 in lost and expected.texts[index] == expected.texts[index + 1]:
            pairs[number] = (index + 1, call)
            lost.discard(index + 1)
            lost.add(index)
    return pairs, sorted(lost)


def listed(numbers):
    shown = ", ".join(str(number + 1) for number in numbers[:SHOWN_PROBLEMS])
    return shown + (", ..." if len(numbers) > SHOWN_PROBLEMS else "")


def check_mode(expected, received, timing, frame_times, contention, last_call_within, latencies, problems):
    """One mode's recording; returns the summary's words for it."""
    mode = expected.mode
    count = len(expected.texts)
    pairs, lost, extra = match_in_order(count, received, expected.matches)
    pairs, lost = blame_proximity(expected, pairs, lost)
    words = [f"{mode} {len(received)} of {count} packets"]
    if lost or extra:
        words[0] += f", {len(lost)} lost, {len(extra)} not as queued"
        lines = [f"{mode} mode: {len(pairs)} of the {count} packets Wine queued reached the handler in order"]
        if lost:
            lines.append(f"lost: packets {listed(lost)}; the first: {expected.texts[lost[0]]}")
        if extra:
            lines.append(f"not as queued: calls {listed(extra)}; the first: {received[extra[0]]}")
        problems.append("\n".join(lines))
    else:
        words[0] += ", 0 lost, 0 repeated"
    if mode == "mouse":
        # Every call against the packet it stands for when its other values match in order, whatever x, y.
        errors = [expected.position_error(index, received[call]) for index, call in
                  match_in_order(count, received, lambda index, text: expected.position_error(index, text)
                                 is not None)[0]]
        if errors:
            low, high = min(errors), max(errors)
            if high <= POSITION_TOLERANCE:
                words.append(f"positions within {high:.1f} px of the pointer")
            else:
                words.append(f"positions {low:.0f} to {high:.0f} px from the pointer")
                problems.append(f"mouse mode: calls {low:.0f} to {high:.0f} px from the pointer (at most "
                                f"{POSITION_TOLERANCE} px expected)")
    if frame_times is None:
        return words
    frequency, call_ticks = timing if timing else (None, [])
    if frequency != TICKS_PER_SECOND or len(call_ticks) != len(received):
        problems.append(f"{mode} mode: no call times on the feeder's clock (QueryPerformanceCounter at "
                        f"{frequency} per second, {len(call_ticks)} times for {len(received)} calls)")
        return words
    sample_ticks, out_ticks = frame_times
    delays = []
    for index, call in pairs:
        frame = expected.frames[index]
        frame_ticks = out_ticks if frame == "out" else sample_ticks.get(frame)
        if frame_ticks is not None:
            delays.append((call_ticks[call] - frame_ticks) / TICKS_PER_MILLISECOND)
    if delays:
        ordered = sorted(delays)
        words.append(f"frame to handler p50 {ordered[len(ordered) // 2]:.2f} ms, max {ordered[-1]:.2f} ms")
    if latencies is not None:
        latencies += [f"{mode} {delay:.3f}" for delay in delays]
        if contention:
            latencies.append(f"contention {mode} {contention}")
    if last_call_within and call_ticks and out_ticks is not None:
        after = (call_ticks[-1] - out_ticks) / TICKS_PER_MILLISECOND
        when = f"{after:.1f} ms after" if after >= 0 else f"{-after:.1f} ms before"
        words.append(f"last call {when} the pen left")
        if lost or after > last_call_within:
            problems.append(f"{mode} mode: the last call came {when} the pen left" +
                            (f", and {len(lost)} packet{'s' if len(lost) != 1 else ''} never came" if lost else "") +
                            f" (every packet within {last_call_within:g} ms expected, with no input after the stroke)")
    return words


def report_verdict(run, summary, problems):
    """Prints the run's line and each problem under it; the exit code: 0 passed, 1 failed."""
    verdict = "passed" if not problems else "FAILED"
    print(f"real driver {run}: {verdict}: " + "; ".join(summary))
    for problem in problems:
        print("  " + problem.replace("\n", "\n  "))
    return 0 if not problems else 1


def main():
    parser = argparse.ArgumentParser()
    for option in ("--run", "--device-values", "--exit-code", "--output", "--errors", "--feeder"):
        parser.add_argument(option, required=True)
    parser.add_argument("--report", help="the report expected from WT情報取得; without: the session has none")
    parser.add_argument("--layout", choices=sorted(LAYOUTS), default="one")
    parser.add_argument("--frame-times", help="the folder of the feeder's frames-pen.txt and frames-mouse.txt")
    parser.add_argument("--last-call-within", type=float, default=0,
                        help="milliseconds after the pen left by which the last call must have come (0: any)")
    parser.add_argument("--latencies", help="a file to which each call's latency from its frame is appended")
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

    report, answers, calls, times, values = parse_output(read(arguments.output))
    if arguments.report:
        expected_report = read(arguments.report).rstrip("\n").split("\n")
        if masked_report(report) != masked_report(expected_report):
            problems.append("the report differs:\n" + "\n".join(
                difflib.unified_diff(expected_report, report, "expected", "received", lineterm="")))
    # WT受信イベント設定, then WT初期化, WT有効, WT無効, WT破棄 for each mode.
    answer_count = 9 + (1 if arguments.report else 0)
    right_answers = {"WT情報取得": "<report>", "WT受信イベント設定": ""}
    wrong_answers = [f"{name} -> {answer}" for name, answer in answers if answer != right_answers.get(name, "OK")]
    if wrong_answers or len(answers) != answer_count:
        problems.append(f"expected {answer_count} answers, all OK; got {len(answers)}: " + "; ".join(wrong_answers))

    screen_width, _ = LAYOUTS[arguments.layout]
    queued = expected_calls.packets_and_frames(expected_calls.device_values(arguments.device_values), screen_width)
    latencies = [] if arguments.latencies else None
    summary = []
    for mode in ("pen", "mouse"):
        received = calls.get(mode)
        if received is None:
            problems.append(f"no recording of {mode} mode")
            continue
        frame_times = contention = None
        if arguments.frame_times:
            frame_times = read_frame_times(f"{arguments.frame_times}/frames-{mode}.txt")
            if os.path.exists(f"{arguments.frame_times}/contention-{mode}.txt"):
                contention = read(f"{arguments.frame_times}/contention-{mode}.txt").strip()
        summary.append(", ".join(check_mode(Mode(mode, queued, arguments.layout), received, times.get(mode),
                                            frame_times, contention, arguments.last_call_within, latencies,
                                            problems)))
    if latencies:
        with open(arguments.latencies, "a", encoding="utf-8") as stream:
            stream.write("\n".join(latencies) + "\n")

    total_calls = sum(len(received) for received in calls.values())
    if values is None:
        problems.append("no value counts")
    elif values != (len(answers) + total_calls, total_calls, 0):
        problems.append(f"values: created {values[0]}, freed {values[1]}, bad frees {values[2]}; expected "
                        f"{len(answers) + total_calls}, {total_calls}, 0 (every evaluation's result freed once)")
    else:
        summary.append(f"all {total_calls} evaluation results freed")
    if arguments.report and not any(problem.startswith("the report") for problem in problems):
        summary.append("report exact")

    return report_verdict(arguments.run, summary, problems)


if __name__ == "__main__":
    sys.exit(main())
