// The real plug-in DLL against a driver that breaks its promises (the simulated driver's hostile switches):
// counts beyond what it copied, negative counts, a count where a BOOL belongs, names longer than any buffer,
// an open that fails after a success, queues of every size or none. The host must survive each, every packet
// the driver did hand over must reach the handler once and in order, and the script must get a sensible
// answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "plugin_session.h"
#include "text_compare.h"

namespace {

class HostileDriverTest : public PluginSessionTest {
  protected:
    void SetUp() override {
        PluginSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        host_window_proc = GetWindowLongPtrA(window, GWLP_WNDPROC);
        command("WT受信イベント設定", "OnPen");
    }
    void TearDown() override {
        // Whatever the driver did, every result was given back and, once released, the host's window
        // procedure is its own again.
        expect_results_freed();
        PluginSessionTest::TearDown();
        EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), host_window_proc);
    }

    void open_and_enable(const char* option_utf8 = nullptr) {
        ASSERT_EQ(command("WT初期化", option_utf8), "OK");
        ASSERT_EQ(command("WT有効"), "OK");
    }
    // Injects samples with x = first .. first + count - 1 (y = 7); the call texts they must become.
    std::vector<std::string> inject(int first, int count) { return inject_plain(first, count, 7); }
    // The texts evaluated since the last forget_evaluated() (the host's own reset would also drop the
    // commands).
    void forget_evaluated() { first_evaluated = host.eval_count(); }
    std::vector<std::string> evaluated() { return evaluated_since(first_evaluated); }
    std::vector<std::string> log_lines(const char* prefix) {
        return lines_starting(sim_log_lines(sim), prefix);
    }

    LONG_PTR host_window_proc = 0;
    int first_evaluated = 0;
};

// The driver claims five more packets than it copied: the plug-in takes what the driver wrote and nothing is
// repeated, whether the queue held fewer packets than a fetch takes or a whole fetch.
TEST_F(HostileDriverTest, CountBeyondWhatWasAskedLosesNothingAndRepeatsNothing) {
    load_profile(plain_tablet + "driver.packets_get_extra = 5\n");
    open_and_enable();
    std::vector<std::string> expected = inject(101, 3);
    move_mouse();    // takes all three, claims eight
    pump_messages(); // their messages find the queue empty
    EXPECT_EQ(evaluated(), expected);

    ASSERT_EQ(command("WT初期化", mouse_word), "OK");
    ASSERT_EQ(command("WT有効"), "OK");
    forget_evaluated();
    sim.clear_log();
    expected = inject(1, 64);
    move_mouse();
    EXPECT_EQ(evaluated(), expected);
    EXPECT_EQ(log_lines("WTPacketsGet"), std::vector<std::string>{"WTPacketsGet 64"});
}

// With fewer packets queued than asked for, a claimed surplus is told from what the driver wrote: the packets
// handed over come in order, and nothing of an earlier fetch follows them.
TEST_F(HostileDriverTest, SurplusOverAShortQueueIsNotHandedOn) {
    load_profile(plain_tablet + "driver.packets_get_extra = 5\n");
    open_and_enable(mouse_word);
    inject(1, 64);
    move_mouse();
    forget_evaluated();
    const std::vector<std::string> handed_over = inject(201, 3);
    move_mouse();
    EXPECT_EQ(evaluated(), handed_over);
}

// A negative or zero count dispatches nothing (the driver has said it handed nothing over); once it answers
// truthfully again the next packets arrive in order.
TEST_F(HostileDriverTest, NegativeCountDispatchesNothingAndTheNextPollWorks) {
    for (const char* result : {"-1", "-2147483648", "0"}) {
        SCOPED_TRACE(result);
        load_profile(plain_tablet + "driver.packets_get_result = " + result + "\n");
        open_and_enable(mouse_word);
        forget_evaluated();
        inject(1, 4);
        move_mouse();
        EXPECT_EQ(evaluated(), std::vector<std::string>{});
        EXPECT_EQ(sim.queue_length(), 0) << "the driver removed them";

        load_profile(plain_tablet + "driver.packets_get_result = count\n"); // the context stays open
        const std::vector<std::string> expected = inject(11, 4);
        move_mouse();
        EXPECT_EQ(evaluated(), expected);
        EXPECT_EQ(command("WT破棄"), "OK");
    }
}

// WTPacket answering the number of packets it removed (not TRUE): each posted packet still arrives once. A
// driver without WTPacketsGet, whose packet messages fetch the one packet they name.
class HostileDriverWithoutPacketsGetTest : public HostileDriverTest {
  protected:
    HostileDriverWithoutPacketsGetTest() { driver_variant = "no_WTPacketsGet"; }
};

TEST_F(HostileDriverWithoutPacketsGetTest, PacketAnsweringACountStillDeliversEachPacketOnce) {
    load_profile(plain_tablet + "driver.packet_result = count\n");
    open_and_enable();
    std::vector<std::string> expected = inject(1, 5);
    pump_messages();
    EXPECT_EQ(evaluated(), expected);

    // Fetching the newest first makes the driver remove (and count) the older ones too: that one packet is
    // dispatched, once, and the messages of the older ones find nothing.
    forget_evaluated();
    inject(21, 3);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, window, WT_PACKET, WT_PACKET, PM_NOREMOVE));
    SendMessageA(window, WT_PACKET, message.wParam + 2, message.lParam);
    pump_messages();
    EXPECT_EQ(evaluated(), std::vector<std::string>{plain_call(23, 7)});
}

// Names of 255 bytes (the longest the driver gives, written whole whatever the caller's buffer) are cut to
// whole characters of a report line; everything else in the report reads as with names that fit.
TEST_F(HostileDriverTest, NamesBeyondEveryBufferAreCutAndTheRestOfTheReportIsIntact) {
    std::string long_japanese;
    for (int i = 0; i < 127; ++i)
        long_japanese += "あ";
    std::string cut_japanese;
    for (int i = 0; i < 39; ++i)
        cut_japanese += "あ";
    const std::string names = "include default\n";
    load_profile(names + "driver.name_overrun = 1\ninterface.id = " + std::string(255, 'W') +
                 "\ndevice.0.name = " + long_japanese + "x\ncursor.0.name = x" + long_japanese +
                 "\ncursor.1.name = " + long_japanese + "\n");
    const std::string report = command("WT情報取得");
    EXPECT_NE(report.find("ドライバの名称:" + std::string(79, 'W') + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("　デバイスの名称:" + cut_japanese + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("　カーソルの名称:x" + cut_japanese + "\r\n"), std::string::npos) << report;

    // The same report from a driver whose names are the cut ones.
    load_profile(names + "interface.id = " + std::string(79, 'W') + "\ndevice.0.name = " + cut_japanese +
                 "\ncursor.0.name = x" + cut_japanese + "\ncursor.1.name = " + cut_japanese + "\n");
    EXPECT_EQ(report, command("WT情報取得"));

    // The commands still work after it.
    load_profile(plain_tablet);
    open_and_enable();
    const std::vector<std::string> expected = inject(1, 2);
    pump_messages();
    EXPECT_EQ(evaluated(), expected);
}

// The driver opens once and then refuses: the first context is closed, the script hears that the opening
// failed and that the tablet is not initialised, the hook is gone; a driver that opens again works again.
TEST_F(HostileDriverTest, OpenFailingAfterASuccess) {
    load_profile(plain_tablet + "driver.open_fail_after = 1\n");
    open_and_enable();
    std::vector<std::string> expected = inject(1, 2);
    pump_messages();
    sim.clear_log();

    EXPECT_EQ(command("WT初期化"), open_failed);
    EXPECT_EQ(log_lines("WTClose"), std::vector<std::string>{"WTClose"});
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), host_window_proc);
    for (const char* name : {"WT有効", "WT無効"})
        EXPECT_EQ(command(name), not_open_answer) << name;
    EXPECT_EQ(evaluated(), expected);

    sim.reset(); // counts the opens afresh
    load_profile(plain_tablet);
    open_and_enable();
    const std::vector<std::string> more = inject(11, 2);
    expected.insert(expected.end(), more.begin(), more.end());
    pump_messages();
    EXPECT_EQ(evaluated(), expected);
}

// A driver that accepts any queue size gets the 1024 asked for; one that accepts less gets the largest size
// it accepts on the way down; one that accepts none but answers its size gets its own size. Either way a full
// queue is drained, one fetch after the other.
TEST_F(HostileDriverTest, QueueOfAnySizeOrNoneAccepted) {
    struct Case {
        const char* profile;
        int queue;
        std::vector<std::string> size_requests;
    };
    const std::vector<std::string> halving = {
        "WTQueueSizeSet 1024", "WTQueueSizeSet 512", "WTQueueSizeSet 256", "WTQueueSizeSet 128",
        "WTQueueSizeSet 64",   "WTQueueSizeSet 32",  "WTQueueSizeSet 16",  "WTQueueSizeSet 8",
        "WTQueueSizeSet 4",    "WTQueueSizeSet 2",   "WTQueueSizeSet 1",   "WTQueueSizeSet 0"};
    const Case cases[] = {
        {"driver.queue_limit = 1024\n", 1024, {halving.begin(), halving.begin() + 1}},
        {"driver.queue_limit = 100\n", 64, {halving.begin(), halving.begin() + 5}},
        {"driver.queue_limit = 0\n", 8, halving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        sim.reset();
        load_profile(plain_tablet + c.profile);
        forget_evaluated();
        open_and_enable(mouse_word);
        EXPECT_EQ(log_lines("WTQueueSizeSet"), c.size_requests);
        EXPECT_EQ(sim.queue_size(), c.queue);
        const std::vector<std::string> expected = inject(1, c.queue);
        move_mouse();
        EXPECT_EQ(evaluated(), expected);
        EXPECT_EQ(sim.queue_length(), 0);
    }
    // Accepting none and answering 0 for its size: no queue, and nothing left open.
    load_profile(plain_tablet + "driver.queue_limit = 0\ndriver.queue_get = zero\n");
    EXPECT_EQ(command("WT初期化", mouse_word), no_queue);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(command("WT有効"), not_open_answer);
}

class HostileDriverWithoutSizeGetTest : public HostileDriverTest {
  protected:
    HostileDriverWithoutSizeGetTest() { driver_variant = "no_WTQueueSizeGet"; }
};

// Accepting no size and unable to say its own: the mouse mode cannot open, the pen mode still can.
TEST_F(HostileDriverWithoutSizeGetTest, QueueAcceptedNowhere) {
    load_profile(plain_tablet + "driver.queue_limit = 0\n");
    EXPECT_EQ(command("WT初期化", mouse_word), no_queue);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), host_window_proc);
    EXPECT_EQ(command("WT有効"), not_open_answer);

    open_and_enable();
    const std::vector<std::string> expected = inject(1, 3);
    pump_messages();
    EXPECT_EQ(evaluated(), expected);
}

// A driver that answers a larger record than the one asked about (a wide-character context, say), twice the
// size of a LOGCONTEXTA or more: the opening receives every answer whole into room of its own, opens the
// context from the record's own bytes, and the report reads as it does for a driver that answers exactly.
TEST_F(HostileDriverTest, AnswersLargerThanTheirRecordsWriteNothingBeyondTheirRoom) {
    load_profile(plain_tablet);
    const std::string exact_report = command("WT情報取得");
    for (const char* extra : {"172", "4096"}) {
        SCOPED_TRACE(extra);
        load_profile(plain_tablet + "driver.answer_extra = " + extra + "\n");
        for (const char* mode : {static_cast<const char*>(nullptr), mouse_word}) {
            SCOPED_TRACE(mode ? "mouse mode" : "pen mode");
            forget_evaluated();
            open_and_enable(mode);
            LOGCONTEXTA opened{};
            ASSERT_EQ(sim.last_open(&opened), 1);
            EXPECT_STREQ(opened.lcName, "WinTab plugin for kumogiri");
            EXPECT_EQ(opened.lcPktData, 0x01E0u);
            const std::vector<std::string> expected = inject(1, 3);
            pump_messages();
            EXPECT_EQ(evaluated(), expected);
        }
        EXPECT_EQ(command("WT情報取得"), exact_report);
        EXPECT_EQ(command("WT破棄"), "OK");
    }
}

} // namespace
