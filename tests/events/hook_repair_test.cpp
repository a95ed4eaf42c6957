// A host that sets its own window procedure again after the plug-in hooked its window, which takes the
// plug-in's filter out of the window's chain: the next opening finds out and hooks again, so that "OK" is
// answered only with a hook that receives the window's messages. Built twice: with comctl32's subclassing
// and with a comctl32 that lacks it (the window procedure replaced).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "hook_way.h"
#include "plugin_session.h"
#include "test_window.h"

namespace {

#define HOOK_REPAIR KUMO_HOOK_WAY(HookRepair)

LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

WNDPROC window_proc_of(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

class HOOK_REPAIR : public PluginSessionTest {
  protected:
    HOOK_REPAIR() {
        use_host_main_window = false;
        load_driver_first = false;
    }
    // Sets the host's procedure again, as a host that (re)initialises its window does.
    void host_sets_its_procedure() {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host_window_proc));
    }
    void expect_delivery() {
        const int before = host.eval_count();
        const std::vector<std::string> expected = inject_plain(1, 2);
        pump_messages();
        EXPECT_EQ(evaluated_since(before), expected);
    }
};

} // namespace

TEST_F(HOOK_REPAIR, AHookTheHostDroppedIsMadeAgainAtTheNextOpening) {
    ASSERT_EQ(init_answer, hook_by_subclassing);
    window = create_top_level_window("kumo_hook_repair_window", host_window_proc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(command("WT受信イベント設定", "OnPen"), "");
    ASSERT_EQ(command("WT初期化"), "OK");
    ASSERT_NO_FATAL_FAILURE(bind_loaded_driver());
    load_profile(plain_tablet);
    ASSERT_EQ(command("WT初期化"), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
    expect_delivery();

    // Dropped while open: the next opening, without a closing before it, hooks again.
    host_sets_its_procedure();
    ASSERT_EQ(command("WT初期化"), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
    expect_delivery();

    // Dropped, then closed and opened again.
    host_sets_its_procedure();
    EXPECT_EQ(command("WT破棄"), "OK");
    ASSERT_EQ(command("WT初期化"), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
    expect_delivery();

    // Closing gives the window its procedure back.
    EXPECT_EQ(command("WT破棄"), "OK");
    EXPECT_EQ(window_proc_of(window), host_window_proc);
    expect_results_freed();
}
