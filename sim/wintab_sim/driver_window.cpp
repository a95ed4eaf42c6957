// The driver's own hidden top-level window, made when the DLL is loaded, as drivers do to receive their
// device notifications. Every queued packet is announced to it first with a message of the default packet
// number; a host-window search that takes this window, or a filter that swallows its messages, shows in the
// count.
#include "wintab_sim/sim_driver.h"

namespace {

constexpr char driver_window_class[] = "KumoSimDriverWindow";
HWND driver_window;
ATOM driver_window_atom;
int notifications_received;

LRESULT CALLBACK driver_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == driver_notification_message) {
        ++notifications_received;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

void driver_window_attach(HINSTANCE module) {
    WNDCLASSA description{};
    description.lpfnWndProc = driver_window_proc;
    description.hInstance = module;
    description.lpszClassName = driver_window_class;
    driver_window_atom = RegisterClassA(&description);
    if (driver_window_atom != 0)
        driver_window = CreateWindowExA(0, driver_window_class, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        module, nullptr);
}

void driver_window_detach(HINSTANCE module) {
    if (driver_window != nullptr)
        DestroyWindow(driver_window);
    driver_window = nullptr;
    if (driver_window_atom != 0)
        UnregisterClassA(driver_window_class, module);
    driver_window_atom = 0;
}

void driver_window_announce(UINT serial) {
    if (driver_window != nullptr && !active_profile.driver.quiet_window)
        PostMessageA(driver_window, driver_notification_message, serial, 0);
}

// Control functions, as in sim_control.cpp: not in the virtual tablet for users.
#ifndef KUMO_SIM_USER_BUILD

extern "C" HWND WINAPI sim_driver_window() {
    control_used = 1;
    return driver_window;
}

extern "C" int WINAPI sim_driver_notifications() {
    control_used = 1;
    return notifications_received;
}

#endif
