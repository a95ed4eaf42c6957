// "WT破棄", "WT有効", "WT無効" and "WT受信イベント設定" in every state of the context, against the simulated
// driver. The opening is stood in for by opening the default context directly, as the opening leaves it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "command_session.h"
#include "events/window_hook.h"
#include "session/tablet_state.h"
#include "test_window.h"
#include "wintab/wintab_api.h"

namespace {

// Every message goes to the default procedure. The dispose tests compare the window's procedure
// with this function's address to show that the hook put the original back.
LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// This is the window that install_hook should take as the main window; open_like_the_opening
// asserts window_hook.main_window equals it.
HWND make_main_window() {
    return create_top_level_window("kumo_commands_test_window", host_window_proc);
}

// Counts the lines of a newline-separated log that begin with prefix. A last line without '\n' is
// still checked before the loop breaks. Example: "WTEnable 1\nWTEnable 0\n" with prefix "WTEnable"
// gives 2.
int count_lines(const char* log, const char* prefix) {
    int count = 0;
    size_t prefix_length = std::strlen(prefix);
    for (const char* line = log; *line;) {
        if (std::strncmp(line, prefix, prefix_length) == 0)
            ++count;
        const char* end = std::strchr(line, '\n');
        if (!end)
            break;
        line = end + 1;
    }
    return count;
}

// While this is set, test_allocator returns null, so copying a handler name fails. The test
// installs it as handler_name_allocator, and TearDown restores std::malloc.
bool failing_allocations = false;
void* test_allocator(size_t size) {
    return failing_allocations ? nullptr : std::malloc(size);
}

class TabletCommandsTest : public ::testing::Test {
  protected:
    // The window is made before the session starts, so any hook a test installs has a top-level
    // window to find.
    void SetUp() override {
        window = make_main_window();
        ASSERT_NE(window, nullptr);
        session.start();
    }
    // Undoes whatever a test may have left. The handler name is freed before tablet_state is
    // reset, since the reset drops the pointer. The DLL search folder goes back to the default.
    // The allocator is restored so a failing one cannot reach the next test.
    void TearDown() override {
        close_context();
        remove_hook();
        std::free(tablet_state.handler_name);
        tablet_state = TabletState{};
        window_hook = WindowHook{};
        unload_wintab();
        SetDllDirectoryA(nullptr);
        DestroyWindow(window);
        handler_name_allocator = std::malloc;
    }
    // The state a successful opening leaves: a context (disabled) for the main window, hooked.
    void open_like_the_opening() {
        // The simulated full driver is looked up in this folder when require_wintab loads the
        // driver.
        ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
        HostValue scratch = host_api.kumo_var_new(nullptr);
        ASSERT_EQ(require_wintab(scratch, WintabEntry::none), 1);
        // Binds the driver control to the loaded DLL so the test can read its context state and
        // log.
        ASSERT_TRUE(bind_loaded_sim_driver(driver));
        LOGCONTEXTA description{};
        // Index 0 of WTI_DEFCONTEXT fills the default context's description; a return of 0 means
        // the driver gave none.
        ASSERT_NE(wintab_api.WTInfoA(WTI_DEFCONTEXT, 0, &description), 0u);
        install_hook();
        ASSERT_EQ(window_hook.main_window, window);
        // FALSE opens the context disabled, as a successful opening leaves it; the enable test
        // relies on this.
        tablet_state.context = wintab_api.WTOpenA(window, &description, FALSE);
        ASSERT_NE(tablet_state.context, nullptr);
        tablet_state.is_open = 1;
        // Clearing the log leaves only the later commands' own driver calls for the checks.
        driver.clear_log();
    }
    std::string set_event(const char* cp932_name) {
        const char* arguments[] = {cp932_name};
        return session.call_bytes("WT受信イベント設定", arguments, 1);
    }
    std::string handler_name() { return tablet_state.handler_name ? tablet_state.handler_name : "<none>"; }

    HWND window = nullptr;
    CommandSession session;
    SimControl driver{};
};

} // namespace

// No driver is bound while the two commands run. Afterwards the log shows no WTEnable, so neither
// command reached the driver without an open context.
TEST_F(TabletCommandsTest, EnableAndDisableNeedAnOpenContext) {
    ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
    EXPECT_EQ(session.call("WT有効"), not_open_answer);
    EXPECT_EQ(session.call("WT無効"), not_open_answer);
    ASSERT_TRUE(bind_loaded_sim_driver(driver));
    EXPECT_EQ(count_lines(driver.log(), "WTEnable"), 0) << driver.log();
}

TEST_F(TabletCommandsTest, EnableAndDisableSwitchTheOpenContext) {
    open_like_the_opening();
    HCTX context = tablet_state.context;
    EXPECT_EQ(session.call("WT有効"), "OK");
    EXPECT_EQ(driver.context_enabled(), 1);
    EXPECT_EQ(session.call("WT無効"), "OK");
    EXPECT_EQ(driver.context_enabled(), 0);
    // The log holds exactly the two switches, in order, and the context handle and open flag stay
    // unchanged.
    EXPECT_STREQ(driver.log(), "WTEnable 1\nWTEnable 0\n");
    EXPECT_EQ(tablet_state.context, context);
    EXPECT_EQ(tablet_state.is_open, 1);
}

TEST_F(TabletCommandsTest, DisposeClosesUnhooksAndKeepsTheRest) {
    open_like_the_opening();
    ASSERT_EQ(set_event("onPen"), "");
    // A buffer is placed by hand so the test can check that dispose keeps it. The test frees it
    // itself at the end.
    tablet_state.packet_buffer.packets = static_cast<unsigned char*>(std::malloc(16));
    tablet_state.packet_buffer.capacity = 1;
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    ASSERT_NE(window_hook.saved_window_proc, nullptr);

    EXPECT_EQ(session.call("WT破棄"), "OK");
    EXPECT_EQ(driver.context_open(), 0);
    EXPECT_EQ(count_lines(driver.log(), "WTClose"), 1) << driver.log();
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_EQ(tablet_state.context, nullptr);
    EXPECT_EQ(window_hook.saved_window_proc, nullptr);
    // The window's procedure is host_window_proc again, so the subclassing was undone.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), host_window_proc);
    EXPECT_EQ(window_hook.main_window, window);
    EXPECT_EQ(handler_name(), "onPen");
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);

    // Again: nothing left to close, still "OK"; and nothing to enable.
    EXPECT_EQ(session.call("WT破棄"), "OK");
    // The second dispose adds no WTClose; the count stays 1.
    EXPECT_EQ(count_lines(driver.log(), "WTClose"), 1) << driver.log();
    EXPECT_EQ(session.call("WT有効"), not_open_answer);
    std::free(tablet_state.packet_buffer.packets);
    tablet_state.packet_buffer.packets = nullptr;
}

// Only a hook is installed, with no context open; dispose still removes it.
TEST_F(TabletCommandsTest, DisposeRemovesAHookLeftWithoutAContext) {
    ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
    install_hook();
    ASSERT_NE(window_hook.saved_window_proc, nullptr);
    EXPECT_EQ(session.call("WT破棄"), "OK");
    EXPECT_EQ(window_hook.saved_window_proc, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), host_window_proc);
}

TEST_F(TabletCommandsTest, SetEventStoresAnyNameWholeAndAnswersEmptyWithoutADriver) {
    ASSERT_TRUE(SetDllDirectoryA(no_driver_folder.c_str()));
    const std::string long_name(40000, 'a'); // longer than any call text; kept whole all the same
    const std::string trail_byte_name = utf8_to_cp932("能力"); // 0x94 0x5C: a trail byte that looks like '\'
    struct Case {
        const char* label;
        const char* argument; // null: the argument is absent
        std::string stored;
    };
    const Case cases[] = {
        {"plain", "onPen", "onPen"},
        {"same again", "onPen", "onPen"},
        {"absent", nullptr, "<none>"},
        {"empty", "", "<none>"},
        {"code page 932", trail_byte_name.c_str(), trail_byte_name},
        {"long", long_name.c_str(), long_name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round first stores "before", so the case shows whether the new argument replaces or
        // clears the previous name.
        ASSERT_EQ(set_event("before"), "");
        EXPECT_EQ(set_event(c.argument), "");
        EXPECT_EQ(handler_name(), c.stored);
    }
    const char* const no_arguments[] = {nullptr};
    // A call with zero arguments clears the name, as an absent argument does.
    EXPECT_EQ(session.call_bytes("WT受信イベント設定", no_arguments, 0), "");
    EXPECT_EQ(handler_name(), "<none>");
    // wintab32.dll was never loaded, so setting the event does not need the driver.
    EXPECT_EQ(GetModuleHandleA("wintab32.dll"), nullptr);
    EXPECT_EQ(session.host.bad_frees(), 0);
}

TEST_F(TabletCommandsTest, ANameThatCannotBeCopiedLeavesNoName) {
    handler_name_allocator = test_allocator;
    ASSERT_EQ(set_event("old"), "");
    // From here every copy fails. The old name is not kept: the stored name becomes null.
    failing_allocations = true;
    EXPECT_EQ(set_event("new"), "");
    EXPECT_EQ(tablet_state.handler_name, nullptr);
    failing_allocations = false;
    // Once allocation works again, the same call stores the name.
    EXPECT_EQ(set_event("new"), "");
    EXPECT_EQ(handler_name(), "new");
}
