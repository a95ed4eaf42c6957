// The tester's one window: the plug-in's report and answers, the mode choice, the canvas that draws every
// handler call as it arrives, the status line, and saving what was received.
#pragma once

#include <windows.h>

#include "tester/window_texts.h"

inline constexpr int option_path_size = MAX_PATH;

struct TesterOptions {
    int mouse_mode;                         // --mouse (default: pen mode)
    const WindowTexts* texts;               // --lang, else the user's language
    wchar_t save_calls[option_path_size];   // --save-calls: written when the tester closes
    wchar_t save_picture[option_path_size]; // --save-picture
    wchar_t save_report[option_path_size];  // --save-report
    wchar_t save_stroke[option_path_size];  // --save-stroke (pen mode only)
    DWORD exit_after_ms;                    // --exit-after-ms: 0 never
    DWORD exit_when_idle_ms;                // --exit-when-idle: 0 never
    wchar_t bad_option[option_path_size];   // the first option not understood (the session stays off)
};

// Makes the window, loads the plug-in beside the program and opens a session; 0 when the window could not be
// made. Run the message loop afterwards: the window ends it when it is closed.
int open_tester_window(const TesterOptions& options);
// A pointer move over one of the window's controls is also given to the window itself: the whole tester
// window is the host's window to the plug-in. For every message of the loop, before it is dispatched.
void forward_mouse_move(const MSG& message);
// After the message loop: PluginFin, and the plug-in freed.
void close_tester_window();
