// The session with the plug-in: loading it beside the program, its report, opening and enabling its context in
// the chosen mode, the handler calls it makes (drawn on the canvas and kept), and closing. Each command's
// answer is judged; what went wrong is told to the window as a message.
#pragma once

#include <windows.h>

#include "tester/stroke_record.h"
#include "tester/window_texts.h"

// The window's lines the session writes.
enum SessionLine { session_plugin_line, session_answers, session_report };

struct SessionDisplay {
    const WindowTexts* texts;
    void (*show_message)(const wchar_t* line); // a problem, added to the message area
    void (*show_line)(SessionLine line, const wchar_t* text);
    void (*call_received)(const wchar_t* text); // a handler call, already drawn on the canvas
};

// Loads the plug-in, shows its line and report and registers the tester's handler; 1 when it is ready for a
// session, else the reason is shown as a message.
int session_load_plugin(const SessionDisplay& display);
int session_plugin_ready();
// Opens the context in the chosen mode and enables it; the calls received start afresh, and the canvas takes
// the context's extents.
void session_begin(int mouse_mode);
// Disables and closes the context, when one is open.
void session_end();
int session_context_open();
// PluginFin, and the plug-in freed.
void session_unload_plugin();

// The driver's maxima, read in pen mode, and when each of the first stroke_sample_limit calls arrived.
const StrokeAxes& session_stroke_axes();
const LARGE_INTEGER* session_call_times();
