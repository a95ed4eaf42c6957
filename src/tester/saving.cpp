/*
 * Writes the tester's files with the Win32 file calls: create_file opens the file and writes its
 * first bytes, the append helpers add more, and the save functions walk the call record from
 * received_calls_first. Call texts go from the plug-in's code page to wide text and then to UTF-8
 * through shared static buffers that each call overwrites.
 */
#include "tester/saving.h"

#include <cstring>

#include "tester/call_values.h"
#include "tester/plugin_session.h"
#include "tester/received_calls.h"
#include "tester/stroke_record.h"
#include "tester/tester_runtime.h"
#include "tester/tester_texts.h"
#include "tester/wide_text.h"

inline constexpr int wide_text_size = answer_text_size; // a call text or a window's text, at most the report
// Three UTF-8 bytes per UTF-16 unit covers every character, since a surrogate pair of two units
// takes four bytes.
inline constexpr int utf8_line_size = 3 * answer_text_size;

static wchar_t wide_text[wide_text_size];
static char utf8_line[utf8_line_size];

int create_file(const wchar_t* path, const void* bytes, DWORD size, HANDLE* keep_open) {
    // Share mode 0 with CREATE_ALWAYS: an existing file is emptied, and no other handle can open
    // it while it is written.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    const int ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    // The handle is kept only on success; after a failed write it is closed and 0 returned, so
    // callers close only handles they got back.
    if (keep_open && ok) {
        *keep_open = file;
        return 1;
    }
    CloseHandle(file);
    return ok;
}

int append_to_file(HANDLE file, const char* bytes, int size) {
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
           written == static_cast<DWORD>(size);
}

int append_utf8_line(HANDLE file, const wchar_t* text, const char* line_end) {
    // The converted length is the byte count written; the line end follows only when the text was
    // written.
    return append_to_file(file, utf8_line, utf8_from_wide(text, utf8_line, utf8_line_size)) &&
           append_to_file(file, line_end, static_cast<int>(std::strlen(line_end)));
}

int append_window_text(HANDLE file, HWND window, const char* line_end) {
    GetWindowTextW(window, wide_text, wide_text_size);
    return append_utf8_line(file, wide_text, line_end);
}

int save_calls(const wchar_t* path) {
    HANDLE file;
    // Created empty and kept open, so an empty record still leaves an empty file and answers 1.
    if (!create_file(path, "", 0, &file))
        return 0;
    int ok = 1;
    for (const char* text = received_calls_first(); text && ok; text = received_calls_next(text)) {
        wide_from_code_page(text, wide_text, wide_text_size);
        ok = append_utf8_line(file, wide_text, "\n");
    }
    CloseHandle(file);
    return ok;
}

// The driver's words back from each call text, the time from the tester's own clock at each call. At most the
// first stroke_sample_limit calls, as the virtual tablet reads no more.
int save_stroke(const wchar_t* path) {
    const StrokeAxes& axes = session_stroke_axes();
    const LARGE_INTEGER* call_times = session_call_times();
    char line[stroke_header_size];
    // The header is the file's first bytes; a header that does not fit fails the save before any
    // file is created.
    const int header = stroke_header(axes, line, stroke_header_size);
    HANDLE file;
    if (!header || !create_file(path, line, static_cast<DWORD>(header), &file))
        return 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    int ok = 1, index = 0, samples = 0;
    CallValues values;
    // index advances for every kept text, parsed or skipped, to keep its place in call_times.
    for (const char* text = received_calls_first(); text && ok && index < stroke_sample_limit;
         text = received_calls_next(text), index++) {
        if (!parse_call_text(text, tester_handler_name, values))
            continue;
        // Times count from call 0; for example 3 000 000 ticks at a frequency of 10 000 000 give
        // 300 ms.
        const long long elapsed = call_times[index].QuadPart - call_times[0].QuadPart;
        const uint32_t time_ms = static_cast<uint32_t>(elapsed * 1000 / frequency.QuadPart);
        const int length = stroke_line(values, time_ms, axes, line, stroke_line_size);
        if (length > 0) {
            ok = append_to_file(file, line, length);
            samples++;
        }
    }
    CloseHandle(file);
    // A file holding only the header still answers 0, though it stays on disk.
    return ok && samples > 0;
}
