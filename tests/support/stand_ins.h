// What a plug-in test under Wine drives: the host runtime stand-in, the simulated Wintab driver and a
// top-level window of the test process, all real modules loaded from the build's bin folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host_runtime/host_control.h"
#include "plugin_answers.h"
#include "plugin_module.h"
#include "text_compare.h"
#include "wintab_sim/sim_control.h"

// A profile with cursor, buttons, x and y only: a call text is easy to write down.
inline const std::string plain_tablet = R"(interface.devices = 1
device.0.x = 0 44799 2 1
device.0.y = 0 27999 2 1
)";

// Loads bin/kumo_runtime.dll and fills `control`; null when either fails.
HMODULE load_host_runtime(HostControl& control);
// Makes bin/drivers/<variant> the folder where "wintab32.dll" is found, loads that driver (so that the
// plug-in's own load finds the same module) and fills `control`; null when either fails.
HMODULE load_sim_driver(const char* variant, SimControl& control);

// The test process's top-level window, made once and kept: the plug-in takes the first window it finds as the
// host's main window for good. Its procedure counts what reaches the host.
HWND host_main_window();
int host_window_mouse_moves();
int host_window_packet_messages();
// Dispatches every message waiting for this thread but timers': the plug-in's drain timer fires only where a
// test waits for it, so that what a test sees does not depend on how fast it ran.
void pump_messages();
// Dispatches messages, timers' too, until `reached` holds (1) or `timeout_ms` have passed (0).
int pump_messages_until(const std::function<bool()>& reached, DWORD timeout_ms);

// Runs a command by its UTF-8 name with one optional argument (code page 932 bytes, or none), and gives the
// answer in UTF-8.
std::string run_command(const HostControl& host, const char* name_utf8, const char* argument = nullptr);
std::string run_command_utf8(const HostControl& host, const char* name_utf8, const char* argument_utf8);

// The driver's call log, one entry per line.
std::vector<std::string> sim_log_lines(const SimControl& sim);
