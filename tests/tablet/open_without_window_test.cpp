// "WT初期化" in a process that has no top-level window: nothing can be hooked, so nothing is opened.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "events/window_hook.h"
#include "plugin/plugin_exports.h"
#include "session/tablet_state.h"
#include "stand_ins.h"

namespace {

// The process has no top-level window, so the hook finds no main window. The test checks that the
// open command stops at that point in both modes and that nothing is left half-done.
TEST(OpeningWithoutWindow, FailsAtTheHookAndOpensNothing) {
    HostControl host{};
    SimControl sim{};
    HMODULE runtime = load_host_runtime(host);
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(load_sim_driver("full", sim), nullptr);
    host.reset();
    sim.reset();
    PluginInit(runtime);
    ImportKumoFunction();

    // The null option runs the command with no argument (pen mode). The second passes the
    // mouse-mode option as UTF-8 text, so both modes meet the same failure.
    for (const char* option : {static_cast<const char*>(nullptr), "マウスモード"}) {
        SCOPED_TRACE(option ? option : "pen mode");
        // The log is cleared each round so a WTOpenA from one round cannot be counted in the next.
        sim.clear_log();
        const std::string answer =
            option ? run_command_utf8(host, "WT初期化", option) : run_command(host, "WT初期化");
        EXPECT_EQ(answer, hook_failed);
        // An empty list means no context was ever requested from the driver, not just that one was
        // closed again.
        EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTOpenA"), std::vector<std::string>{});
        EXPECT_EQ(sim.context_open(), 0);
        EXPECT_EQ(tablet_state.is_open, 0);
        EXPECT_EQ(tablet_state.packet_buffer.packets, nullptr);
        EXPECT_EQ(window_hook.main_window, nullptr);
        EXPECT_EQ(window_hook.subclassed, 0);
        EXPECT_EQ(window_hook.saved_window_proc, nullptr);
    }
    // After the failed opening the state is still unopened, so enabling answers not_open_answer.
    EXPECT_EQ(run_command(host, "WT有効"), not_open_answer);
    PluginFin();
}

} // namespace
