// Where mouse mode's packets land: the part of the desktop the tablet moves the pointer over, in the
// system's screen coordinates. No Win32 here.
#pragma once

#include <cstdint>

// A rectangle of the desktop: its left-top corner and its size in pixels.
struct ScreenArea {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// The area the driver maps the tablet to, from what its default contexts state (lcSysOrg and lcSysExt of
// the system context and of the digitizing one; `stated_count` of them, a null `stated` for none) and the
// virtual screen (every monitor). Drivers state the area the user mapped the tablet to, but not all alike:
// one states the primary monitor in one context and the whole desktop, at 0,0, in the other. So:
// - of the stated areas that have a size, the larger one counts;
// - an area as large as the virtual screen is the virtual screen, wherever the driver put its corner;
// - an area that lies within the virtual screen is taken as stated (a tablet mapped to one monitor, or to a
//   part of one);
// - anything else (no size, an area reaching past the monitors) is the virtual screen.
ScreenArea choose_mapped_area(const ScreenArea* stated, int stated_count, const ScreenArea& virtual_screen);
