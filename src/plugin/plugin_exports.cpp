// kumo_wintab.dll: pen tablet input for kumogiri scripts through the Wintab driver.
//
// What it does:
// - Six script commands (plugin/command_table.cpp): "WT初期化" opens the one tablet context, "WT有効" and
//   "WT無効" switch it on and off, "WT破棄" closes it, "WT受信イベント設定" names the script's handler, and
//   "WT情報取得" reports what the driver says about itself, its devices and its cursors (report/).
// - Two modes, chosen by the option of "WT初期化" (tablet/mode_option.cpp): pen mode (any option but the two
//   words) opens the driver's digitizing context with packet messages, one packet fetched per message; mouse
//   mode ("マウスモード" or "MOUSEモード") opens its system context mapped to the screen, without messages.
//   In either mode every mouse move over the host's window first drains the driver's queue; in mouse mode
//   that is how packets arrive.
// - One context at a time, on the first device: its axes decide which fields the packets carry
//   (tablet/axis_rules.h, the same rules as the report's marks).
// - Each packet becomes a call of the handler with 13 arguments (cursor, buttons, x, y, z, pressure, tangent
//   pressure, azimuth, altitude, twist, and three empty rotation places), evaluated by the host at once
//   (events/call_text.cpp, events/packet_dispatch.cpp).
// - The host's main window is hooked (events/window_hook.cpp): with comctl32's subclassing when it has it,
//   else by replacing the window procedure; the hook takes the packet messages and drains the queue on mouse
//   moves.
// - Everything is loaded at run time: the host runtime's kumo_ functions (host_sdk/), comctl32 at PluginInit,
//   the Wintab driver at the first command that needs it (wintab/); PluginFin releases all of it.
// - Every answer a script sees is "OK", a Japanese message or the report, in code page 932 (the *_texts.in.h
//   headers). No exceptions, no heap but the handler's name and the packet buffer, no thread.
#include "plugin/plugin_exports.h"

#include "events/window_hook.h"
#include "host_sdk/host_api.h"
#include "plugin/command_table.h"
#include "plugin/plugin_info.h"
#include "session/tablet_state.h"
#include "tablet/tablet_commands.h"
#include "wintab/wintab_api.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

int WINAPI PluginVersion() {
    return 2;
}

int WINAPI PluginRequire() {
    return 2;
}

int WINAPI PluginInfo(char* buffer, DWORD length) {
    return write_plugin_description(buffer, length);
}

int WINAPI PluginInit(HMODULE host_runtime) {
    bind_host_api(host_runtime);
    return load_subclass_api();
}

void WINAPI ImportKumoFunction() {
    // Before PluginInit (or with a host lacking the entry) there is nowhere to register: nothing happens.
    if (!host_api.kumo_addFunction)
        return;
    for (const CommandRow& row : command_table)
        host_api.kumo_addFunction(row.name, row.argument_template, row.handler, 0);
}

void WINAPI PluginFin() {
    // Callable in any state: each step tests what it releases. The hook goes before comctl32, which it may
    // need.
    if (wintab_api.WTClose)
        close_context();
    remove_hook();
    // An opening after a new PluginInit allocates afresh.
    release_tablet_memory();
    unload_wintab();
    unload_subclass_api();
}
