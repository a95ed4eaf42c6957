// A handler call written back as a sample of the virtual tablet's stroke file (sim/README.md, "Stroke files"):
// the words the driver gave, recovered from the call text. No Win32 here: it builds natively for the sanitizer
// run.
#pragma once

#include <cstdint>

#include "tester/call_values.h"

// The divisors the plug-in scaled Z, pressure and tangent pressure by: the maxima of the first device's axes,
// as the driver answers them. 0 for an axis the calls leave empty.
struct StrokeAxes {
    uint32_t z_max;
    uint32_t pressure_max;
    uint32_t tangent_max;
};

// The largest maximum whose words a call text gives back exactly: the plug-in writes word / max to five places,
// within 0.000005 of the ratio, so word = round(value * max) while 0.000005 * max stays below one half (at
// 100000 every ratio has five places and is written exactly).
inline constexpr uint32_t stroke_exact_max = 100000;
// The most samples a stroke file may hold.
inline constexpr int stroke_sample_limit = 16384;
// Room for one line: eleven numbers of at most eleven characters, their blanks and the line end.
inline constexpr int stroke_line_size = 160;
// Room for the opening comment lines.
inline constexpr int stroke_header_size = 512;

// The file's opening comment lines: what it is, the driver's maxima that the pressure words are in (the
// virtual tablet's profile lines that make it scale them alike), and the column names. The length written
// (with a NUL after it), or 0 when it does not fit in `size`.
int stroke_header(const StrokeAxes& axes, char* out, int size);

// The word of a scaled value: round(value * max); 0 for an empty argument or no maximum.
int32_t stroke_word(const CallValues& values, int argument, uint32_t max);

// "TIME CURSOR BUTTONS X Y Z PRESSURE TANGENT AZIMUTH ALTITUDE TWIST\n" for one call received `time_ms` after
// the first; twist back in tenths of a degree, an empty argument as 0. The length written (with a NUL after
// it), or 0 when the call has no position or the line does not fit in `size`.
int stroke_line(const CallValues& values, uint32_t time_ms, const StrokeAxes& axes, char* out, int size);
