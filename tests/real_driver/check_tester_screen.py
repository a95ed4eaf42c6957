#!/usr/bin/env python3
"""Checks one run of the tablet tester against Wine's wintab32 (tester_session.sh): what its window showed (its
--save-report file), the calls it received (--save-calls) against the packets Wine queued for the stroke, and
the screenshot of the X screen: the stroke drawn on the tester's canvas where the pen went, wider where it
pressed harder, and nothing drawn away from it."""
import argparse
import difflib
import os
import re
import sys

import check_run
import expected_calls

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tester"))
import picture  # noqa: E402

HANDLER = "ペン受信"
PAPER = (255, 253, 240)  # the tablet's area on the tester's canvas
# The tester's colour of each cursor number (src/tester/canvas_geometry.cpp); Wine's stylus is cursor 1.
CURSOR_COLOURS = [0x1F5FD0, 0xD06010, 0x209040, 0x8030B0, 0x108890, 0x806020]
NEEDLE_CLEARANCE = 50  # pixels around the last position, where the tilt needle is drawn
# The plug-in where the bed puts the tester: a folder a user would have, never the bed's temporary one.
PLUGIN_PATH = "C:\\kumo_wintab\\kumo_wintab.dll"
# The window's texts in each language (src/tester/window_texts.h): title, plug-in line, a saved file, the
# status line's end.
TEXTS = {
    "en": {"title": "kumo_wintab tester - {mode} mode", "pen": "pen", "mouse": "mouse",
           "plugin": "Plug-in: {path} (wintab プラグイン, version {version}, interface 2, requires 2)",
           "saved": "Saved: {file}", "calls": "  |  {calls} calls"},
    "ja": {"title": "kumo_wintab テスター - {mode}", "pen": "ペンモード", "mouse": "マウスモード",
           "plugin": "プラグイン: {path} (wintab プラグイン、バージョン {version}、インターフェース 2、要求 2)",
           "saved": "保存しました: {file}", "calls": "  |  呼び出し {calls} 回"},
}


def file_version():
    """The plug-in's file version: project()'s version in the top CMakeLists.txt, as four numbers."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    words = re.search(r"project\(\S+ VERSION ([0-9.]+)", check_run.read(top)).group(1).split(".")
    return ".".join(words + ["0"] * (4 - len(words)))


def rgb(colour):
    return (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF


def paper_box(screen):
    width, height, rows = screen
    xs, ys = [], []
    for y in range(height):
        row = rows[y]
        columns = [x for x in range(width) if row[x] == PAPER]
        if columns:
            xs += (columns[0], columns[-1])
            ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def count_around(screen, cx, cy, radius, test):
    width, height, rows = screen
    return sum(1 for y in range(cy - radius, cy + radius + 1) for x in range(cx - radius, cx + radius + 1)
               if 0 <= x < width and 0 <= y < height and test(rows[y][x]))


def check_screen(screen, rows, mode, problems, summary):
    box = paper_box(screen)
    if not box or box[2] - box[0] < 100:
        problems.append("no canvas of the tester on the screenshot (no pixel of the paper's colour)")
        return
    left, top, right, bottom = box
    width, height = right - left, bottom - top
    aspect = width / height
    # The context's area: the tablet in pen mode, the screen in mouse mode.
    expected_aspect = (expected_calls.TABLET_WIDTH / expected_calls.TABLET_HEIGHT if mode == "pen" else
                       expected_calls.SCREEN_WIDTH / expected_calls.SCREEN_HEIGHT)
    if abs(aspect - expected_aspect) > 0.01:
        problems.append(f"the canvas's area is {width + 1} x {height + 1}, not the aspect of the {mode} mode context")

    # A device position on the canvas: in pen mode tablet units with Y up, in mouse mode the screen pixel under
    # the pen; either way the tablet fills the area, Y shown downward.
    def at(x, y):
        return (left + int(x / expected_calls.TABLET_WIDTH * width + 0.5),
                top + int(y / expected_calls.TABLET_HEIGHT * height + 0.5))

    pen = rgb(CURSOR_COLOURS[expected_calls.STYLUS_CURSOR])
    missing, pressed, light = [], [], []
    for x, y, pressure, *_ in rows:
        if pressure < expected_calls.TIP_DOWN_DEVICE_PRESSURE:
            continue
        px, py = at(x, y)
        if count_around(screen, px, py, 2, lambda colour: colour == pen) == 0:
            missing.append(f"{x},{y} (screen {px},{py})")
        ink = count_around(screen, px, py, 4, lambda colour: colour != PAPER)
        if pressure >= 800:
            pressed.append(ink)
        elif pressure < 300:
            light.append(ink)
    if missing:
        problems.append(f"the pen's colour is missing at {len(missing)} contact points: " + "; ".join(missing[:5]))
    last = at(rows[-1][0], rows[-1][1])
    away = [(left + 5, top + 5), (right - 5, top + 5), (left + 5, bottom - 5), (right - 5, bottom - 5),
            ((left + right) // 2, top + 5), ((left + right) // 2, bottom - 5)]
    for x, y in away:
        if abs(x - last[0]) + abs(y - last[1]) > NEEDLE_CLEARANCE:
            ink = count_around(screen, x, y, 4, lambda colour: colour != PAPER)
            if ink:
                problems.append(f"{ink} pixels drawn around {x},{y}, away from the stroke")
    if not pressed or not light:
        problems.append("the stroke lacks pressures of 800 and above or below 300 to compare widths")
    else:
        heavy, thin = sum(pressed) / len(pressed), sum(light) / len(light)
        if heavy < thin + 10:
            problems.append(f"the stroke is not wider where the pressure is higher: {heavy:.1f} pixels of ink "
                            f"around the pressure points of 800 and above, {thin:.1f} below 300")
        else:
            summary.append(f"stroke drawn where the pen went, {heavy:.0f} against {thin:.0f} pixels of ink "
                           f"around heavy and light points")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--run", "--mode", "--lang", "--device-values", "--report", "--exit-code", "--folder"):
        parser.add_argument(option, required=True)
    parser.add_argument("--keep-png")
    arguments = parser.parse_args()
    folder = arguments.folder

    problems, summary = [], []
    if arguments.exit_code != "0":
        problems.append(f"the tester ended with exit code {arguments.exit_code}")
    feeder = check_run.read(os.path.join(folder, "feeder.txt"))
    if "failed" in feeder or "did not appear" in feeder:
        problems.append("the session did not run:\n" + feeder)

    # The window's texts: the title, the plug-in, the answers, a message for each file saved before the report,
    # the status line, then the report of WT情報取得.
    texts = TEXTS[arguments.lang]
    saved = ["calls.txt", "canvas.bmp"] + (["stroke.txt"] if arguments.mode == "pen" else [])
    status_at = 3 + len(saved)
    shown = check_run.read(os.path.join(folder, "report.txt")).split("\n")
    if len(shown) < status_at + 2:
        problems.append(f"the window's report has {len(shown)} lines")
        shown += [""] * (status_at + 2)
    title = texts["title"].format(mode=texts[arguments.mode])
    if shown[0] != title or shown[2] != "WT初期化: OK    WT有効: OK":
        problems.append(f"the window shows {shown[0]!r} and {shown[2]!r}, not {title!r} and the answers OK")
    plugin_line = texts["plugin"].format(path=PLUGIN_PATH, version=file_version())
    if shown[1] != plugin_line:
        problems.append(f"the plug-in line is {shown[1]!r}, not {plugin_line!r}")
    messages = [texts["saved"].format(file=name) for name in saved]
    if shown[3:status_at] != messages:
        problems.append(f"the messages are {shown[3:status_at]!r}, not {messages!r}")
    temporary = [line for line in shown if re.search(r"kumo-real-driver-runs|[\\/]tmp[\\/]|\\Temp\\", line)]
    if temporary:
        problems.append("the window shows a temporary path: " + "; ".join(temporary))
    info_report = [line for line in shown[status_at + 1:] if line]
    expected_report = check_run.read(arguments.report).rstrip("\n").split("\n")
    if check_run.masked_report(info_report) != check_run.masked_report(expected_report):
        problems.append("the window's report differs:\n" + "\n".join(
            difflib.unified_diff(expected_report, info_report, "expected", "shown", lineterm="")))

    rows = expected_calls.device_values(arguments.device_values)
    packets = expected_calls.packets(rows)
    expected = [expected_calls.call_text(HANDLER, packet, arguments.mode) for packet in packets]
    received = check_run.read(os.path.join(folder, "calls.txt")).split("\n")
    received = received[:-1] if received and received[-1] == "" else received
    # Both modes take every packet, the proximity packets that Wine queues without a packet message included.
    if received == expected:
        summary.append(f"{len(received)} of {len(expected)} packets, 0 lost, 0 repeated")
        if not shown[status_at].endswith(texts["calls"].format(calls=len(received))):
            problems.append(f"the status line says {shown[status_at]!r}")
    else:
        problems.append("the calls differ from the packets Wine queued:\n" + "\n".join(
            list(difflib.unified_diff(expected, received, "queued", "received", lineterm="", n=1))[:40]))

    screen_path = os.path.join(folder, "screen.xwd")
    if os.path.exists(screen_path):
        screen = picture.read_xwd(screen_path)
        check_screen(screen, rows, arguments.mode, problems, summary)
        if arguments.keep_png:
            picture.write_png(arguments.keep_png, screen)
            summary.append(f"screenshot kept as {arguments.keep_png}")
    else:
        problems.append("no screenshot was taken")

    return check_run.report_verdict(arguments.run, summary, problems)


if __name__ == "__main__":
    sys.exit(main())
