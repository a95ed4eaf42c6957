// The real plug-in on a subclassed host window with the simulated driver: a mouse move drains the queue into
// handler calls before the host sees the move, and packet messages never reach the host while open.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "plugin_session.h"
#include "test_window.h"
#include "wintab/wintab_types.h"

namespace {

HostControl* host_control = nullptr;
std::vector<std::string> host_saw;

LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE)
        host_saw.push_back("move after " + std::to_string(host_control->eval_count()) + " calls");
    if (message == WT_PACKET)
        host_saw.push_back("packet");
    return DefWindowProcA(window, message, wparam, lparam);
}

// The plug-in loads the driver itself, at its first command, and hooks the window the test makes.
class HookDelivery : public PluginSessionTest {
  protected:
    HookDelivery() {
        use_host_main_window = false;
        load_driver_first = false;
    }
};

} // namespace

TEST_F(HookDelivery, MoveArrivesAfterThePolledPacketsAndPacketMessagesAreTaken) {
    ASSERT_EQ(init_answer, 1) << "comctl32 subclassing";
    window = create_top_level_window("kumo_delivery_test_window", host_window_proc);
    ASSERT_NE(window, nullptr);
    host_control = &host;

    EXPECT_EQ(command("WT受信イベント設定", "onPen"), "");
    ASSERT_EQ(command("WT初期化"), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
    ASSERT_NO_FATAL_FAILURE(bind_loaded_driver());
    SimSample sample{1, 0, 100, 200, 0, 0, 0, 0, 0, 0};
    ASSERT_NE(sim.inject(&sample), 0);

    // The packet is queued and its message posted; the move comes first and drains the queue.
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(host_saw, std::vector<std::string>{"move after 1 calls"});
    ASSERT_EQ(host.eval_count(), 1);
    EXPECT_EQ(std::string(host.eval_text(0)).rfind("onPen(", 0), 0u) << host.eval_text(0);
    pump_messages(); // the posted packet message: taken by the hook, though its packet is gone
    EXPECT_EQ(host_saw, std::vector<std::string>{"move after 1 calls"});

    // Closed: packet messages and moves go to the host as they are, and nothing is polled.
    EXPECT_EQ(command("WT破棄"), "OK");
    PostMessageA(window, WT_PACKET, 1, 0);
    pump_messages();
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(host_saw, (std::vector<std::string>{"move after 1 calls", "packet", "move after 1 calls"}));
    expect_results_freed();
}
