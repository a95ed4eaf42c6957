// The canvas: every handler call drawn as it arrives, on a DIB drawn with GDI (so it also works without a
// display), the tilt needle of the latest call, and the picture saved as a BMP.
#pragma once

#include <windows.h>

#include <cstdint>

#include "tester/call_values.h"
#include "tester/canvas_geometry.h"

// The context's extents the calls' positions run over (CanvasMap); taken at the next canvas_place.
void canvas_set_extents(int32_t extent_x, int32_t extent_y);
// Makes the canvas for `area` of the window's client area and draws every call kept again.
void canvas_place(CanvasRect area);
CanvasRect canvas_area();
// One call: a line from the same cursor's previous point, as wide as the pressure, thin grey while hovering.
void canvas_draw_call(const CallValues& values);
// The canvas onto the window, with the tilt of the latest call.
void canvas_paint(HDC dc);
// The canvas as a 32-bit top-down BMP; 0 when there is none or it was not all written.
int canvas_save_picture(const wchar_t* path);
