// A tiny plug-in for testing the host program itself, independent of the tablet commands:
//   ECHO [TEXT]   answers its argument, or "(absent)" when it got none
//   EVAL TEXT     hands TEXT to kumo_eval, frees the result, answers "OK"
//   HOOK          replaces the window procedure of the process's first top-level window (as the real plug-in
//                 finds the host's), posts it a message, and answers that window's class name; afterwards
//                 every WM_MOUSEMOVE evaluates "mousemove X,Y" and the posted message evaluates "posted"
//   POST          posts the hooked window that message once more, answers "OK"
//   WINDOWS       answers the process's first top-level window and its first child, that child's first child
//                 and so on: "CLASS LEFT,TOP,RIGHT,BOTTOM" each (screen coordinates), joined by " > "
#include <windows.h>

#include <cstring>

#include "test_plugin_runtime.h"

static HWND hooked_window;
static WNDPROC saved_procedure;
static const UINT posted_message = WM_APP + 7;

static const char* argument_text(void* args) {
    TestValue value = runtime.get_argument(args, 0);
    if (!value)
        return nullptr;
    const char* text;
    std::memcpy(&text, reinterpret_cast<const char*>(value) + 25, sizeof text);
    return text;
}

static TestValue answer(const char* text) {
    return answer_bytes(text, static_cast<int>(std::strlen(text)));
}

static void evaluate_and_free(const char* text) {
    TestValue result = runtime.evaluate(text);
    if (result)
        runtime.free_value(result);
}

static TestValue WINAPI echo(void* args) {
    const char* text = argument_text(args);
    return answer(text ? text : "(absent)");
}

static TestValue WINAPI eval_command(void* args) {
    const char* text = argument_text(args);
    evaluate_and_free(text ? text : "");
    return answer("OK");
}

static LRESULT CALLBACK hook_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE) {
        char text[64];
        wsprintfA(text, "mousemove %d,%d", LOWORD(lparam), HIWORD(lparam));
        evaluate_and_free(text);
    } else if (message == posted_message) {
        evaluate_and_free("posted");
        return 0;
    }
    return CallWindowProcA(saved_procedure, window, message, wparam, lparam);
}

static BOOL CALLBACK take_first_window(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    hooked_window = window;
    return FALSE;
}

static TestValue WINAPI hook(void*) {
    EnumWindows(take_first_window, 0);
    if (!hooked_window)
        return answer("(no window)");
    saved_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hooked_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook_procedure)));
    PostMessageA(hooked_window, posted_message, 0, 0);
    char class_name[64] = {};
    GetClassNameA(hooked_window, class_name, sizeof class_name);
    return answer(class_name);
}

static TestValue WINAPI post(void*) {
    PostMessageA(hooked_window, posted_message, 0, 0);
    return answer("OK");
}

static BOOL CALLBACK note_first_window(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

static TestValue WINAPI windows(void*) {
    HWND window = nullptr;
    EnumWindows(note_first_window, reinterpret_cast<LPARAM>(&window));
    // One window's entry: " > ", a class name of at most 63 bytes, a blank and four numbers of 11 at most.
    static constexpr int window_entry_size = 3 + 63 + 1 + 4 * 12;
    static constexpr int windows_text_size = 8 * window_entry_size;
    char text[windows_text_size] = {};
    int length = 0;
    for (; window && length + window_entry_size < windows_text_size; window = GetWindow(window, GW_CHILD)) {
        char class_name[64] = {};
        GetClassNameA(window, class_name, sizeof class_name);
        RECT rect;
        GetWindowRect(window, &rect);
        length += wsprintfA(text + length, "%s%s %ld,%ld,%ld,%ld", length ? " > " : "", class_name, rect.left,
                            rect.top, rect.right, rect.bottom);
    }
    return answer(text);
}

extern "C" {
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

int WINAPI PluginInit(HMODULE module) {
    bind_test_plugin_runtime(module);
    return 1;
}

void WINAPI ImportKumoFunction() {
    runtime.add_function("ECHO", "TEXT", echo, 0);
    runtime.add_function("EVAL", "TEXT", eval_command, 0);
    runtime.add_function("HOOK", "", hook, 0);
    runtime.add_function("POST", "", post, 0);
    runtime.add_function("WINDOWS", "", windows, 0);
}

void WINAPI PluginFin() {
    if (hooked_window && saved_procedure)
        SetWindowLongPtrA(hooked_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved_procedure));
}
}
