/*
 * Picks the screen area that mouse-mode positions map onto, from the areas the driver states, with
 * the virtual screen as the fallback. The largest stated area with a positive width and height is
 * kept only if it lies wholly within the virtual screen.
 */
#include "tablet/screen_area.h"

static int has_size(const ScreenArea& area) {
    return area.width > 0 && area.height > 0;
}

static int64_t pixels(const ScreenArea& area) {
    return static_cast<int64_t>(area.width) * area.height;
}

// 64-bit sums: a driver's corner and size may be anything.
static int lies_within(const ScreenArea& inner, const ScreenArea& outer) {
    return static_cast<int64_t>(inner.left) >= outer.left && static_cast<int64_t>(inner.top) >= outer.top &&
           static_cast<int64_t>(inner.left) + inner.width <= static_cast<int64_t>(outer.left) + outer.width &&
           static_cast<int64_t>(inner.top) + inner.height <= static_cast<int64_t>(outer.top) + outer.height;
}

ScreenArea choose_mapped_area(const ScreenArea* stated, int stated_count, const ScreenArea& virtual_screen) {
    const ScreenArea* largest = nullptr;
    for (int index = 0; stated != nullptr && index < stated_count; ++index) {
        // The comparison is strict, so among areas of equal size the first one stated wins.
        if (has_size(stated[index]) && (largest == nullptr || pixels(stated[index]) > pixels(*largest)))
            largest = &stated[index];
    }
    if (largest == nullptr)
        return virtual_screen;
    // An area matching the virtual screen's size takes the virtual screen's corner. For example,
    // 3840×1080 stated at 0,0 against a virtual screen at -1920,0 gives -1920,0.
    if (largest->width == virtual_screen.width && largest->height == virtual_screen.height)
        return virtual_screen;
    if (lies_within(*largest, virtual_screen))
        return *largest;
    return virtual_screen;
}
