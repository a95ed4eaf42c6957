/*
 * Draws the handler calls into a 32-bit DIB section selected into a memory DC, which outlives any
 * single paint. canvas_place rebuilds that bitmap for a new window area, fits the paper to the
 * stored extents and replays every received call, so canvas_set_extents has to come before it.
 * canvas_draw_call adds one segment per call, using the last point remembered for each cursor
 * slot. canvas_paint copies the bitmap to the window, and canvas_save_picture writes the same
 * pixels out as a BMP.
 */
#include "tester/canvas.h"

#include <cstring>

#include "tester/received_calls.h"
#include "tester/saving.h"
#include "tester/tester_texts.h"

inline constexpr int paper_margin = 8; // between the canvas's edge and the tablet's area
inline constexpr COLORREF background_colour = RGB(232, 232, 232); // the canvas around the tablet's area
inline constexpr COLORREF paper_colour = RGB(255, 253, 240);      // the tablet's area
inline constexpr COLORREF hover_colour = RGB(160, 160, 160);
inline constexpr COLORREF needle_colour = RGB(208, 32, 32);
inline constexpr int cursor_count_drawn = 32;    // cursors whose last point the canvas remembers
inline constexpr WORD bitmap_file_type = 0x4D42; // "BM"

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    // The bitmap that came with the new DC, put back before the canvas bitmap is deleted, because
    // GDI will not delete an object that is still selected.
    HGDIOBJ old_bitmap;
    void* bits;      // 32-bit pixels, top-down
    CanvasRect area; // in the window's client area
    CanvasMap map;
    // One remembered point per cursor slot, so that each cursor draws a separate stroke.
    CanvasPoint last_point[cursor_count_drawn];
    int has_last_point[cursor_count_drawn];
    CallValues last_call;
    int has_last_call;
};
static Canvas canvas;

// The canvas's pixels as the DIB holds them and the BMP file stores them: 32 bits each, top-down.
static BITMAPINFOHEADER bitmap_header() {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = canvas.area.width;
    // A negative height makes the DIB top-down (row 0 is the top row), and the saved file carries
    // the same header, so its rows need no flipping.
    header.biHeight = -canvas.area.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return header;
}

static void fill(HDC dc, CanvasRect rect, COLORREF colour) {
    const RECT area = {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

static void clear_canvas() {
    // These are reset even when there is no DC, so the first call after a clear starts a new
    // stroke instead of joining an old point.
    std::memset(canvas.has_last_point, 0, sizeof canvas.has_last_point);
    canvas.has_last_call = 0;
    if (!canvas.dc)
        return;
    const CanvasRect whole = {0, 0, canvas.area.width, canvas.area.height};
    fill(canvas.dc, whole, background_colour);
    fill(canvas.dc, canvas.map.paper, paper_colour);
}

static COLORREF colour_of(uint32_t rgb) {
    // Rearranges 0x00RRGGBB into COLORREF's byte order: 0x1f5fd0 becomes RGB(0x1f, 0x5f, 0xd0).
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

static void draw_line(HDC dc, CanvasPoint from, CanvasPoint to, int width, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

void canvas_draw_call(const CallValues& values) {
    CanvasPoint point;
    if (!canvas.dc || !values.present[argument_x] || !values.present[argument_y] ||
        !map_position(canvas.map, values.number[argument_x], values.number[argument_y], point))
        return;
    const double cursor = values.present[argument_cursor] ? values.number[argument_cursor] : 0;
    // Cursor numbers wrap onto 32 slots: cursor 33 shares slot 1 with cursor 1. A negative, NaN or
    // huge cursor uses slot 0.
    const int slot = static_cast<int>(cursor >= 0 && cursor < 1e9 ? cursor : 0) % cursor_count_drawn;
    const int width = stroke_width(values);
    // With no earlier point in the slot, the line runs from the point to itself, which leaves a
    // dot.
    const CanvasPoint from = canvas.has_last_point[slot] ? canvas.last_point[slot] : point;
    // A hovering pen (width 0) still leaves a 1-pixel grey trace; a pressed one takes its cursor's
    // colour.
    draw_line(canvas.dc, from, point, width > 0 ? width : 1,
              width > 0 ? colour_of(cursor_colour(cursor)) : hover_colour);
    canvas.last_point[slot] = point;
    canvas.has_last_point[slot] = 1;
    // Kept only so that canvas_paint can draw the needle of this latest call.
    canvas.last_call = values;
    canvas.has_last_call = 1;
}

static void redraw_from_received_calls() {
    clear_canvas();
    CallValues values;
    // Texts that do not parse as a call of the tester's handler are skipped.
    for (const char* text = received_calls_first(); text; text = received_calls_next(text))
        if (parse_call_text(text, tester_handler_name, values))
            canvas_draw_call(values);
}

void canvas_set_extents(int32_t extent_x, int32_t extent_y) {
    canvas.map.extent_x = extent_x;
    canvas.map.extent_y = extent_y;
}

void canvas_place(CanvasRect area) {
    if (canvas.dc) {
        SelectObject(canvas.dc, canvas.old_bitmap);
        DeleteObject(canvas.bitmap);
        DeleteDC(canvas.dc);
        canvas.dc = nullptr;
    }
    canvas.area = area;
    // With an empty or negative area no DC is left, and drawing, painting and saving all return
    // without doing anything.
    if (area.width <= 0 || area.height <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader = bitmap_header();
    canvas.dc = CreateCompatibleDC(nullptr);
    canvas.bitmap = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &canvas.bits, nullptr, 0);
    if (!canvas.bitmap) {
        DeleteDC(canvas.dc);
        canvas.dc = nullptr;
        return;
    }
    canvas.old_bitmap = SelectObject(canvas.dc, canvas.bitmap);
    // An 8-pixel margin on every side: a 400×300 area gives an inner area of 384×284 at (8, 8).
    const CanvasRect inner = {paper_margin, paper_margin, area.width - 2 * paper_margin,
                              area.height - 2 * paper_margin};
    canvas.map.paper = fit_paper(canvas.map.extent_x, canvas.map.extent_y, inner);
    // The new bitmap starts blank, so every received call is drawn again, now scaled to the new
    // paper.
    redraw_from_received_calls();
}

CanvasRect canvas_area() {
    return canvas.area;
}

void canvas_paint(HDC dc) {
    if (!canvas.dc)
        return;
    BitBlt(dc, canvas.area.left, canvas.area.top, canvas.area.width, canvas.area.height, canvas.dc, 0, 0,
           SRCCOPY);
    // The tilt of the latest call only, so that the stroke itself stays readable.
    CanvasPoint at, end;
    // The needle is drawn on the window DC and not into the bitmap, so it never builds up over
    // later calls and is left out of the saved picture.
    if (canvas.has_last_call &&
        map_position(canvas.map, canvas.last_call.number[argument_x], canvas.last_call.number[argument_y],
                     at) &&
        needle_end(canvas.last_call, at, end)) {
        // map_position and needle_end work in canvas pixels; adding the area's corner turns them
        // into window client coordinates.
        const CanvasPoint from = {canvas.area.left + at.x, canvas.area.top + at.y};
        const CanvasPoint to = {canvas.area.left + end.x, canvas.area.top + end.y};
        draw_line(dc, from, to, 2, needle_colour);
    }
}

int canvas_save_picture(const wchar_t* path) {
    if (!canvas.dc)
        return 0;
    BITMAPINFOHEADER header = bitmap_header();
    // 32-bit rows are always a multiple of 4 bytes, so no padding is needed: 400×300 comes to 480
    // 000 bytes.
    const DWORD pixel_bytes =
        static_cast<DWORD>(canvas.area.width) * static_cast<DWORD>(canvas.area.height) * 4;
    header.biSizeImage = pixel_bytes;
    BITMAPFILEHEADER file_header = {};
    file_header.bfType = bitmap_file_type;
    // The pixels start directly after the file header and the info header; no colour table comes
    // between them.
    file_header.bfOffBits = sizeof file_header + sizeof header;
    file_header.bfSize = file_header.bfOffBits + pixel_bytes;
    // Finishes any GDI drawing still queued, so the bits read directly below include it.
    GdiFlush();
    HANDLE file;
    if (!create_file(path, &file_header, sizeof file_header, &file))
        return 0;
    const int ok = append_to_file(file, reinterpret_cast<const char*>(&header), sizeof header) &&
                   append_to_file(file, static_cast<const char*>(canvas.bits), static_cast<int>(pixel_bytes));
    CloseHandle(file);
    return ok;
}
