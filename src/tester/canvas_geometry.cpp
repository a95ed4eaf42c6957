/*
 * Pure arithmetic that turns call values into canvas drawing, with no GDI. fit_paper places the
 * context's area on the canvas, map_position turns a call's position into a pixel inside that
 * paper, and stroke_width, cursor_colour and needle_end decide the width, colour and tilt mark
 * that canvas.cpp draws there.
 */
#include "tester/canvas_geometry.h"

#include <cmath>

CanvasRect fit_paper(int32_t extent_x, int32_t extent_y, CanvasRect area) {
    // Only the sizes matter here, so a negative (downward) y extent fits the paper the same way as
    // a positive one.
    const double width = std::fabs(static_cast<double>(extent_x));
    const double height = std::fabs(static_cast<double>(extent_y));
    if (width == 0 || height == 0 || area.width <= 0 || area.height <= 0)
        return area;
    CanvasRect paper = area;
    // The aspect ratios are compared by cross-multiplying. With extents 1000×500 in 384×284,
    // 284000 > 192000, so the paper is 384×192, and the line below moves it down by 46.
    if (width * area.height > height * area.width)
        paper.height = static_cast<int>(area.width * height / width);
    else
        paper.width = static_cast<int>(area.height * width / height);
    paper.left += (area.width - paper.width) / 2;
    paper.top += (area.height - paper.height) / 2;
    return paper;
}

int map_position(const CanvasMap& map, double x, double y, CanvasPoint& point) {
    if (map.extent_x == 0 || map.extent_y == 0)
        return 0;
    const double across = x / map.extent_x;
    // A positive y extent grows upward, so y = 0 lands on the bottom row. With a negative extent
    // of -1080, y = 540 gives 0.5.
    const double down = map.extent_y > 0 ? 1.0 - y / map.extent_y : y / -static_cast<double>(map.extent_y);
    // Scaling by width − 1 puts x = extent on the last column: 383 on a 384-pixel paper.
    point.x = map.paper.left + static_cast<int>(std::lround(across * (map.paper.width - 1)));
    point.y = map.paper.top + static_cast<int>(std::lround(down * (map.paper.height - 1)));
    return 1;
}

int stroke_width(const CallValues& values) {
    if (!values.present[argument_pressure])
        return values.present[argument_buttons] && values.number[argument_buttons] != 0 ? 2 : 0;
    const double pressure = values.number[argument_pressure];
    if (pressure <= 0)
        return 0;
    // Pressure above 1 is clamped, so 0.5 gives 2 + 5 = 7 pixels and anything from 1 up gives 12.
    return 2 + static_cast<int>(std::lround((pressure > 1 ? 1 : pressure) * 10));
}

uint32_t cursor_colour(double cursor) {
    static const uint32_t colours[] = {0x1f5fd0, 0xd06010, 0x209040, 0x8030b0, 0x108890, 0x806020};
    const int count = static_cast<int>(sizeof colours / sizeof colours[0]);
    // NaN, negative and huge values all take the first colour; cursor 7 gives 7 % 6 = 1.
    const long number = cursor >= 0 && cursor < 1e9 ? static_cast<long>(cursor) : 0;
    return colours[number % count];
}

int needle_end(const CallValues& values, CanvasPoint at, CanvasPoint& end) {
    if (!values.present[argument_azimuth] || !values.present[argument_altitude])
        return 0;
    const double pi = 3.14159265358979323846;
    const double azimuth = values.number[argument_azimuth] / 10 * pi / 180;
    // Altitude 900 gives a lean of 0 and a needle of 6 pixels, 450 gives 0.5 and 23 pixels, and 0
    // gives the full 40.
    double lean = (900 - values.number[argument_altitude]) / 900;
    lean = lean < 0 ? 0 : lean > 1 ? 1 : lean;
    const double length = 6 + lean * (needle_length_max - 6);
    // Sine for x and minus cosine for y because screen y grows downward: azimuth 0 points up, and
    // 900 (90°) points right by the whole length.
    end.x = at.x + static_cast<int>(std::lround(length * std::sin(azimuth)));
    end.y = at.y - static_cast<int>(std::lround(length * std::cos(azimuth)));
    return 1;
}
