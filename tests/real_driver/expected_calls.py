#!/usr/bin/env python3
"""The call texts a script's handler receives through Wine's wintab32 for a stroke fed to the emulated tablet.

The chain (sim/real_driver/README.md for the X side): the feeder's device values -> the Wacom X driver (pressure
rescaled to 0..65536, positions of motion and button events through screen coordinates and back, tip button from
pressure with hysteresis) -> XInput events -> Wine's X11 driver, which queues one packet per event:

- proximity in: the values as sent;
- each motion: the values as the X driver reports them;
- a tip press or release: the motion's values with the new button state, after that motion;
- proximity out: the last position, every other valuator 0.

Wine reports cursor 1 for the stylus, buttons bit 1 for the tip, azimuth and altitude computed from the tilt, and
positions as the context maps them: tablet units with Y up in pen mode, screen pixels in mouse mode.

The X screen is 1024x768 with one monitor, 2048x768 with two side by side; the X driver maps the tablet over the
whole X screen, and the core pointer follows the pen there (pointer_at).
"""
import math
import struct

TABLET_WIDTH = 44704  # the input extents Wine reports (the device's maxima)
TABLET_HEIGHT = 27940
SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768
PRESSURE_MAXIMUM = 65536
STYLUS_CURSOR = 1
TIP_BUTTON_BITS = 2
TIP_DOWN_DEVICE_PRESSURE = 27  # the X driver's tip threshold and its release below it
TIP_UP_DEVICE_PRESSURE = 10


def device_values(path):
    """Rows of tablet_feeder --print-device-values: x y pressure tiltx tilty buttons tool."""
    rows = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 7 or fields[6] != "pen":
                raise SystemExit(f"{path}:{number}: expected 'x y pressure tiltx tilty buttons pen', found {line!r}")
            rows.append(tuple(int(value) for value in fields[:6]))
    if not rows:
        raise SystemExit(f"{path}: no samples")
    if rows[-1][2] > TIP_UP_DEVICE_PRESSURE:
        # The X driver releases the tip as the pen leaves; this model covers strokes that lift it first.
        raise SystemExit(f"{path}: the stroke must end with the pen lifted (pressure {TIP_UP_DEVICE_PRESSURE} or "
                         f"less), found {rows[-1][2]}")
    return rows


def as_float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def azimuth_of(tilt_x, tilt_y):
    angle = as_float32(math.atan2(as_float32(tilt_y), as_float32(tilt_x)))
    angle = as_float32(angle + math.pi / 2)
    if angle <= 0:
        angle = as_float32(angle + 2 * math.pi)
    return int(0.5 + angle * 1800.0 / math.pi)


def altitude_of(tilt_x, tilt_y):
    return 1000 - 15 * max(abs(tilt_x), abs(tilt_y))


def through_screen(value, extent, screen):
    """The X driver's round trip of a position through screen coordinates, truncated."""
    return int((value * float(screen) / (extent + 1)) * (extent + 1) / screen)


def pointer_at(x, y, screen_width=SCREEN_WIDTH, screen_left=0):
    """Where the core pointer is for a packet at tablet x, y: the X driver's scaling of the tablet over the X
    screen (before the server keeps the whole pixel), in pixels of Windows' virtual screen, whose left edge is
    screen_left (-1024 with the second monitor left of the primary)."""
    return (x * float(screen_width) / (TABLET_WIDTH + 1) + screen_left,
            y * float(SCREEN_HEIGHT) / (TABLET_HEIGHT + 1))


def packets(rows, screen_width=SCREEN_WIDTH):
    """Every packet Wine queues, as (x, y, pressure, tilt_x, tilt_y, buttons, is_proximity)."""
    return [packet for packet, _ in packets_and_frames(rows, screen_width)]


def packets_and_frames(rows, screen_width=SCREEN_WIDTH):
    """Every packet Wine queues, each with the frame that made it: the sample's index, or "out" for the pen
    leaving proximity."""
    queued = []
    first = rows[0]
    queued.append(((first[0], first[1], first[2] * PRESSURE_MAXIMUM // 2047, first[3], first[4], 0, True), 0))
    tip_down = False
    previous = None
    for index, (x, y, pressure, tilt_x, tilt_y, _) in enumerate(rows):
        seen = (through_screen(x, TABLET_WIDTH, screen_width), through_screen(y, TABLET_HEIGHT, SCREEN_HEIGHT),
                pressure * PRESSURE_MAXIMUM // 2047, tilt_x, tilt_y)
        buttons = TIP_BUTTON_BITS if tip_down else 0
        if (x, y, pressure, tilt_x, tilt_y) != previous:
            queued.append((seen + (buttons, False), index))
        previous = (x, y, pressure, tilt_x, tilt_y)
        if not tip_down and pressure >= TIP_DOWN_DEVICE_PRESSURE:
            tip_down = True
            queued.append((seen + (TIP_BUTTON_BITS, False), index))
        elif tip_down and pressure <= TIP_UP_DEVICE_PRESSURE:
            tip_down = False
            queued.append((seen + (0, False), index))
    last = queued[-1][0]
    queued.append(((last[0], last[1], 0, 0, 0, 0, True), "out"))
    return queued


def scaled_to_nearest(value, numerator, denominator):
    """value * numerator / denominator rounded to the nearest integer, halves away from 0 (values are >= 0)."""
    return (2 * value * numerator + denominator) // (2 * denominator)


def call_text(handler, packet, mode):
    x, y, pressure, tilt_x, tilt_y, buttons, _ = packet
    if mode == "pen":
        shown_x, shown_y = x, TABLET_HEIGHT - y
    else:
        shown_x = scaled_to_nearest(x, SCREEN_WIDTH, TABLET_WIDTH)
        shown_y = scaled_to_nearest(y, SCREEN_HEIGHT, TABLET_HEIGHT)
    return (f'{handler}({STYLUS_CURSOR},{buttons},{shown_x},{shown_y},"",{pressure / PRESSURE_MAXIMUM:.5f},"",'
            f'{azimuth_of(tilt_x, tilt_y)},{altitude_of(tilt_x, tilt_y)},"","","","")')
