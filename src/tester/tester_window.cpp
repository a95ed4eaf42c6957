// The tester's window: its controls and their layout, the mode choice, the status line kept fresh by a timer,
// and the buttons and options that save. The canvas, the session with the plug-in and the files written are
// modules of their own.
#include "tester/tester_window.h"

#include <cwchar>

#include "tester/canvas.h"
#include "tester/plugin_session.h"
#include "tester/program_folder.h"
#include "tester/received_calls.h"
#include "tester/saving.h"
#include "tester/stroke_record.h"
#include "tester/tester_texts.h"
#include "tester/wide_text.h"

inline constexpr int margin = 8;
inline constexpr int row_height = 22;
inline constexpr int message_height = 52; // three lines, more by scrolling
inline constexpr int report_width = 360;
inline constexpr int button_width = 130;
inline constexpr int radio_width = 130;
inline constexpr UINT_PTR tick_timer = 1;
inline constexpr UINT tick_ms = 100;
inline constexpr DWORD rate_period_ms = 1000;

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

struct TesterWindow {
    HWND window;
    HFONT font;
    HWND controls[id_status - id_plugin_line + 1];
    TesterOptions options;
    const WindowTexts* texts;
    wchar_t message[line_size];
    wchar_t last_call[line_size];
    DWORD started;
    DWORD last_call_tick;
    DWORD rate_tick;
    int rate_calls;
    int packets_per_second;
};
static TesterWindow tester;

static HWND control(ControlId id) {
    return tester.controls[id - id_plugin_line];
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

static void show_line(SessionLine line, const wchar_t* text) {
    const ControlId shown[] = {id_plugin_line, id_answers, id_report};
    SetWindowTextW(control(shown[line]), text);
}

static void call_received(const wchar_t* text) {
    std::wcsncpy(tester.last_call, text, line_size - 1);
    tester.last_call_tick = GetTickCount();
    const CanvasRect canvas = canvas_area();
    const RECT area = {canvas.left, canvas.top, canvas.left + canvas.width, canvas.top + canvas.height};
    InvalidateRect(tester.window, &area, FALSE);
}

static void update_status() {
    wchar_t line[line_size], full[line_size] = L"";
    format_line(line, tester.texts->status,
                tester.last_call[0] ? tester.last_call : tester.texts->no_call_yet, tester.packets_per_second,
                received_calls_count());
    if (received_calls_kept() < received_calls_count())
        format_line(full, tester.texts->status_log_full, received_calls_kept());
    std::wcsncat(line, full, line_size - std::wcslen(line) - 1);
    wchar_t shown[line_size];
    GetWindowTextW(control(id_status), shown, line_size);
    if (std::wcscmp(shown, line) != 0)
        SetWindowTextW(control(id_status), line);
}

// A session in the chosen mode: the canvas and the calls start afresh, and the title says the mode.
static void begin_session() {
    tester.last_call[0] = L'\0';
    tester.last_call_tick = GetTickCount();
    tester.rate_calls = 0;
    session_begin(tester.options.mouse_mode);
    canvas_place(canvas_area());
    wchar_t title[line_size];
    format_line(title, L"%ls - %ls", tester.texts->title,
                tester.options.mouse_mode ? tester.texts->mouse_mode : tester.texts->pen_mode);
    SetWindowTextW(tester.window, title);
    InvalidateRect(tester.window, nullptr, FALSE);
}

static void start_plugin() {
    const SessionDisplay display = {tester.texts, show_message, show_line, call_received};
    if (session_load_plugin(display))
        begin_session();
}

// ---- Saving ----

// What the window shows, in UTF-8: every line of text of the window, then the report.
static int save_report(const wchar_t* path) {
    HANDLE file;
    if (!create_file(path, "", 0, &file))
        return 0;
    const ControlId shown[] = {id_plugin_line, id_answers, id_message, id_status, id_report};
    int ok = append_window_text(file, tester.window, "\r\n");
    for (ControlId id : shown)
        ok = ok && append_window_text(file, control(id), "\r\n");
    CloseHandle(file);
    return ok;
}

// Saving a stroke says why it cannot, rather than only that it could not.
static int stroke_refused() {
    wchar_t line[line_size];
    if (tester.options.mouse_mode)
        std::wcsncpy(line, tester.texts->stroke_mouse_mode, line_size - 1);
    else if (received_calls_count() == 0)
        std::wcsncpy(line, tester.texts->stroke_empty, line_size - 1);
    else if (received_calls_count() > stroke_sample_limit)
        format_line(line, tester.texts->stroke_cut, stroke_sample_limit);
    else
        return 0;
    line[line_size - 1] = L'\0';
    show_message(line);
    return tester.options.mouse_mode || received_calls_count() == 0;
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
    wchar_t path[program_path_size];
    if (path_beside_program(file_name, path))
        save(saver, path);
}

static void save_on_exit() {
    if (tester.options.save_calls[0])
        save(save_calls, tester.options.save_calls);
    if (tester.options.save_picture[0])
        save(canvas_save_picture, tester.options.save_picture);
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
    canvas_place(area);
}

static void on_timer() {
    const DWORD now = GetTickCount();
    if (now - tester.rate_tick >= rate_period_ms) {
        tester.packets_per_second =
            static_cast<int>(static_cast<long long>(received_calls_count() - tester.rate_calls) * 1000 /
                             static_cast<long long>(now - tester.rate_tick));
        tester.rate_calls = received_calls_count();
        tester.rate_tick = now;
    }
    update_status();
    const DWORD after = tester.options.exit_after_ms, idle = tester.options.exit_when_idle_ms;
    if ((after && now - tester.started >= after) ||
        (idle && received_calls_count() > 0 && now - tester.last_call_tick >= idle)) {
        KillTimer(tester.window, tick_timer);
        save_on_exit();
        DestroyWindow(tester.window);
    }
}

static void choose_mode(int mouse_mode) {
    CheckRadioButton(tester.window, id_pen_mode, id_mouse_mode, mouse_mode ? id_mouse_mode : id_pen_mode);
    if (mouse_mode == tester.options.mouse_mode && session_context_open())
        return;
    tester.options.mouse_mode = mouse_mode;
    if (!session_plugin_ready())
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
        canvas_paint(dc);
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
            save_beside_program(canvas_save_picture, L"kumo_wintab_canvas.bmp");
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
        session_end();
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
    session_unload_plugin();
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
