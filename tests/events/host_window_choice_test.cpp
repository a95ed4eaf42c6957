// Which window the plug-in takes for the host's main window, with the real plug-in and the simulated driver,
// whose DLL makes a hidden top-level window of its own when it is loaded (as drivers do). Other windows of
// the process (hidden ones made before the host's, the driver's) must keep every message of theirs, and
// packets must reach the script through the host's window. Each test runs in a process of its own: the
// plug-in's choice lives as long as the DLL.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "plugin_session.h"
#include "test_window.h"
#include "wintab/wintab_types.h"

namespace {

constexpr UINT default_packet_message = WT_DEFBASE;

// Every 0x7FF0 message that reached a window's own procedure, as "WINDOW wparam".
std::vector<std::string> seen_packet_messages;
int host_mouse_moves;

std::string title_of(HWND window) {
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

LRESULT CALLBACK recording_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == default_packet_message)
        seen_packet_messages.push_back(title_of(window) + " " + std::to_string(wparam));
    if (message == WM_MOUSEMOVE)
        ++host_mouse_moves;
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND make_window(const char* title, bool visible, HWND owner = nullptr) {
    HWND window =
        create_top_level_window("kumo_choice_test_window", recording_window_proc, title, 200, 200, owner);
    EXPECT_NE(window, nullptr) << title;
    if (visible)
        ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

// The plug-in loads the driver at its first command unless the test did, and chooses among the windows the
// test makes.
class HostWindowChoice : public PluginSessionTest {
  protected:
    HostWindowChoice() {
        use_host_main_window = false;
        load_driver_first = false;
    }
    void SetUp() override {
        seen_packet_messages.clear();
        host_mouse_moves = 0;
        PluginSessionTest::SetUp();
        ASSERT_EQ(init_answer, 1);
    }

    // The driver as the plug-in loaded it (or as the test loaded it first).
    SimControl driver_control() {
        SimControl control{};
        EXPECT_TRUE(bind_sim_control(GetModuleHandleA("wintab32.dll"), &control));
        return control;
    }
    void load_driver_now() {
        ASSERT_NE(LoadLibraryA(bin_path("/drivers/full/wintab32.dll").c_str()), nullptr);
    }
    // Opens and enables the tablet. The plug-in loads the driver at its first command unless the test did;
    // the driver then gets a tablet whose call texts are short to write down.
    void open_with_handler(const char* mode = nullptr) {
        if (GetModuleHandleA("wintab32.dll") == nullptr)
            command("WT情報取得");
        auto load_profile = driver_control().load_profile;
        ASSERT_NE(load_profile, nullptr);
        ASSERT_EQ(load_profile(plain_tablet.c_str()), 1);
        start_session("onPen", mode);
    }
    // Queues one sample at x without dispatching anything; the driver announces it to its own window and
    // posts the packet message to the context's window.
    void inject(int32_t x) {
        auto inject_sample = driver_control().inject;
        ASSERT_NE(inject_sample, nullptr);
        SimSample sample{1, 0, x, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_NE(inject_sample(&sample), 0);
    }
    // The handler calls so far, as their x arguments.
    std::vector<std::string> calls() {
        std::vector<std::string> texts;
        for (int i = 0; i < host.eval_count(); ++i)
            texts.push_back(host.eval_text(i));
        return texts;
    }
    static std::string call_at(int32_t x) {
        return std::string("onPen(1,0,") + std::to_string(x) + R"(,0,"","","","","","","","",""))";
    }
    int driver_notifications() {
        auto notifications = driver_control().driver_notifications;
        return notifications ? notifications() : -1;
    }
    // Delivery through `host_window`: packets arrive (by packet message in pen mode, none in mouse mode) and
    // a mouse move on it polls the queue.
    void expect_delivery_through(HWND host_window) {
        const std::vector<std::string> before = calls();
        inject(101);
        pump_messages();
        inject(102);
        SendMessageA(host_window, WM_MOUSEMOVE, 0, 0);
        pump_messages();
        std::vector<std::string> expected = before;
        expected.push_back(call_at(101));
        expected.push_back(call_at(102));
        EXPECT_EQ(calls(), expected);
    }
    void check_choice_among_hidden_windows(bool driver_before_windows, const char* mode);
};

} // namespace

// Hidden windows made before the host's (one unowned, one owned by it) and the driver's own window: the
// visible host window is chosen, and every other window keeps its messages of the packet number.
void HostWindowChoice::check_choice_among_hidden_windows(bool driver_before_windows, const char* mode) {
    if (driver_before_windows)
        load_driver_now();
    HWND hidden = make_window("hidden", false);
    HWND hidden_owned = make_window("hidden-owned", false, hidden);
    HWND host_window = make_window("host", true);
    open_with_handler(mode);
    auto driver_window = driver_control().driver_window;
    ASSERT_NE(driver_window, nullptr);
    ASSERT_NE(driver_window(), nullptr);

    expect_delivery_through(host_window);
    EXPECT_EQ(driver_notifications(), 2) << "the driver's own window lost its notifications";
    PostMessageA(hidden, default_packet_message, 7, 0);
    PostMessageA(hidden_owned, default_packet_message, 8, 0);
    pump_messages();
    EXPECT_EQ(seen_packet_messages, (std::vector<std::string>{"hidden 7", "hidden-owned 8"}));
    EXPECT_EQ(command("WT破棄"), "OK");
    DestroyWindow(host_window);
    DestroyWindow(hidden_owned);
    DestroyWindow(hidden);
}

TEST_F(HostWindowChoice, DriverLoadedBeforeAnyWindowInPenMode) {
    check_choice_among_hidden_windows(true, nullptr);
}

TEST_F(HostWindowChoice, DriverLoadedAtTheFirstCommandInPenMode) {
    check_choice_among_hidden_windows(false, nullptr);
}

TEST_F(HostWindowChoice, DriverLoadedAtTheFirstCommandInMouseMode) {
    check_choice_among_hidden_windows(false, mouse_word);
}

// Without a visible window a hidden one serves, but only until the host shows its own.
TEST_F(HostWindowChoice, AFallbackIsReplacedOnceTheHostShowsItsWindow) {
    HWND host_window = make_window("host", false);
    HWND other = make_window("other", false); // the first one enumerated: the newest is on top

    open_with_handler();
    ShowWindow(host_window, SW_SHOWNORMAL);
    EXPECT_EQ(command("WT破棄"), "OK");
    open_with_handler();

    expect_delivery_through(host_window);
    PostMessageA(other, default_packet_message, 9, 0);
    pump_messages();
    EXPECT_EQ(seen_packet_messages, (std::vector<std::string>{"other 9"}));
    SendMessageA(other, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(host.eval_count(), 2) << "a mouse move on a window not chosen polled the queue";
    EXPECT_EQ(command("WT破棄"), "OK");
    DestroyWindow(host_window);
    DestroyWindow(other);
}

// A host that destroys its window and makes a new one, with the tablet still open: the next opening finds the
// new window instead of failing on the old handle.
TEST_F(HostWindowChoice, ADestroyedHostWindowIsLookedForAgain) {
    HWND first = make_window("first", true);
    open_with_handler();
    expect_delivery_through(first);
    DestroyWindow(first);

    HWND second = make_window("second", true);
    open_with_handler();
    expect_delivery_through(second);
    EXPECT_EQ(host_mouse_moves, 2) << "every mouse move still reaches the host after the poll";
    EXPECT_EQ(command("WT破棄"), "OK");
    DestroyWindow(second);
}

// A driver whose default context has another message base: its packet messages are the context's, and a
// message of the default number is the host's own.
TEST_F(HostWindowChoice, PacketMessagesFollowTheContextsMessageBase) {
    HWND host_window = make_window("host", true);
    ASSERT_NE(load_sim_driver("full", sim), nullptr);
    load_profile(plain_tablet + "context.digitizing.lcMsgBase = 0x7100\n");
    start_session("onPen");

    SimSample sample{1, 0, 300, 400, 0, 0, 0, 0, 0, 0};
    ASSERT_NE(sim.inject(&sample), 0);
    pump_messages();
    EXPECT_EQ(calls(), std::vector<std::string>{R"(onPen(1,0,300,400,"","","","","","","","",""))"});
    EXPECT_EQ(sim.queue_length(), 0);

    // 0x7FF0 is no packet message of this context: the host gets it unchanged.
    EXPECT_EQ(SendMessageA(host_window, default_packet_message, 5, 6), 0);
    EXPECT_EQ(seen_packet_messages, (std::vector<std::string>{"host 5"}));
    EXPECT_EQ(host.eval_count(), 1);
    EXPECT_EQ(command("WT破棄"), "OK");
    DestroyWindow(host_window);
}

// The benchmark's baseline: with driver.window = quiet the driver's window is told of no packet.
TEST_F(HostWindowChoice, AQuietDriverTellsItsWindowNothing) {
    HWND host_window = make_window("host", true);
    open_with_handler();
    auto load_profile = driver_control().load_profile;
    ASSERT_EQ(load_profile((plain_tablet + "driver.window = quiet\n").c_str()), 1);
    expect_delivery_through(host_window);
    EXPECT_EQ(driver_notifications(), 0);
    EXPECT_EQ(command("WT破棄"), "OK");
    DestroyWindow(host_window);
}

namespace {

// A window of another thread of the host (a splash, a progress window, a library's helper), shown and
// pumped by its thread until the test ends.
struct OtherThreadWindow {
    HANDLE thread = nullptr;
    HANDLE made = nullptr;
    HWND window = nullptr;
    DWORD thread_id = 0;
    bool visible = true;

    static DWORD WINAPI run(void* parameter) {
        OtherThreadWindow& self = *static_cast<OtherThreadWindow*>(parameter);
        self.window = create_top_level_window("kumo_choice_other_thread", recording_window_proc,
                                              "other thread", 200, 200);
        if (self.visible && self.window != nullptr)
            ShowWindow(self.window, SW_SHOWNORMAL);
        SetEvent(self.made);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (self.window != nullptr)
            DestroyWindow(self.window);
        return 0;
    }
    void start(bool shown) {
        visible = shown;
        made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, run, this, 0, &thread_id);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
        ASSERT_NE(window, nullptr);
    }
    ~OtherThreadWindow() {
        if (thread != nullptr) {
            PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
        }
        if (made != nullptr)
            CloseHandle(made);
    }
};

// The thread each handler call ran on.
std::vector<DWORD> handler_threads;
HostValueRecord* WINAPI thread_recording_evaluator(const char*) {
    handler_threads.push_back(GetCurrentThreadId());
    return nullptr;
}

} // namespace

// The handler runs on the thread that runs the script's commands, never on another thread of the host that
// shows a window of its own, whether that window is on top or the script's window is still hidden.
TEST_F(HostWindowChoice, AWindowOfAnotherThreadIsNeverTheHosts) {
    struct Case {
        const char* name;
        bool script_window_shown;
    };
    for (const Case c : {Case{"the other window on top", true}, Case{"the script's window hidden", false}}) {
        SCOPED_TRACE(c.name);
        HWND host_window = make_window("host", c.script_window_shown);
        OtherThreadWindow other;
        other.start(true);
        if (HasFatalFailure())
            return;
        open_with_handler();
        ASSERT_EQ(command("WT有効"), "OK");

        handler_threads.clear();
        host.set_evaluator(thread_recording_evaluator);
        inject(101);
        inject(102);
        EXPECT_TRUE(pump_messages_until([] { return handler_threads.size() == 2; }, 5000));
        EXPECT_EQ(handler_threads, (std::vector<DWORD>{GetCurrentThreadId(), GetCurrentThreadId()}));
        host.set_evaluator(nullptr);
        EXPECT_EQ(command("WT破棄"), "OK");
        DestroyWindow(host_window);
    }
}

// With no window on the script's thread the opening fails with the hook message rather than hooking another
// thread's window.
TEST_F(HostWindowChoice, NoWindowOnTheScriptsThreadIsAHookFailure) {
    OtherThreadWindow other;
    other.start(true);
    if (HasFatalFailure())
        return;
    command("WT情報取得");
    EXPECT_EQ(command("WT初期化"), "タブレットのためのメッセージのフックに失敗しました");
    EXPECT_EQ(command("WT有効"), "タブレットは初期化されていません");
}

// A driver whose default context puts its messages where the host's own are: the context gets Wintab's
// default base, the host keeps every message of its own (WM_CLOSE is 0x0010), and packets arrive.
int host_closes;
LRESULT CALLBACK close_counting_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        ++host_closes;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(HostWindowChoice, AMessageBaseInTheHostsRangeIsReplacedByTheDefault) {
    HWND host_window = create_top_level_window("kumo_choice_closing_window", close_counting_window_proc);
    ASSERT_NE(host_window, nullptr);
    ShowWindow(host_window, SW_SHOWNORMAL);
    ASSERT_NE(load_sim_driver("full", sim), nullptr);
    struct Case {
        UINT base;
        UINT opened_base;
    };
    const Case cases[] = {{0x0000, WT_DEFBASE}, {0x000F, WT_DEFBASE}, {0x0010, WT_DEFBASE},
                          {0x03FF, WT_DEFBASE}, {0x0400, 0x0400},     {0xBFF0, 0xBFF0},
                          {0xC000, WT_DEFBASE}, {0xFFFF, WT_DEFBASE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        load_profile(plain_tablet + "context.digitizing.lcMsgBase = " + std::to_string(c.base) + "\n");
        start_session("onPen");
        LOGCONTEXTA opened{};
        ASSERT_EQ(sim.last_open(&opened), 1);
        EXPECT_EQ(opened.lcMsgBase, c.opened_base);

        const int before = host.eval_count();
        SimSample sample{1, 0, 300, 400, 0, 0, 0, 0, 0, 0};
        ASSERT_NE(sim.inject(&sample), 0);
        pump_messages();
        EXPECT_EQ(host.eval_count(), before + 1);
        host_closes = 0;
        SendMessageA(host_window, WM_CLOSE, 0, 0);
        EXPECT_EQ(host_closes, 1);
        EXPECT_EQ(command("WT破棄"), "OK");
    }
    DestroyWindow(host_window);
}
