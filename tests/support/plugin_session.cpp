/*
 * Drives one plug-in test from start to finish. start loads the host window, the runtime, the
 * driver (or only points the DLL search at it) and the plug-in in that order, then calls
 * PluginInit and ImportKumoFunction. Commands pass through the runtime's call_command, with UTF-8
 * turned into code page 932 and back. finish undoes the session and checks what the plug-in freed.
 * Every other method reads the `host` and `sim` tables that start binds, so start comes first and
 * finish comes last.
 */
#include "plugin_session.h"

#include "text_compare.h"

void PluginSession::start() {
    if (use_host_main_window) {
        window = host_main_window(); // before the first opening: it becomes the host's main window
        ASSERT_NE(window, nullptr);
    }
    runtime = load_host_runtime(host);
    ASSERT_NE(runtime, nullptr) << "bin/kumo_runtime.dll";
    // Without the early load only the search folder is set, so the plug-in's own load of
    // wintab32.dll finds this variant, and `sim` stays unbound (sim.reset null) until
    // bind_loaded_driver.
    if (load_driver_first) {
        driver = load_sim_driver(driver_variant, sim);
        ASSERT_NE(driver, nullptr) << "bin/drivers/" << driver_variant << "/wintab32.dll";
    } else {
        ASSERT_TRUE(SetDllDirectoryA(bin_path(std::string("/drivers/") + driver_variant).c_str()));
    }
    // Entry points set beforehand by a suite that links the plug-in's modules skip the DLL load,
    // and `plugin` then stays null.
    if (entries.init == nullptr) {
        plugin = load_plugin(entries.init, entries.import_functions, entries.fin);
        ASSERT_NE(plugin, nullptr) << "bin/kumo_wintab.dll";
    }
    ASSERT_TRUE(entries.init && entries.import_functions && entries.fin);
    host.reset();
    if (sim.reset)
        sim.reset();
    init_answer = entries.init(runtime);
    entries.import_functions();
}

void PluginSession::bind_loaded_driver() {
    HMODULE loaded = GetModuleHandleA("wintab32.dll");
    ASSERT_NE(loaded, nullptr) << "no wintab32.dll loaded";
    ASSERT_TRUE(bind_sim_control(loaded, &sim));
}

void PluginSession::finish() {
    if (host.set_evaluator)
        host.set_evaluator(nullptr);
    if (entries.fin)
        entries.fin();
    // The leftover messages are dispatched before the free check and before the driver is
    // released, so anything they run is counted and still finds the driver loaded.
    pump_messages();
    if (host.bad_frees) {
        EXPECT_EQ(host.bad_frees(), 0) << "the plug-in freed a value that was not its own to free";
    }
    // `driver` is set only by the fixture's own early load, so a driver the plug-in loaded itself
    // is not released here.
    if (driver != nullptr)
        FreeLibrary(driver);
    driver = nullptr;
    if (host.reset)
        host.reset();
}

void PluginSession::load_profile(const std::string& text) {
    ASSERT_EQ(sim.load_profile(text.c_str()), 1) << sim.last_error();
}

std::string PluginSession::command(const char* name_utf8, const char* argument_utf8) {
    // With no argument, run_command still passes one argument slot, and that slot holds null.
    return argument_utf8 ? run_command_utf8(host, name_utf8, argument_utf8) : run_command(host, name_utf8);
}

void PluginSession::start_session(const char* handler, const char* option_utf8) {
    command("WT受信イベント設定", handler);
    // The handler command's answer is not checked, but opening and enabling must each answer OK or
    // the test stops.
    ASSERT_EQ(command("WT初期化", option_utf8), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
}

void PluginSession::move_mouse() {
    // SendMessageA returns only after the message has gone through the window's procedure chain,
    // so its effects are visible at once.
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
}

std::vector<std::string> PluginSession::evaluated_since(int first) {
    std::vector<std::string> texts;
    // For example, first = 3 with eval_count() = 5 gives texts 3 and 4.
    for (int i = first; i < host.eval_count(); ++i)
        texts.push_back(cp932_to_utf8(host.eval_text(i)));
    return texts;
}

void PluginSession::expect_results_freed() {
    EXPECT_EQ(host.values_freed(), host.eval_count());
    EXPECT_EQ(host.bad_frees(), 0);
}

std::vector<std::string> PluginSession::inject_plain(int first, int count, int y) {
    std::vector<std::string> texts;
    for (int x = first; x < first + count; ++x) {
        SimSample s{};
        // Only cursor, x and y are set and every other field is zero. For first = 100, count = 3,
        // the last text is plain_call(102, y).
        s.cursor = 1;
        s.x = x;
        s.y = y;
        EXPECT_NE(sim.inject(&s), 0) << x;
        texts.push_back(plain_call(x, y));
    }
    return texts;
}

std::string plain_call(int x, int y) {
    // x and y are written in decimal, and every field after them is an empty string.
    return "OnPen(1,0," + std::to_string(x) + "," + std::to_string(y) + R"(,"","","","","","","","",""))";
}
