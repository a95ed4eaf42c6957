// The filter in front of the host main window's procedure: comctl32 subclassing, or replacing the procedure.
// Window plumbing only: which messages are the tablet's is the packet dispatch's to say (events/message_routes.h).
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

// 1 while a hook (a subclass or the replaced procedure) is on main_window.
inline int is_hooked() {
    return window_hook.subclassed || window_hook.saved_window_proc != nullptr;
}
// The window hooked, or chosen for hooking: the tablet context's messages go to it. Null before any hooking.
inline HWND hooked_window() {
    return window_hook.main_window;
}

inline constexpr UINT_PTR hook_subclass_id = 1;

int load_subclass_api();
void unload_subclass_api();
// Hooks main_window, choosing it first when none is known, when the known one was only a fallback, or when it
// has been destroyed. Only windows of the calling thread are chosen. Returns 1 when a hook is in the window's
// chain and receives its messages (proved by a message of our own sent through it), else 0.
int install_hook();
// Takes the hook off main_window; nothing when none is on it.
void remove_hook();
LRESULT CALLBACK hook_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR subclass_id, DWORD_PTR reference_data);
LRESULT CALLBACK hook_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Messages of any window but main_window pass unfiltered.
int filter_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
