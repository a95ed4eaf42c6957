// Everything about the tester's window: its controls, the canvas (a DIB drawn with GDI, so it also works
// without a display), the session with the plug-in, the timer that keeps the status line fresh, and saving.
#include "tester/tester_window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "plugin/command_texts.h"
#include "tester/call_log.h"
#include "tester/call_values.h"
#include "tester/canvas_geometry.h"
#include "tester/plugin_loader.h"
#include "tester/stroke_record.h"
#include "tester/tester_runtime.h"
#include "tester/tester_texts.h"
#include "win32/entry_point.h"
#include "wintab/wintab_types.h"

inline constexpr int line_size = 1024; // one line of the window's own text
inline constexpr int wide_answer_size = answer_text_size;
inline constexpr int utf8_answer_size = 3 * answer_text_size;
inline constexpr int margin = 8;
inline constexpr int row_height = 22;
inline constexpr int message_height = 52; // three lines, more by scrolling
inline constexpr int report_width = 360;
inline constexpr int button_width = 130;
inline constexpr int radio_width = 130;
inline constexpr UINT_PTR tick_timer = 1;
inline constexpr UINT tick_ms = 100;
inline constexpr DWORD rate_period_ms = 1000;
inline constexpr COLORREF background_colour = RGB(232, 232, 232); // the canvas around the tablet's area
inline constexpr COLORREF paper_colour = RGB(255, 253, 240);      // the tablet's area
inline constexpr COLORREF hover_colour = RGB(160, 160, 160);
inline constexpr COLORREF needle_colour = RGB(208, 32, 32);
inline constexpr int cursor_count_drawn = 32; // cursors whose last point the canvas remembers

enum ControlId {
    id_plugin_line = 100,
    id_answers,
    id_message,
    id_pen_mode,
    id_mouse_mode,
    id_save_calls,
    id_save_picture,
    id_save_report,
    id_save_stroke,
    id_report,
    id_status,
};

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    void* bits;      // 32-bit pixels, top-down
    CanvasRect area; // in the window's client area
    CanvasMap map;
    CanvasPoint last_point[cursor_count_drawn];
    int has_last_point[cursor_count_drawn];
    CallValues last_call;
    int has_last_call;
};

struct TesterWindow {
    HWND window;
    HFONT font;
    HWND controls[id_status - id_plugin_line + 1];
    TesterOptions options;
    const WindowTexts* texts;
    LoadedPlugin plugin;
    int plugin_ready;
    int session_open;
    Canvas canvas;
    wchar_t answers[line_size];
    wchar_t message[line_size];
    wchar_t last_call[line_size];
    StrokeAxes stroke_axes;                        // the driver's maxima, read in pen mode
    LARGE_INTEGER call_times[stroke_sample_limit]; // when each of the first calls arrived
    DWORD started;
    DWORD last_call_tick;
    DWORD rate_tick;
    int rate_calls;
    int packets_per_second;
};
static TesterWindow tester;

static char answer[answer_text_size];
static wchar_t wide_answer[wide_answer_size];
static char utf8_line[utf8_answer_size];

// A formatted line, cut at line_size and always terminated, whatever the C runtime does on overflow. The
// formats hold only %ls, %d and %lu, which msvcrt's own formatter reads as the C standard does; the C standard
// formatter the toolchain links in instead would bring its floating-point code along.
static void format_line(wchar_t (&line)[line_size], const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    _vsnwprintf(line, line_size - 1, format, arguments);
    va_end(arguments);
    line[line_size - 1] = L'\0';
}

static HWND control(ControlId id) {
    return tester.controls[id - id_plugin_line];
}

// Code page 932 bytes as the window shows them.
static const wchar_t* from_cp932(const char* text) {
    const int length = MultiByteToWideChar(932, 0, text, -1, wide_answer, wide_answer_size);
    wide_answer[length > 0 ? length - 1 : 0] = L'\0';
    return wide_answer;
}

static const wchar_t* command_name(const char* name) {
    static wchar_t wide_name[line_size];
    const int length = MultiByteToWideChar(932, 0, name, -1, wide_name, line_size);
    wide_name[length > 0 ? length - 1 : 0] = L'\0';
    return wide_name;
}

// Adds a line to the message area: problems stay visible until the next session begins.
static void show_message(const wchar_t* line) {
    const size_t used = std::wcslen(tester.message);
    if (used > 0 && used + 2 < line_size)
        std::wcsncat(tester.message, L"\r\n", line_size - used - 1);
    std::wcsncat(tester.message, line, line_size - std::wcslen(tester.message) - 1);
    SetWindowTextW(control(id_message), tester.message);
    SendMessageW(control(id_message), EM_SETSEL, line_size, line_size);
    SendMessageW(control(id_message), EM_SCROLLCARET, 0, 0);
    ShowWindow(control(id_message), SW_SHOWNA);
}

// The message area is shown only while it has a message: empty, it would be a bare frame and scroll bar.
static void clear_messages() {
    tester.message[0] = L'\0';
    SetWindowTextW(control(id_message), L"");
    ShowWindow(control(id_message), SW_HIDE);
}

// Calls a command and judges its answer: `expect_ok` for the commands that answer "OK" or a message,
// `expect_empty` for WT受信イベント設定, neither for the report. The answer is left in `answer`; 1 when it is
// "OK", the report, or the expected empty text.
enum AnswerExpectation { expect_ok, expect_empty, expect_text };
static int command(const char* name, const char* argument, AnswerExpectation expectation) {
    wchar_t line[line_size];
    const int kind = runtime_call_command(name, argument, answer);
    if (kind == answer_no_command || kind == answer_no_value || kind == answer_no_record) {
        format_line(line, kind == answer_no_command ? tester.texts->no_command : tester.texts->no_value,
                    command_name(name));
        show_message(line);
        std::strncpy(answer, "-", answer_text_size);
        return 0;
    }
    const int empty = answer[0] == '\0';
    if ((expectation == expect_empty) != empty) {
        format_line(line, tester.texts->unexpected_answer, command_name(name), from_cp932(answer));
        show_message(line);
        return 0;
    }
    return expectation != expect_ok || std::strcmp(answer, "OK") == 0;
}

// ---- The canvas ----

static void fill(HDC dc, CanvasRect rect, COLORREF colour) {
    const RECT area = {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

static void clear_canvas() {
    Canvas& canvas = tester.canvas;
    std::memset(canvas.has_last_point, 0, sizeof canvas.has_last_point);
    canvas.has_last_call = 0;
    if (!canvas.dc)
        return;
    const CanvasRect whole = {0, 0, canvas.area.width, canvas.area.height};
    fill(canvas.dc, whole, background_colour);
    fill(canvas.dc, canvas.map.paper, paper_colour);
}

static COLORREF colour_of(uint32_t rgb) {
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

// One call on the canvas: a line from the same cursor's previous point, as wide as the pressure, thin grey
// while hovering.
static void draw_call(const CallValues& values) {
    Canvas& canvas = tester.canvas;
    CanvasPoint point;
    if (!canvas.dc || !values.present[argument_x] || !values.present[argument_y] ||
        !map_position(canvas.map, values.number[argument_x], values.number[argument_y], point))
        return;
    const double cursor = values.present[argument_cursor] ? values.number[argument_cursor] : 0;
    const int slot = static_cast<int>(cursor >= 0 && cursor < 1e9 ? cursor : 0) % cursor_count_drawn;
    const int width = stroke_width(values);
    const CanvasPoint from = canvas.has_last_point[slot] ? canvas.last_point[slot] : point;
    draw_line(canvas.dc, from, point, width > 0 ? width : 1,
              width > 0 ? colour_of(cursor_colour(cursor)) : hover_colour);
    canvas.last_point[slot] = point;
    canvas.has_last_point[slot] = 1;
    canvas.last_call = values;
    canvas.has_last_call = 1;
}

static void redraw_from_log() {
    clear_canvas();
    CallValues values;
    for (const char* text = call_log_first(); text; text = call_log_next(text))
        if (parse_call_text(text, tester_handler_name, values))
            draw_call(values);
}

// The maxima the plug-in divides Z and the pressures by: the first device's axes, asked as it asks them. An
// axis it cannot use leaves its argument empty, and its maximum is then never read.
static void read_stroke_axes(WTInfoA_t info) {
    tester.stroke_axes = StrokeAxes{};
    if (!info)
        return;
    const UINT items[] = {DVC_Z, DVC_NPRESSURE, DVC_TPRESSURE};
    uint32_t* maxima[] = {&tester.stroke_axes.z_max, &tester.stroke_axes.pressure_max,
                          &tester.stroke_axes.tangent_max};
    for (int i = 0; i < 3; i++) {
        AXIS axes[3] = {};
        if (info(WTI_DEVICES + 0, items[i], axes) != 0 && axes[0].axMax > 0)
            *maxima[i] = static_cast<uint32_t>(axes[0].axMax);
    }
}

// The area of the context: the driver's default context in pen mode (the plug-in keeps its input extents),
// the screen in pixels, Y downward, in mouse mode; what the plug-in gives its context either way.
static void read_context_extents() {
    CanvasMap& map = tester.canvas.map;
    map.extent_x = 0;
    map.extent_y = 0;
    if (tester.options.mouse_mode) {
        map.extent_x = GetSystemMetrics(SM_CXSCREEN);
        map.extent_y = -GetSystemMetrics(SM_CYSCREEN);
    } else if (HMODULE driver = GetModuleHandleW(L"wintab32.dll")) {
        const WTInfoA_t info = lookup_entry_point<WTInfoA_t>(driver, "WTInfoA");
        LOGCONTEXTA context = {};
        if (info && info(WTI_DEFCONTEXT, 0, &context) != 0) {
            map.extent_x = context.lcInExtX;
            map.extent_y = context.lcInExtY;
        }
        read_stroke_axes(info);
    }
}

static void make_canvas(CanvasRect area) {
    Canvas& canvas = tester.canvas;
    if (canvas.dc) {
        SelectObject(canvas.dc, canvas.old_bitmap);
        DeleteObject(canvas.bitmap);
        DeleteDC(canvas.dc);
        canvas.dc = nullptr;
    }
    canvas.area = area;
    if (area.width <= 0 || area.height <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    canvas.dc = CreateCompatibleDC(nullptr);
    canvas.bitmap = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &canvas.bits, nullptr, 0);
    if (!canvas.bitmap) {
        DeleteDC(canvas.dc);
        canvas.dc = nullptr;
        return;
    }
    canvas.old_bitmap = SelectObject(canvas.dc, canvas.bitmap);
    const CanvasRect inner = {margin, margin, area.width - 2 * margin, area.height - 2 * margin};
    canvas.map.paper = fit_paper(canvas.map.extent_x, canvas.map.extent_y, inner);
    redraw_from_log();
}

static void paint(HDC dc) {
    const Canvas& canvas = tester.canvas;
    if (!canvas.dc)
        return;
    BitBlt(dc, canvas.area.left, canvas.area.top, canvas.area.width, canvas.area.height, canvas.dc, 0, 0,
           SRCCOPY);
    // The tilt of the latest call only, so that the stroke itself stays readable.
    CanvasPoint at, end;
    if (canvas.has_last_call &&
        map_position(canvas.map, canvas.last_call.number[argument_x], canvas.last_call.number[argument_y],
                     at) &&
        needle_end(canvas.last_call, at, end)) {
        const CanvasPoint from = {canvas.area.left + at.x, canvas.area.top + at.y};
        const CanvasPoint to = {canvas.area.left + end.x, canvas.area.top + end.y};
        draw_line(dc, from, to, 2, needle_colour);
    }
}

// ---- Calls from the plug-in ----

static void receive_call(const char* text, const CallValues* values) {
    wchar_t line[line_size];
    if (!values) {
        format_line(line, tester.texts->not_a_handler_call, from_cp932(text));
        show_message(line);
        return;
    }
    call_log_add(text);
    if (call_log_received() <= stroke_sample_limit)
        QueryPerformanceCounter(&tester.call_times[call_log_received() - 1]);
    draw_call(*values);
    std::wcsncpy(tester.last_call, from_cp932(text), line_size - 1);
    tester.last_call_tick = GetTickCount();
    const RECT area = {tester.canvas.area.left, tester.canvas.area.top,
                       tester.canvas.area.left + tester.canvas.area.width,
                       tester.canvas.area.top + tester.canvas.area.height};
    InvalidateRect(tester.window, &area, FALSE);
}

static void update_status() {
    wchar_t line[line_size], full[line_size] = L"";
    format_line(line, tester.texts->status,
                tester.last_call[0] ? tester.last_call : tester.texts->no_call_yet, tester.packets_per_second,
                call_log_received());
    if (call_log_kept() < call_log_received())
        format_line(full, tester.texts->status_log_full, call_log_kept());
    std::wcsncat(line, full, line_size - std::wcslen(line) - 1);
    wchar_t shown[line_size];
    GetWindowTextW(control(id_status), shown, line_size);
    if (std::wcscmp(shown, line) != 0)
        SetWindowTextW(control(id_status), line);
}

// ---- The session ----

static void end_session() {
    if (!tester.session_open)
        return;
    command(command_name_disable, nullptr, expect_ok);
    command(command_name_dispose, nullptr, expect_ok);
    tester.session_open = 0;
}

// Opens the context in the chosen mode and enables it; the canvas and the calls start afresh.
static void begin_session() {
    end_session();
    call_log_clear();
    tester.last_call[0] = L'\0';
    tester.last_call_tick = GetTickCount();
    tester.rate_calls = 0;
    const int init_ok =
        command(command_name_init, tester.options.mouse_mode ? tester_mouse_mode_option : nullptr, expect_ok);
    wchar_t init_answer[line_size];
    std::wcsncpy(init_answer, from_cp932(answer), line_size - 1);
    init_answer[line_size - 1] = L'\0';
    const wchar_t* enable_answer = L"-";
    if (init_ok) {
        tester.session_open = 1;
        command(command_name_enable, nullptr, expect_ok);
        enable_answer = from_cp932(answer);
    }
    wchar_t init_name[line_size];
    std::wcsncpy(init_name, command_name(command_name_init), line_size - 1);
    init_name[line_size - 1] = L'\0';
    format_line(tester.answers, L"%ls: %ls    %ls: %ls", init_name, init_answer,
                command_name(command_name_enable), enable_answer);
    SetWindowTextW(control(id_answers), tester.answers);
    read_context_extents();
    make_canvas(tester.canvas.area);
    wchar_t title[line_size];
    format_line(title, L"%ls - %ls", tester.texts->title,
                tester.options.mouse_mode ? tester.texts->mouse_mode : tester.texts->pen_mode);
    SetWindowTextW(tester.window, title);
    InvalidateRect(tester.window, nullptr, FALSE);
}

static void start_plugin() {
    wchar_t line[line_size];
    const int loaded = load_plugin(L"kumo_wintab.dll", tester.plugin);
    if (loaded == plugin_missing)
        format_line(line, tester.texts->plugin_missing, tester.plugin.path);
    else if (loaded == plugin_not_loadable)
        format_line(line, tester.texts->plugin_not_loadable, tester.plugin.path,
                    static_cast<unsigned long>(tester.plugin.load_error));
    else if (loaded == plugin_lacks_exports)
        format_line(line, tester.texts->plugin_not_kumogiri, tester.plugin.path);
    else if (loaded == plugin_too_new)
        format_line(line, tester.texts->plugin_too_new, tester.plugin.require, runtime_interface_version,
                    tester.plugin.path);
    if (loaded != plugin_loaded) {
        show_message(line);
        return;
    }
    wchar_t description[plugin_description_size];
    const int length =
        MultiByteToWideChar(932, 0, tester.plugin.description, -1, description, plugin_description_size);
    description[length > 0 ? length - 1 : 0] = L'\0';
    format_line(line, tester.texts->plugin_line, tester.plugin.path, description,
                tester.plugin.file_version[0] ? tester.plugin.file_version : tester.texts->no_file_version,
                tester.plugin.version, tester.plugin.require);
    SetWindowTextW(control(id_plugin_line), line);
    tester.plugin_ready = 1;
    runtime_set_receiver(tester_handler_name, receive_call);

    command(command_name_info, nullptr, expect_text);
    SetWindowTextW(control(id_report), from_cp932(answer));
    command(command_name_set_event, tester_handler_name, expect_empty);
    begin_session();
}

// ---- Saving ----

static int write_file(const wchar_t* path, const void* bytes, DWORD size, HANDLE* keep_open) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    const int ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    if (keep_open && ok) {
        *keep_open = file;
        return 1;
    }
    CloseHandle(file);
    return ok;
}

static int append(HANDLE file, const char* bytes, int size) {
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
           written == static_cast<DWORD>(size);
}

// UTF-8 of a wide text, without its NUL; the byte count, 0 for nothing.
static int to_utf8(const wchar_t* text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8_line, utf8_answer_size, nullptr, nullptr);
    return length > 0 ? length - 1 : 0;
}

// The call texts received, one a line ("\n"), in UTF-8.
static int save_calls(const wchar_t* path) {
    HANDLE file;
    if (!write_file(path, "", 0, &file))
        return 0;
    int ok = 1;
    for (const char* text = call_log_first(); text && ok; text = call_log_next(text)) {
        const int length = to_utf8(from_cp932(text));
        ok = append(file, utf8_line, length) && append(file, "\n", 1);
    }
    CloseHandle(file);
    return ok;
}

// The canvas as a 32-bit top-down BMP.
static int save_picture(const wchar_t* path) {
    const Canvas& canvas = tester.canvas;
    if (!canvas.dc)
        return 0;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = canvas.area.width;
    header.biHeight = -canvas.area.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const DWORD pixel_bytes =
        static_cast<DWORD>(canvas.area.width) * static_cast<DWORD>(canvas.area.height) * 4;
    header.biSizeImage = pixel_bytes;
    BITMAPFILEHEADER file_header = {};
    file_header.bfType = 0x4D42; // "BM"
    file_header.bfOffBits = sizeof file_header + sizeof header;
    file_header.bfSize = file_header.bfOffBits + pixel_bytes;
    GdiFlush();
    HANDLE file;
    if (!write_file(path, &file_header, sizeof file_header, &file))
        return 0;
    const int ok = append(file, reinterpret_cast<const char*>(&header), sizeof header) &&
                   append(file, static_cast<const char*>(canvas.bits), static_cast<int>(pixel_bytes));
    CloseHandle(file);
    return ok;
}

// What the window shows, in UTF-8: every line of text of the window, then the report.
static int save_report(const wchar_t* path) {
    HANDLE file;
    if (!write_file(path, "", 0, &file))
        return 0;
    const ControlId shown[] = {id_plugin_line, id_answers, id_message, id_status, id_report};
    wchar_t title[line_size];
    GetWindowTextW(tester.window, title, line_size);
    int ok = append(file, utf8_line, to_utf8(title)) && append(file, "\r\n", 2);
    for (ControlId id : shown) {
        GetWindowTextW(control(id), wide_answer, wide_answer_size);
        ok = ok && append(file, utf8_line, to_utf8(wide_answer)) && append(file, "\r\n", 2);
    }
    CloseHandle(file);
    return ok;
}

// The calls as a stroke file of the virtual tablet: the driver's words back from each call text, the time from
// the tester's own clock at each call. Pen mode only: mouse mode's positions are screen pixels, which no
// tablet gives. At most the first stroke_sample_limit calls, as the virtual tablet reads no more.
static int save_stroke(const wchar_t* path) {
    char line[stroke_header_size];
    const int header = stroke_header(tester.stroke_axes, line, stroke_header_size);
    HANDLE file;
    if (!header || !write_file(path, line, static_cast<DWORD>(header), &file))
        return 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    int ok = 1, index = 0, samples = 0;
    CallValues values;
    for (const char* text = call_log_first(); text && ok && index < stroke_sample_limit;
         text = call_log_next(text), index++) {
        if (!parse_call_text(text, tester_handler_name, values))
            continue;
        const long long elapsed = tester.call_times[index].QuadPart - tester.call_times[0].QuadPart;
        const uint32_t time_ms = static_cast<uint32_t>(elapsed * 1000 / frequency.QuadPart);
        const int length = stroke_line(values, time_ms, tester.stroke_axes, line, stroke_line_size);
        if (length > 0) {
            ok = append(file, line, length);
            samples++;
        }
    }
    CloseHandle(file);
    return ok && samples > 0;
}

// Saving a stroke says why it cannot, rather than only that it could not.
static int stroke_refused() {
    wchar_t line[line_size];
    if (tester.options.mouse_mode)
        std::wcsncpy(line, tester.texts->stroke_mouse_mode, line_size - 1);
    else if (call_log_received() == 0)
        std::wcsncpy(line, tester.texts->stroke_empty, line_size - 1);
    else if (call_log_received() > stroke_sample_limit)
        format_line(line, tester.texts->stroke_cut, stroke_sample_limit);
    else
        return 0;
    line[line_size - 1] = L'\0';
    show_message(line);
    return tester.options.mouse_mode || call_log_received() == 0;
}

static void save(int (*saver)(const wchar_t*), const wchar_t* path) {
    if (saver == save_stroke && stroke_refused())
        return;
    wchar_t line[line_size];
    format_line(line, saver(path) ? tester.texts->saved : tester.texts->not_saved, path);
    show_message(line);
}

// A button saves beside the program, under a fixed name.
static void save_beside_program(int (*saver)(const wchar_t*), const wchar_t* file_name) {
    wchar_t path[option_path_size];
    const DWORD length = GetModuleFileNameW(nullptr, path, option_path_size);
    wchar_t* separator = length > 0 && length < option_path_size ? std::wcsrchr(path, L'\\') : nullptr;
    if (!separator || std::wcslen(file_name) >= static_cast<size_t>(path + option_path_size - separator - 1))
        return;
    std::wcsncpy(separator + 1, file_name, static_cast<size_t>(path + option_path_size - separator - 1));
    save(saver, path);
}

static void save_on_exit() {
    if (tester.options.save_calls[0])
        save(save_calls, tester.options.save_calls);
    if (tester.options.save_picture[0])
        save(save_picture, tester.options.save_picture);
    if (tester.options.save_stroke[0])
        save(save_stroke, tester.options.save_stroke);
    if (tester.options.save_report[0])
        save(save_report, tester.options.save_report);
}

// ---- The window ----

static void layout(int width, int height) {
    const int controls_top = margin;
    MoveWindow(control(id_plugin_line), margin, controls_top, width - 2 * margin, row_height, TRUE);
    MoveWindow(control(id_answers), margin, controls_top + row_height, width - 2 * margin, row_height, TRUE);
    const int buttons_top = controls_top + 2 * row_height + 4;
    int x = margin;
    const ControlId radios[] = {id_pen_mode, id_mouse_mode};
    const ControlId buttons[] = {id_save_calls, id_save_picture, id_save_report, id_save_stroke};
    for (ControlId id : radios) {
        MoveWindow(control(id), x, buttons_top, radio_width, row_height, TRUE);
        x += radio_width;
    }
    for (ControlId id : buttons) {
        MoveWindow(control(id), x, buttons_top, button_width, row_height + 4, TRUE);
        x += button_width + margin;
    }
    const int message_top = buttons_top + row_height + 10;
    MoveWindow(control(id_message), margin, message_top, width - 2 * margin, message_height, TRUE);
    const int body_top = message_top + message_height + 4;
    const int status_top = height - row_height - margin / 2;
    const int body_height = status_top - body_top - 4;
    MoveWindow(control(id_report), margin, body_top, report_width, body_height, TRUE);
    MoveWindow(control(id_status), margin, status_top, width - 2 * margin, row_height, TRUE);
    const CanvasRect area = {2 * margin + report_width, body_top, width - 3 * margin - report_width,
                             body_height};
    make_canvas(area);
}

static void on_timer() {
    const DWORD now = GetTickCount();
    if (now - tester.rate_tick >= rate_period_ms) {
        tester.packets_per_second =
            static_cast<int>(static_cast<long long>(call_log_received() - tester.rate_calls) * 1000 /
                             static_cast<long long>(now - tester.rate_tick));
        tester.rate_calls = call_log_received();
        tester.rate_tick = now;
    }
    update_status();
    const DWORD after = tester.options.exit_after_ms, idle = tester.options.exit_when_idle_ms;
    if ((after && now - tester.started >= after) ||
        (idle && call_log_received() > 0 && now - tester.last_call_tick >= idle)) {
        KillTimer(tester.window, tick_timer);
        save_on_exit();
        DestroyWindow(tester.window);
    }
}

static void choose_mode(int mouse_mode) {
    CheckRadioButton(tester.window, id_pen_mode, id_mouse_mode, mouse_mode ? id_mouse_mode : id_pen_mode);
    if (mouse_mode == tester.options.mouse_mode && tester.session_open)
        return;
    tester.options.mouse_mode = mouse_mode;
    if (!tester.plugin_ready)
        return;
    clear_messages();
    begin_session();
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        layout(LOWORD(lparam), HIWORD(lparam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint_info;
        HDC dc = BeginPaint(window, &paint_info);
        paint(dc);
        EndPaint(window, &paint_info);
        return 0;
    }
    case WM_TIMER:
        if (wparam == tick_timer)
            on_timer();
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case id_pen_mode:
            choose_mode(0);
            break;
        case id_mouse_mode:
            choose_mode(1);
            break;
        case id_save_calls:
            save_beside_program(save_calls, L"kumo_wintab_calls.txt");
            break;
        case id_save_picture:
            save_beside_program(save_picture, L"kumo_wintab_canvas.bmp");
            break;
        case id_save_report:
            save_beside_program(save_report, L"kumo_wintab_report.txt");
            break;
        case id_save_stroke:
            save_beside_program(save_stroke, L"kumo_wintab_stroke.txt");
            break;
        }
        return 0;
    case WM_DESTROY:
        // The context is closed and the hook removed while the window still exists; the plug-in itself is
        // finished and freed after the message loop (close_tester_window), since this very message may be
        // passing through its hook's code.
        end_session();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

static HWND make_control(const wchar_t* class_name, const wchar_t* text, DWORD style, ControlId id) {
    HWND handle = CreateWindowExW(
        id == id_report ? WS_EX_CLIENTEDGE : 0, class_name, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
        tester.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(tester.font), FALSE);
    tester.controls[id - id_plugin_line] = handle;
    return handle;
}

void forward_mouse_move(const MSG& message) {
    // In mouse mode the plug-in polls the driver on the main window's pointer moves; over a control they
    // would reach only the control, and the queue would wait (or overflow) until the pointer came back to the
    // canvas.
    if (message.message != WM_MOUSEMOVE || !tester.window || message.hwnd == tester.window ||
        GetAncestor(message.hwnd, GA_ROOT) != tester.window)
        return;
    POINT point = {static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
    MapWindowPoints(message.hwnd, tester.window, &point, 1);
    SendMessageW(tester.window, WM_MOUSEMOVE, message.wParam, MAKELPARAM(point.x, point.y));
}

void close_tester_window() {
    tester.plugin_ready = 0;
    unload_plugin();
}

int open_tester_window(const TesterOptions& options) {
    tester.options = options;
    tester.texts = options.texts;
    // The report and the call texts are Japanese whatever the user's language: a font with the Japanese
    // character set, the size of the system's message font. Where "MS UI Gothic" is missing the font mapper
    // takes another font of that character set.
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font.lfHeight = metrics.lfMessageFont.lfHeight;
    font.lfHeight = font.lfHeight ? font.lfHeight : -12;
    font.lfCharSet = SHIFTJIS_CHARSET;
    std::wcsncpy(font.lfFaceName, L"MS UI Gothic", LF_FACESIZE - 1);
    tester.font = CreateFontIndirectW(&font);
    const wchar_t class_name[] = L"KumoWintabTester";
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_CROSS));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name;
    if (!RegisterClassW(&window_class))
        return 0;
    // The whole work area: a pen anywhere over the screen is over the window, so in mouse mode its moves
    // reach the plug-in's hook.
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    tester.window = CreateWindowExW(0, class_name, tester.texts->title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                    work.left, work.top, work.right - work.left, work.bottom - work.top,
                                    nullptr, nullptr, window_class.hInstance, nullptr);
    if (!tester.window)
        return 0;
    make_control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, id_plugin_line);
    make_control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, id_answers);
    make_control(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, id_message);
    ShowWindow(control(id_message), SW_HIDE);
    make_control(L"BUTTON", tester.texts->pen_mode, BS_AUTORADIOBUTTON | WS_GROUP, id_pen_mode);
    make_control(L"BUTTON", tester.texts->mouse_mode, BS_AUTORADIOBUTTON, id_mouse_mode);
    make_control(L"BUTTON", tester.texts->save_calls, BS_PUSHBUTTON, id_save_calls);
    make_control(L"BUTTON", tester.texts->save_picture, BS_PUSHBUTTON, id_save_picture);
    make_control(L"BUTTON", tester.texts->save_report, BS_PUSHBUTTON, id_save_report);
    make_control(L"BUTTON", tester.texts->save_stroke, BS_PUSHBUTTON, id_save_stroke);
    make_control(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, id_report);
    make_control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, id_status);
    CheckRadioButton(tester.window, id_pen_mode, id_mouse_mode,
                     options.mouse_mode ? id_mouse_mode : id_pen_mode);
    RECT client;
    GetClientRect(tester.window, &client);
    layout(client.right, client.bottom);
    // Shown before the plug-in starts: it hooks the process's visible top-level window.
    ShowWindow(tester.window, SW_SHOWNORMAL);
    UpdateWindow(tester.window);

    tester.started = GetTickCount();
    tester.rate_tick = tester.started;
    SetTimer(tester.window, tick_timer, tick_ms, nullptr);
    if (options.bad_option[0]) {
        wchar_t line[line_size];
        format_line(line, tester.texts->bad_option, options.bad_option, tester_usage);
        show_message(line);
    } else {
        start_plugin();
    }
    update_status();
    return 1;
}
