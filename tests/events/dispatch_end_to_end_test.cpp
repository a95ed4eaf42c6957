// Pen packets to handler calls through the real plug-in DLL, loaded by the real loader, on a real window: the
// simulated driver queues and posts packets, the host runtime stand-in records every evaluated text.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plugin_session.h"
#include "text_compare.h"

namespace {

using kumo_var_new_t = HostValueRecord*(WINAPI*)(void*);

// Pressure and tilt, no twist: the first worked example's layout.
const char pressure_and_tilt[] = R"(interface.devices = 1
device.0.x = 0 44799 2 1
device.0.y = 0 27999 2 1
device.0.pressure = 0 255 0 0
device.0.orientation = 0 3599 3 1 | -900 900 3 1 | 0 3599 3 0
)";

// Z and twist, no tilt: the second worked example's layout.
const char z_and_twist[] = R"(interface.devices = 1
device.0.x = 0 44799 2 1
device.0.y = 0 27999 2 1
device.0.z = -511 511 0 1
device.0.orientation = 0 3599 3 0 | -900 900 3 1 | 0 3599 3 1
)";

// Every scaled axis with a decimal divisor, so that expected texts can be written with integers.
const char decimal_axes[] = R"(interface.devices = 1
device.0.x = 0 44799 2 1
device.0.y = 0 27999 2 1
device.0.z = -1000 1000 0 1
device.0.pressure = 0 1000 0 0
device.0.orientation = 0 3599 3 1 | -900 900 3 1 | 0 3599 3 1
)";

// Pressure only, over 100.
const char pressure_only[] = R"(interface.devices = 1
device.0.x = 0 44799 2 1
device.0.y = 0 27999 2 1
device.0.pressure = 0 100 0 0
)";

SimSample sample(int32_t x, int32_t y = 0, int32_t pressure = 0) {
    SimSample s{};
    s.cursor = 1;
    s.x = x;
    s.y = y;
    s.pressure = pressure;
    return s;
}

// The call text for a sample under decimal_axes.
std::string decimal_axes_text(const char* handler, const SimSample& s) {
    auto fraction = [](int32_t value, int32_t divisor) {
        const int32_t whole = (value < 0 ? -value : value) / divisor;
        const int32_t thousandths = (value < 0 ? -value : value) % divisor;
        char out[32];
        snprintf(out, sizeof out, "%s%d.%03d00", value < 0 ? "-" : "", whole, thousandths);
        return std::string(out);
    };
    return std::string(handler) + "(" + std::to_string(s.cursor) + "," + std::to_string(s.buttons) + "," +
           std::to_string(s.x) + "," + std::to_string(s.y) + "," + fraction(s.z, 1000) + "," +
           fraction(s.pressure, 1000) + ",\"\"," + std::to_string(s.azimuth) + "," +
           std::to_string(s.altitude) + "," + std::to_string(s.twist / 10) + "." +
           std::to_string(s.twist % 10) + ",\"\",\"\",\"\")";
}

SimSample stroke_sample(int i) {
    SimSample s{};
    s.cursor = 1;
    s.buttons = static_cast<uint32_t>(i % 2);
    s.x = 100 + i;
    s.y = 5000 - i;
    s.z = i % 2001 - 1000;
    s.pressure = i * 3 % 1001;
    s.azimuth = i * 10;
    s.altitude = 900 - i;
    s.twist = i * 7 % 3600;
    return s;
}

class DispatchTest;
DispatchTest* running_test;

class DispatchTest : public PluginSessionTest {
  protected:
    void SetUp() override {
        PluginSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        var_new = lookup_entry_point<kumo_var_new_t>(runtime, "kumo_var_new");
        running_test = this;
    }
    void TearDown() override {
        PluginSessionTest::TearDown();
        running_test = nullptr;
    }

    int inject(const SimSample& s) { return sim.inject(&s); }
    std::vector<std::string> evaluated() { return evaluated_since(0); }

    // What a handler does while it runs: called after the host recorded the text, with its index.
    std::function<void(int)> handler_action;
    static HostValueRecord* WINAPI acting_evaluator(const char*) {
        DispatchTest* test = running_test;
        const int index = test->host.eval_count() - 1;
        if (test->handler_action)
            test->handler_action(index);
        return test->var_new(nullptr); // a result for the plug-in to give back
    }
    // A fresh host and a new session under `profile`, for each case of a test.
    void restart(const std::string& profile, const char* handler = "OnPen", const char* option = nullptr) {
        host.reset();
        entries.import_functions();
        load_profile(profile);
        start_session(handler, option);
    }
    void act_in_handler(std::function<void(int)> action) {
        handler_action = std::move(action);
        host.set_evaluator(acting_evaluator);
    }

    kumo_var_new_t var_new = nullptr;
};

TEST_F(DispatchTest, WorkedExamplesByteForByte) {
    struct Case {
        const char* profile;
        SimSample sample;
        const char* text;
    };
    const Case cases[] = {
        {pressure_and_tilt,
         {1, 1, 640, 480, 0, 128, 0, 900, 450, 0},
         "OnPen(1,1,640,480,\"\",0.50196,\"\",900,450,\"\",\"\",\"\",\"\")"},
        {z_and_twist,
         {2, 0, 100, 200, -256, 0, 0, 0, 0, 905},
         "OnPen(2,0,100,200,-0.50098,\"\",\"\",\"\",\"\",90.5,\"\",\"\",\"\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        restart(c.profile);
        ASSERT_NE(inject(c.sample), 0);
        pump_messages();
        ASSERT_EQ(host.eval_count(), 1);
        EXPECT_EQ(std::string(host.eval_text(0)), c.text);
        expect_results_freed();
    }
}

TEST_F(DispatchTest, PacketMessageDrainsTheWholeQueueOnceInOrderInBothModes) {
    for (const char* option : {static_cast<const char*>(nullptr), mouse_word}) {
        SCOPED_TRACE(option ? "mouse mode" : "pen mode");
        restart(pressure_only, "OnPen", option);
        sim.clear_log();
        for (int i = 1; i <= 3; ++i)
            inject(sample(i * 10, i, i * 25));
        pump_messages();
        EXPECT_EQ(evaluated(), (std::vector<std::string>{
                                   R"(OnPen(1,0,10,1,"",0.25000,"","","","","","",""))",
                                   R"(OnPen(1,0,20,2,"",0.50000,"","","","","","",""))",
                                   R"(OnPen(1,0,30,3,"",0.75000,"","","","","","",""))",
                               }));
        // The first message takes all three; the other two find the queue empty.
        EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTPacket"),
                  (std::vector<std::string>{"WTPacketsGet 64", "WTPacketsGet 64", "WTPacketsGet 64"}));
        EXPECT_EQ(sim.queue_length(), 0);
        expect_results_freed();
    }
}

// A canvas that covers the host's client area takes every mouse move; the packets still arrive, in both modes.
TEST_F(DispatchTest, PacketsArriveWhileAChildWindowCoversTheHostsWindow) {
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    HWND canvas = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                  window, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(canvas, nullptr);
    for (const char* option : {static_cast<const char*>(nullptr), mouse_word}) {
        SCOPED_TRACE(option ? "mouse mode" : "pen mode");
        restart(pressure_only, "OnPen", option);
        const int host_moves_before = host_window_mouse_moves();
        for (int i = 1; i <= 3; ++i) {
            inject(sample(i));
            SendMessageA(canvas, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
        }
        pump_messages();
        EXPECT_EQ(host_window_mouse_moves(), host_moves_before);
        std::vector<std::string> expected;
        for (int i = 1; i <= 3; ++i)
            expected.push_back("OnPen(1,0," + std::to_string(i) + R"(,0,"",0.00000,"","","","","","",""))");
        EXPECT_EQ(evaluated(), expected);
        expect_results_freed();
    }
    DestroyWindow(canvas);
}

// Packets the driver queued without a message (the pen coming near, say) are not skipped by the next
// message, nor left behind when none follows: the timer takes them while the tablet is enabled.
TEST_F(DispatchTest, PacketsQueuedWithoutAMessageArriveInOrderInBothModes) {
    for (const char* option : {static_cast<const char*>(nullptr), mouse_word}) {
        SCOPED_TRACE(option ? "mouse mode" : "pen mode");
        restart(std::string(pressure_only) + "driver.messages = none\n", "OnPen", option);
        inject(sample(1));
        inject(sample(2));
        pump_messages();
        EXPECT_EQ(host.eval_count(), 0); // no message, no mouse move, no timer yet
        load_profile(pressure_only);     // the next packet comes with its message
        inject(sample(3));
        pump_messages();
        EXPECT_EQ(evaluated(), (std::vector<std::string>{
                                   R"(OnPen(1,0,1,0,"",0.00000,"","","","","","",""))",
                                   R"(OnPen(1,0,2,0,"",0.00000,"","","","","","",""))",
                                   R"(OnPen(1,0,3,0,"",0.00000,"","","","","","",""))",
                               }));
        // The last ones of a stroke, with no message and nothing moving after them.
        load_profile((std::string(pressure_only) + "driver.messages = none\n").c_str());
        inject(sample(4));
        inject(sample(5));
        EXPECT_TRUE(pump_messages_until([&] { return host.eval_count() == 5; }, 2000));
        EXPECT_EQ(evaluated().back(), R"(OnPen(1,0,5,0,"",0.00000,"","","","","","",""))");
        expect_results_freed();
    }
}

TEST_F(DispatchTest, NoPacketBeforeEnableNorAfterDisable) {
    load_profile(pressure_only);
    command("WT受信イベント設定", "OnPen");
    ASSERT_EQ(command("WT初期化"), "OK");
    EXPECT_EQ(inject(sample(1)), 0);
    move_mouse();
    pump_messages();
    EXPECT_EQ(host.eval_count(), 0);

    ASSERT_EQ(command("WT有効"), "OK");
    EXPECT_NE(inject(sample(2)), 0);
    pump_messages();
    EXPECT_EQ(command("WT無効"), "OK");
    EXPECT_EQ(inject(sample(3)), 0);
    move_mouse();
    pump_messages();
    EXPECT_EQ(evaluated(), std::vector<std::string>{R"(OnPen(1,0,2,0,"",0.00000,"","","","","","",""))"});
}

TEST_F(DispatchTest, MouseMoveTakesPacketsAheadOfTheirMessagesAndEachArrivesOnce) {
    for (const char* option : {static_cast<const char*>(nullptr), mouse_word}) {
        SCOPED_TRACE(option ? "mouse mode" : "pen mode");
        restart(pressure_only, "OnPen", option);
        for (int i = 1; i <= 5; ++i)
            inject(sample(i)); // five packet messages wait
        sim.clear_log();
        const int host_moves_before = host_window_mouse_moves();

        move_mouse();
        EXPECT_EQ(sim_log_lines(sim), (std::vector<std::string>{"WTOverlap 1", "WTPacketsGet 64"}));
        std::vector<std::string> expected;
        for (int i = 1; i <= 5; ++i)
            expected.push_back("OnPen(1,0," + std::to_string(i) + R"(,0,"",0.00000,"","","","","","",""))");
        EXPECT_EQ(evaluated(), expected);
        EXPECT_EQ(host_window_mouse_moves(), host_moves_before + 1); // the host still gets its mouse move

        pump_messages(); // their messages find the queue empty
        move_mouse();
        EXPECT_EQ(evaluated(), expected);
        expect_results_freed();
    }
}

TEST_F(DispatchTest, ClearedHandlerDrainsWithoutCalls) {
    load_profile(pressure_only);
    start_session("OnPen");
    EXPECT_EQ(command("WT受信イベント設定"), "");
    inject(sample(1));
    inject(sample(2));
    pump_messages();
    EXPECT_EQ(sim.queue_length(), 0);
    inject(sample(3));
    move_mouse();
    EXPECT_EQ(sim.queue_length(), 0);
    EXPECT_EQ(host.eval_count(), 0);
}

TEST_F(DispatchTest, HandlerRenamedMidPollTakesEffectFromTheNextPacket) {
    load_profile(pressure_only);
    start_session("OnPen", mouse_word);
    for (int i = 1; i <= 3; ++i)
        inject(sample(i));
    act_in_handler([this](int index) {
        if (index == 0)
            command("WT受信イベント設定", "Other");
    });
    move_mouse();
    EXPECT_EQ(evaluated(), (std::vector<std::string>{
                               R"(OnPen(1,0,1,0,"",0.00000,"","","","","","",""))",
                               R"(Other(1,0,2,0,"",0.00000,"","","","","","",""))",
                               R"(Other(1,0,3,0,"",0.00000,"","","","","","",""))",
                           }));
    expect_results_freed();
}

TEST_F(DispatchTest, DisposeMidPollStillDeliversWhatWasFetched) {
    load_profile(pressure_only);
    start_session("OnPen", mouse_word);
    for (int i = 1; i <= 3; ++i)
        inject(sample(i));
    std::string dispose_answer;
    act_in_handler([&](int index) {
        if (index == 0)
            dispose_answer = command("WT破棄");
    });
    move_mouse();
    EXPECT_EQ(dispose_answer, "OK");
    EXPECT_EQ(host.eval_count(), 3);
    EXPECT_EQ(evaluated().back(), R"(OnPen(1,0,3,0,"",0.00000,"","","","","","",""))");
    EXPECT_EQ(sim.context_open(), 0);

    sim.clear_log();
    move_mouse(); // closed: no poll
    EXPECT_EQ(sim_log_lines(sim), std::vector<std::string>{});
    expect_results_freed();
}

TEST_F(DispatchTest, ReopeningMidPollKeepsTheFetchedPacketsAndTheirLayout) {
    // Eight packets of pressure only; the handler reopens on a tablet with larger packets and a larger queue,
    // which replaces the buffer the poll fetched into.
    load_profile((std::string(pressure_only) + "driver.queue_limit = 8\n").c_str());
    start_session("OnPen", mouse_word);
    for (int i = 1; i <= 3; ++i)
        inject(sample(i, 0, i * 10));
    std::string reopen_answer;
    act_in_handler([&](int index) {
        if (index != 0)
            return;
        load_profile("include default\n");
        reopen_answer = command("WT初期化", mouse_word);
    });
    move_mouse();
    EXPECT_EQ(reopen_answer, "OK");
    EXPECT_EQ(evaluated(), (std::vector<std::string>{
                               R"(OnPen(1,0,1,0,"",0.10000,"","","","","","",""))",
                               R"(OnPen(1,0,2,0,"",0.20000,"","","","","","",""))",
                               R"(OnPen(1,0,3,0,"",0.30000,"","","","","","",""))",
                           }));
    expect_results_freed();
}

TEST_F(DispatchTest, NestedPollDuringAHandlerDeliversEveryPacketOnceInOrder) {
    load_profile(pressure_only);
    start_session("OnPen", mouse_word);
    for (int i = 1; i <= 3; ++i)
        inject(sample(i));
    // The first handler call lets the window see another mouse move after two more packets came in.
    act_in_handler([this](int index) {
        if (index != 0)
            return;
        inject(sample(4));
        inject(sample(5));
        move_mouse();
    });
    move_mouse();
    // The mouse move inside the handler asks the running drain for more instead of starting its own.
    std::vector<std::string> expected;
    for (int x : {1, 2, 3, 4, 5})
        expected.push_back("OnPen(1,0," + std::to_string(x) + R"(,0,"",0.00000,"","","","","","",""))");
    EXPECT_EQ(evaluated(), expected);
    expect_results_freed();
}

TEST_F(DispatchTest, DeeplyNestedPollsLoseNoPacket) {
    load_profile(pressure_only);
    start_session("OnPen", mouse_word);
    // Every handler call brings one more packet and another mouse move, ten packets in all.
    int injected = 1;
    inject(sample(1));
    act_in_handler([&](int) {
        if (injected >= 10)
            return;
        inject(sample(++injected));
        move_mouse();
    });
    for (int round = 0; round < 20 && (sim.queue_length() > 0 || host.eval_count() == 0); ++round)
        move_mouse();
    EXPECT_EQ(injected, 10);
    EXPECT_EQ(sim.queue_length(), 0);
    std::multiset<std::string> delivered;
    for (const std::string& text : evaluated())
        delivered.insert(text);
    std::multiset<std::string> expected;
    for (int x = 1; x <= 10; ++x)
        expected.insert("OnPen(1,0," + std::to_string(x) + R"(,0,"",0.00000,"","","","","","",""))");
    EXPECT_EQ(delivered, expected);
    expect_results_freed();
}

TEST_F(DispatchTest, LongStrokeArrivesWholeAndInOrderInBothModes) {
    constexpr int samples = 300;
    std::vector<std::string> expected;
    for (int i = 0; i < samples; ++i)
        expected.push_back(decimal_axes_text("OnPen", stroke_sample(i)));

    struct Case {
        const char* option;
        int samples_between_deliveries;
    };
    for (const Case c : {Case{nullptr, 4}, Case{mouse_word, 20}}) {
        SCOPED_TRACE(c.option ? "mouse mode" : "pen mode");
        restart(decimal_axes, "OnPen", c.option);
        for (int i = 0; i < samples; ++i) {
            ASSERT_NE(inject(stroke_sample(i)), 0);
            if ((i + 1) % c.samples_between_deliveries == 0) {
                pump_messages();
                move_mouse();
            }
        }
        pump_messages();
        move_mouse();
        EXPECT_EQ(evaluated(), expected);
        expect_results_freed();
    }
}

TEST_F(DispatchTest, ZAxisWithBothBoundsZeroIsCarriedButShownEmpty) {
    load_profile("interface.devices = 1\ndevice.0.x = 0 999 0 1\ndevice.0.y = 0 999 0 1\n"
                 "device.0.z = 0 0 0 1\n");
    start_session("OnPen");
    SimSample s = sample(7, 8);
    s.z = 5;
    inject(s);
    pump_messages();
    EXPECT_EQ(evaluated(), std::vector<std::string>{R"(OnPen(1,0,7,8,"","","","","","","","",""))"});
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTOpenA").size(), 1u);
    LOGCONTEXTA opened{};
    sim.last_open(&opened);
    EXPECT_EQ(opened.lcPktData, 0x03E0u);
}

// Drivers without one of the roads' entry points: that road does nothing, the other still works.
class DispatchWithoutPacketTest : public DispatchTest {
  protected:
    DispatchWithoutPacketTest() { driver_variant = "no_WTPacket"; }
};

TEST_F(DispatchWithoutPacketTest, ItsContextsMessagesDrainAndOthersAreIgnored) {
    load_profile(pressure_only);
    start_session("OnPen", mouse_word);
    sim.clear_log();
    PostMessageA(window, 0x7FF0, 1, 0); // another context's: its one packet would need WTPacket
    pump_messages();
    EXPECT_EQ(sim_log_lines(sim), std::vector<std::string>{});
    inject(sample(1));
    pump_messages();
    EXPECT_EQ(sim_log_lines(sim), std::vector<std::string>{"WTPacketsGet 64"});
    EXPECT_EQ(host.eval_count(), 1);
}

class DispatchWithoutPacketsGetTest : public DispatchTest {
  protected:
    DispatchWithoutPacketsGetTest() { driver_variant = "no_WTPacketsGet"; }
};

TEST_F(DispatchWithoutPacketsGetTest, MouseMoveDoesNothingAndMessagesStillDeliver) {
    load_profile(pressure_only);
    start_session("OnPen");
    inject(sample(1));
    sim.clear_log();
    move_mouse();
    EXPECT_EQ(sim_log_lines(sim), std::vector<std::string>{});
    EXPECT_EQ(host.eval_count(), 0);
    pump_messages();
    EXPECT_EQ(host.eval_count(), 1);
}

class DispatchWithoutOverlapTest : public DispatchTest {
  protected:
    DispatchWithoutOverlapTest() { driver_variant = "no_WTOverlap"; }
};

TEST_F(DispatchWithoutOverlapTest, PollFetchesWithoutRaisingTheContext) {
    load_profile(pressure_only);
    start_session("OnPen");
    inject(sample(1));
    sim.clear_log();
    move_mouse();
    EXPECT_EQ(sim_log_lines(sim), std::vector<std::string>{"WTPacketsGet 64"});
    EXPECT_EQ(host.eval_count(), 1);
}

} // namespace
