// Writing the tester's files: the calls received, a stroke file of the virtual tablet, and the steps every file
// of the tester is written with (the canvas's picture and the window's report use them too). Each answers 1
// when all of it was written.
#pragma once

#include <windows.h>

// Creates (or empties) the file at `path` and writes `size` bytes; kept open in `keep_open` when given.
int create_file(const wchar_t* path, const void* bytes, DWORD size, HANDLE* keep_open);
int append_to_file(HANDLE file, const char* bytes, int size);
// `text` in UTF-8, then `line_end`.
int append_utf8_line(HANDLE file, const wchar_t* text, const char* line_end);
// The text of `window` (a control's, the report's the longest) in UTF-8, then `line_end`.
int append_window_text(HANDLE file, HWND window, const char* line_end);

// The call texts received, one a line ("\n"), in UTF-8.
int save_calls(const wchar_t* path);
// The calls as a stroke file of the virtual tablet (the session's axes and call times); 0 also when no call
// gave a sample.
int save_stroke(const wchar_t* path);
