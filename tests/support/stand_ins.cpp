#include "stand_ins.h"

#include <type_traits>

#include "test_window.h"
#include "text_compare.h"

namespace {

// These counters are process-wide and never reset here, so a test compares their values before and
// after a step.
int window_mouse_moves;
int window_packet_messages;

// Counts, then always defers to DefWindowProcA, so the window otherwise behaves as a default
// window.
LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE)
        ++window_mouse_moves;
    if (message == 0x7FF0)
        ++window_packet_messages;
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

HMODULE load_host_runtime(HostControl& control) {
    HMODULE runtime = LoadLibraryA(bin_path("/kumo_runtime.dll").c_str());
    if (runtime == nullptr || !bind_host_control(runtime, &control))
        return nullptr;
    return runtime;
}

HMODULE load_sim_driver(const char* variant, SimControl& control) {
    const std::string folder = bin_path("/drivers/") + variant;
    // The search folder stays set after this returns, even when the load below fails.
    SetDllDirectoryA(folder.c_str());
    HMODULE driver = LoadLibraryA((folder + "/wintab32.dll").c_str());
    if (driver == nullptr)
        return nullptr;
    if (!bind_sim_control(driver, &control))
        return nullptr;
    return driver;
}

HWND host_main_window() {
    // As a function-local static, the window is created on the first call only, and every later
    // call in the process gets the same handle.
    static HWND window = create_top_level_window("kumo_test_host_window", host_window_proc, "host", 320, 240);
    return window;
}

int host_window_mouse_moves() {
    return window_mouse_moves;
}
int host_window_packet_messages() {
    return window_packet_messages;
}

// The system makes a timer's message only for a look at the queue whose range holds WM_TIMER.
static int take_message(MSG& message, int with_timers) {
    if (with_timers)
        return PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    // Two ranges, 0 to WM_TIMER - 1 and WM_TIMER + 1 upward, skip exactly WM_TIMER. A single 0, 0
    // filter would take every message, timers included.
    return PeekMessageA(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageA(&message, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE);
}

void pump_messages() {
    MSG message;
    // The loop never waits: it ends as soon as no message other than a timer's is waiting.
    while (take_message(message, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int pump_messages_until(const std::function<bool()>& reached, DWORD timeout_ms) {
    const DWORD started = GetTickCount();
    MSG message;
    while (!reached()) {
        // Unsigned subtraction keeps the elapsed time right across GetTickCount's wraparound.
        // `reached` is tested before the timeout, so a condition already met returns 1 even with a
        // zero timeout.
        if (GetTickCount() - started > timeout_ms)
            return 0;
        if (take_message(message, 1)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            // With nothing waiting, this sleeps up to 5 ms or until input arrives, then checks
            // again.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    return 1;
}

std::string run_command(const HostControl& host, const char* name_utf8, const char* argument) {
    const std::string name = utf8_to_cp932(name_utf8);
    // The array always has one slot, so a command called without an argument sees one argument
    // that is null.
    const char* const arguments[] = {argument};
    HostValue answer = host.call_command(name.c_str(), arguments, 1);
    if (answer == nullptr)
        return "<no such command>";
    int length = 0;
    const char* bytes = host.value_bytes(answer, &length);
    // The length comes from value_bytes, so bytes after an embedded zero are kept.
    return cp932_to_utf8(std::string(bytes, static_cast<size_t>(length)));
}

std::string run_command_utf8(const HostControl& host, const char* name_utf8, const char* argument_utf8) {
    const std::string argument = utf8_to_cp932(argument_utf8);
    return run_command(host, name_utf8, argument.c_str());
}

std::vector<std::string> sim_log_lines(const SimControl& sim) {
    return split_lines(sim.log());
}
