// The filter in front of the host main window's procedure: comctl32 subclassing, or replacing the procedure.
#pragma once

#include <windows.h>
#include <commctrl.h>

using SetWindowSubclass_t = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using RemoveWindowSubclass_t = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
using DefSubclassProc_t = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

struct SubclassApi {
    HMODULE module;
    SetWindowSubclass_t SetWindowSubclass;
    RemoveWindowSubclass_t RemoveWindowSubclass;
    DefSubclassProc_t DefSubclassProc;
};
extern SubclassApi subclass_api;

struct WindowHook {
    HWND main_window;
    int subclassed;
    WNDPROC saved_window_proc;
    // 1 when main_window was taken for want of a visible one: the next hooking looks again.
    int chosen_as_fallback;
};
extern WindowHook window_hook;

inline constexpr UINT_PTR hook_subclass_id = 1;

int load_subclass_api();
void unload_subclass_api();
// The host's main window among the process's top-level windows: never one of the Wintab driver's; a visible
// window before a hidden one, an unowned one before an owned one, else the first in enumeration order. A
// hidden window is only a fallback (chosen_as_fallback). Leaves main_window null when the process has none.
void find_main_window();
// Hooks main_window, choosing it first when none is known, when the known one was only a fallback, or when it
// has been destroyed. Only windows of the calling thread are chosen. Returns 1 when a hook is in the window's
// chain and receives its messages (proved by a message of our own sent through it), else 0.
int install_hook();
void remove_hook();
LRESULT CALLBACK hook_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR subclass_id, DWORD_PTR reference_data);
LRESULT CALLBACK hook_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// While the tablet is enabled, a timer on main_window drains the driver's queue: packets that the driver
// queued without a message, and the last ones of a stroke after which nothing moves, still arrive.
inline constexpr UINT drain_timer_interval_ms = 25;
void start_drain_timer();
void stop_drain_timer();
// The driver's notifications that follow the packet message: base + 1 to base + 7.
inline constexpr UINT last_notification_offset = 7;
// Messages of any window but main_window pass unfiltered.
int filter_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
