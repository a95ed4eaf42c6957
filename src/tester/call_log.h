// Every call text received since the session began, kept as the plug-in wrote it (code page 932), for the
// canvas to redraw from and for saving. No Win32 here: it builds natively for the sanitizer run.
#pragma once

inline constexpr int call_log_bytes = 8 * 1024 * 1024; // about 100 000 calls of the usual length

// Empties the log.
void call_log_clear();
// Keeps a copy of `text`; 0 when the log is full (the call is still counted).
int call_log_add(const char* text);
// Calls received since the last clear, kept or not.
int call_log_received();
// Calls kept.
int call_log_kept();
// The kept texts in order: the first, then each one after `text`; null after the last.
const char* call_log_first();
const char* call_log_next(const char* text);
