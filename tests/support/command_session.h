// A session with the host runtime stand-in: its entry points bound for the plug-in's modules, its control
// functions for the test, and the control commands registered the way the host registers them.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "host_runtime/host_control.h"
#include "host_sdk/host_api.h"
#include "plugin_answers.h"
#include "plugin_module.h"
#include "tablet/tablet_commands.h"
#include "text_compare.h"
#include "wintab_sim/sim_control.h"

inline std::string driver_folder(const char* variant) {
    return bin_path("/drivers/") + variant;
}
// A folder without any wintab32.dll in it.
inline const std::string no_driver_folder = bin_path("/drivers");

struct CommandSession {
    HMODULE runtime = nullptr;
    HostControl host{};

    // Loads the runtime, binds it; with `register_commands` the four control commands are added as the
    // plug-in's command table adds them.
    void start(bool register_commands = true) {
        runtime = LoadLibraryA(bin_path("/kumo_runtime.dll").c_str());
        ASSERT_NE(runtime, nullptr) << "kumo_runtime.dll";
        ASSERT_EQ(bind_host_control(runtime, &host), 1);
        host.reset();
        bind_host_api(runtime);
        if (!register_commands)
            return;
        add("WT破棄", "", cmd_wt_dispose);
        add("WT有効", "", cmd_wt_enable);
        add("WT無効", "", cmd_wt_disable);
        add("WT受信イベント設定", "FUNCNAMEを", cmd_wt_set_event);
    }
    // Instead of the commands linked in, the plug-in DLL as the host loads it, on this session's runtime:
    // PluginInit (its answer in init_answer: 1 with comctl32's subclassing) and ImportKumoFunction called.
    void load_plugin_dll() {
        PluginInit_t init;
        ImportKumoFunction_t import_functions;
        plugin = load_plugin(init, import_functions, plugin_fin);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(init && import_functions && plugin_fin);
        init_answer = init(runtime);
        import_functions();
    }
    HMODULE plugin = nullptr;
    PluginFin_t plugin_fin = nullptr;
    int init_answer = -1;

    void add(const char* name, const char* argument_template, CommandHandler handler) {
        std::string name_bytes = utf8_to_cp932(name);
        std::string template_bytes = utf8_to_cp932(argument_template);
        host_api.kumo_addFunction(name_bytes.c_str(), template_bytes.c_str(), handler, 0);
    }

    // Calls a registered command; the answer's bytes exactly (code page 932).
    std::string call_bytes(const char* name, const char* const* arguments = nullptr, int argument_count = 0) {
        std::string name_bytes = utf8_to_cp932(name);
        HostValue answer = host.call_command(name_bytes.c_str(), arguments, argument_count);
        if (!answer) {
            ADD_FAILURE() << "no command " << name;
            return "<no command>";
        }
        int length = 0;
        const char* bytes = host.value_bytes(answer, &length);
        return std::string(bytes, static_cast<size_t>(length));
    }
    // The answer as UTF-8 text.
    std::string call(const char* name) { return cp932_to_utf8(call_bytes(name)); }
};

// The control functions of whichever simulated driver the process has loaded (the plug-in's own load, or the
// test's); 1 when there is one and every function was found.
inline int bind_loaded_sim_driver(SimControl& control) {
    HMODULE driver = GetModuleHandleA("wintab32.dll");
    return driver != nullptr && bind_sim_control(driver, &control);
}
