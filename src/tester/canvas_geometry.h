// Where and how the canvas draws one call: the context's extents fitted to the canvas, line widths from the
// pressure, a colour for each cursor, and the tilt needle. No Win32 here: it builds natively for the
// sanitizer run.
#pragma once

#include <cstdint>

#include "tester/call_values.h"

struct CanvasRect {
    int left, top, width, height;
};

struct CanvasPoint {
    int x, y;
};

// The context's output area as the plug-in opened it: values run from 0 to the extents. A positive y extent
// grows upward (the tablet's own units), a negative one downward (screen pixels in mouse mode).
struct CanvasMap {
    int32_t extent_x;
    int32_t extent_y;
    CanvasRect paper; // where that area lies on the canvas
};

// The largest rectangle with the extents' aspect ratio, centred in `area`; the whole area when an extent is
// 0.
CanvasRect fit_paper(int32_t extent_x, int32_t extent_y, CanvasRect area);

// The canvas pixel of a position; 0 when the map has no extent.
int map_position(const CanvasMap& map, double x, double y, CanvasPoint& point);

// Line width in pixels: 0 while the pen hovers (no pressure, or none reported and no button down), else
// 2 to 12 with the pressure (0..1).
int stroke_width(const CallValues& values);

// 0x00RRGGBB of a cursor: pen tip, eraser and the rest each their own.
uint32_t cursor_colour(double cursor);

// The end of the tilt needle drawn from `at`: azimuth in tenths of a degree clockwise from up, altitude in
// tenths of a degree above the tablet (900 upright: no needle). 0 when the call carries no tilt.
int needle_end(const CallValues& values, CanvasPoint at, CanvasPoint& end);

inline constexpr int needle_length_max = 40;
