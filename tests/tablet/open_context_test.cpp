// "WT初期化" against the simulated driver and the host runtime stand-in, on a real top-level window. The
// plug-in's modules are linked in, so that the state an opening leaves can be read directly.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "events/window_hook.h"
#include "linked_plugin.h"
#include "session/tablet_state.h"
#include "tablet/open_context.h"
#include "text_compare.h"
#include "wintab/wintab_api.h"

namespace {

const char open_command[] = "WT初期化";

// The built-in tablet, with default contexts whose every field differs from what an opening writes, so that a
// field left alone and a field written can be told apart.
const char distinct_contexts[] = R"(include default
context.digitizing.lcName = Default digitizing context, long
context.digitizing.lcOptions = 0x0002
context.digitizing.lcStatus = 0x0001
context.digitizing.lcLocks = 0x0003
context.digitizing.lcDevice = 0
context.digitizing.lcPktRate = 75
context.digitizing.lcPktData = 0x0007
context.digitizing.lcPktMode = 0x0180
context.digitizing.lcMoveMask = 0x0003
context.digitizing.lcBtnDnMask = 0x0005
context.digitizing.lcBtnUpMask = 0x0002
context.digitizing.lcInOrgX = 11
context.digitizing.lcInOrgY = 12
context.digitizing.lcInOrgZ = 13
context.digitizing.lcInExtX = 40000
context.digitizing.lcInExtY = 30000
context.digitizing.lcInExtZ = 1024
context.digitizing.lcOutOrgX = 21
context.digitizing.lcOutOrgY = 22
context.digitizing.lcOutOrgZ = 23
context.digitizing.lcOutExtX = 2400
context.digitizing.lcOutExtY = -1800
context.digitizing.lcOutExtZ = 512
context.digitizing.lcSensX = 0x00020000
context.digitizing.lcSensY = 0x00030000
context.digitizing.lcSensZ = 0x00040000
context.digitizing.lcSysMode = 1
context.digitizing.lcSysOrgX = 31
context.digitizing.lcSysOrgY = 32
context.digitizing.lcSysExtX = 1600
context.digitizing.lcSysExtY = 900
context.digitizing.lcSysSensX = 0x00050000
context.digitizing.lcSysSensY = 0x00060000
context.system.lcOptions = 0x0003
context.system.lcPktMode = 0x0100
context.system.lcBtnDnMask = 0x0009
context.system.lcBtnUpMask = 0x0001
context.system.lcInExtX = 44800
context.system.lcInExtY = 28000
context.system.lcOutOrgX = 5
context.system.lcOutOrgY = 6
context.system.lcOutExtX = 1280
context.system.lcOutExtY = 1024
)";

// The built-in tablet's layout: Z, pressure and orientation (tilt and twist), no tangent pressure.
constexpr WTPKT built_in_mask = 0x17E0;
constexpr int built_in_packet_size = 36;
// The packet buffer holds one fetch from the queue.
constexpr int fetch_packets = largest_fetch_packets;
static_assert(fetch_packets == 64);

// Every driver answer is asked for its size first.
std::vector<std::string> asked(const std::vector<std::string>& items) {
    std::vector<std::string> lines;
    for (const std::string& item : items) {
        lines.push_back(item + " null");
        lines.push_back(item);
    }
    return lines;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The sizes asked for from the largest down by halving, to `last`.
std::vector<std::string> queue_requests(int last) {
    std::vector<std::string> lines;
    for (int n = 1024;; n /= 2) {
        lines.push_back("WTQueueSizeSet " + std::to_string(n));
        if (n == last || n == 0)
            return lines;
    }
}

const std::vector<std::string> device_axes = {"WTInfoA 100 14", "WTInfoA 100 15", "WTInfoA 100 16",
                                              "WTInfoA 100 17"};

std::vector<size_t> allocations;
bool refuse_allocations;

void* recording_allocator(size_t bytes) {
    allocations.push_back(bytes);
    return refuse_allocations ? nullptr : std::malloc(bytes);
}

// Every field in which the two records differ, readably; empty when they are the same bytes.
std::string context_differences(const LOGCONTEXTA& expected, const LOGCONTEXTA& actual) {
    std::ostringstream out;
    if (std::memcmp(expected.lcName, actual.lcName, sizeof expected.lcName) != 0)
        out << "lcName: expected \"" << std::string(expected.lcName, sizeof expected.lcName) << "\" got \""
            << std::string(actual.lcName, sizeof actual.lcName) << "\"\n";
#define COMPARE_FIELD(type, field)                                                                           \
    if (expected.field != actual.field)                                                                      \
        out << #field ": expected " << static_cast<long long>(expected.field) << " got "                     \
            << static_cast<long long>(actual.field) << "\n";
    WINTAB_CONTEXT_WORD_FIELDS(COMPARE_FIELD)
#undef COMPARE_FIELD
    if (out.str().empty() && std::memcmp(&expected, &actual, sizeof expected) != 0)
        out << "records differ in bytes no field covers\n";
    return out.str();
}

void set_our_name(LOGCONTEXTA& record) {
    std::memset(record.lcName, 0, sizeof record.lcName);
    std::strcpy(record.lcName, "WinTab plugin for kumogiri");
}

class OpeningTest : public PluginSessionTest {
  protected:
    OpeningTest() { entries = linked_plugin_entries(); }

    void SetUp() override {
        PluginSessionTest::SetUp();
        allocations.clear();
        refuse_allocations = false;
        packet_buffer_allocator = recording_allocator;
    }
    void TearDown() override {
        PluginSessionTest::TearDown();
        packet_buffer_allocator = std::malloc;
    }

    std::string open(const char* option_utf8 = nullptr) { return command(open_command, option_utf8); }

    LOGCONTEXTA driver_default_context(UINT category) {
        auto info = lookup_entry_point<WTInfoA_t>(driver, "WTInfoA");
        LOGCONTEXTA record;
        std::memset(&record, 0, sizeof record);
        EXPECT_GT(info(category, 0, &record), 0u);
        return record;
    }

    LOGCONTEXTA last_open() {
        LOGCONTEXTA record;
        std::memset(&record, 0, sizeof record);
        EXPECT_EQ(sim.last_open(&record), 1);
        return record;
    }

    static bool hooked() { return is_hooked(); }
};

TEST_F(OpeningTest, PenModeChangesOnlyTheNamedFieldsOfTheDigitizingContext) {
    load_profile(distinct_contexts);
    LOGCONTEXTA expected = driver_default_context(WTI_DEFCONTEXT);
    sim.clear_log();

    EXPECT_EQ(open(), ok);

    // What pen mode promises, in the numbers of distinct_contexts: packet messages beside the driver's
    // options, the built-in tablet's axes reported absolutely on every move, a button reported on its release
    // as on its press, and the tablet's own coordinates out from the origin.
    set_our_name(expected);
    expected.lcOptions = 0x0002 | 0x0004;
    expected.lcPktData = 0x17E0;
    expected.lcPktMode = 0;
    expected.lcMoveMask = 0x17E0;
    expected.lcBtnUpMask = 0x0005;
    expected.lcOutOrgX = 0;
    expected.lcOutOrgY = 0;
    expected.lcOutExtX = 40000;
    expected.lcOutExtY = 30000;
    EXPECT_EQ(context_differences(expected, last_open()), "");

    // The default context, the four axis questions to the first device, one disabled opening, then a larger
    // queue than the driver's 8, and the size the driver now has.
    const std::vector<std::string> calls =
        joined(asked(joined({"WTInfoA 3 0"}, device_axes)),
               {"WTOpenA enable=0", "WTQueueSizeGet", "WTQueueSizeSet 1024", "WTQueueSizeGet"});
    EXPECT_EQ(sim_log_lines(sim), calls);
    EXPECT_EQ(sim.context_open(), 1);
    EXPECT_EQ(sim.context_enabled(), 0);

    EXPECT_EQ(tablet_state.is_open, 1);
    EXPECT_EQ(tablet_state.mouse_mode, 0);
    EXPECT_NE(tablet_state.context, nullptr);
    EXPECT_EQ(tablet_state.layout.packet_mask, built_in_mask);
    EXPECT_EQ(tablet_state.layout.packet_size, built_in_packet_size);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
    EXPECT_EQ(allocations, std::vector<size_t>{fetch_packets * built_in_packet_size});
    EXPECT_TRUE(hooked());
    EXPECT_EQ(window_hook.main_window, host_main_window());
}

TEST_F(OpeningTest, MouseModeMapsTheSystemContextToTheScreenAndNegotiatesTheQueue) {
    load_profile(distinct_contexts);
    LOGCONTEXTA expected = driver_default_context(WTI_DEFSYSCTX);
    sim.clear_log();

    EXPECT_EQ(open(mouse_word), ok);

    // What mouse mode promises: packet messages beside the driver's options, the same axes, and screen pixels
    // with Y growing downward over the desktop the tablet moves the pointer on (the digitizing context's
    // 1600 x 900 at 31,32 reaches past it and counts for nothing), its height negative.
    set_our_name(expected);
    expected.lcOptions = 0x0003 | 0x0004;
    expected.lcPktData = 0x17E0;
    expected.lcPktMode = 0;
    expected.lcMoveMask = 0x17E0;
    expected.lcBtnUpMask = 0x0009;
    expected.lcOutOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    expected.lcOutOrgY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    expected.lcOutExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    expected.lcOutExtY = -GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_GT(expected.lcOutExtX, 0);
    ASSERT_LT(expected.lcOutExtX, 1600);
    EXPECT_EQ(context_differences(expected, last_open()), "");

    // The system context, the axes, the digitizing context for its mapped area, the opening, the queue.
    const std::vector<std::string> calls =
        joined(asked(joined(joined({"WTInfoA 4 0"}, device_axes), {"WTInfoA 3 0"})),
               {"WTOpenA enable=0", "WTQueueSizeSet 1024", "WTQueueSizeGet"});
    EXPECT_EQ(sim_log_lines(sim), calls);
    EXPECT_EQ(sim.queue_size(), 1024);
    EXPECT_EQ(tablet_state.is_open, 1);
    EXPECT_EQ(tablet_state.mouse_mode, 1);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
    EXPECT_EQ(allocations, std::vector<size_t>{fetch_packets * built_in_packet_size});
}

// A tablet that the user mapped to a part of the desktop: mouse mode's pixels cover that part only, wherever
// the driver states it (in either default context). One stated past the desktop counts for nothing.
TEST_F(OpeningTest, MouseModeCoversTheAreaTheTabletIsMappedTo) {
    const int desktop_left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int desktop_top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int desktop_width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktop_height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_GT(desktop_width, 200);
    ASSERT_GT(desktop_height, 200);
    struct Case {
        const char* name;
        std::string profile;
        LONG left, top, width, height;
    };
    auto area = [](const char* context, int left, int top, int width, int height) {
        const std::string prefix = std::string("context.") + context + ".lcSys";
        return prefix + "OrgX = " + std::to_string(left) + "\n" + prefix + "OrgY = " + std::to_string(top) +
               "\n" + prefix + "ExtX = " + std::to_string(width) + "\n" + prefix +
               "ExtY = " + std::to_string(height) + "\n";
    };
    const int left = desktop_left + 100, top = desktop_top + 50;
    const Case cases[] = {
        {"the part of the desktop both contexts state",
         area("system", left, top, 160, 120) + area("digitizing", left, top, 160, 120), left, top, 160, 120},
        {"the digitizing context's, the larger one",
         area("system", left, top, 16, 12) + area("digitizing", left, top, 160, 120), left, top, 160, 120},
        {"past the desktop", area("system", left, top, desktop_width, desktop_height), desktop_left,
         desktop_top, desktop_width, desktop_height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_profile("include default\n" + c.profile);
        EXPECT_EQ(open(mouse_word), ok);
        const LOGCONTEXTA opened = last_open();
        EXPECT_EQ(opened.lcOutOrgX, c.left);
        EXPECT_EQ(opened.lcOutOrgY, c.top);
        EXPECT_EQ(opened.lcOutExtX, c.width);
        EXPECT_EQ(opened.lcOutExtY, -c.height);
    }
}

// The option's text reaches the mode choice byte for byte (the choice itself is tested in ModeOption): each
// word chooses the system context, no option and a near miss the digitizing one.
TEST_F(OpeningTest, TheModeWordsChooseTheSystemContext) {
    struct Case {
        const char* option; // UTF-8; null: no argument
        int mouse_mode;
    };
    const Case cases[] = {{nullptr, 0}, {"マウスモード", 1}, {"MOUSEモード", 1}, {"mouseモード", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "(no argument)");
        sim.clear_log();
        EXPECT_EQ(open(c.option), ok);
        EXPECT_EQ(tablet_state.mouse_mode, c.mouse_mode);
        const std::vector<std::string> lines = sim_log_lines(sim);
        ASSERT_FALSE(lines.empty());
        // A reopening closes first; then the default context of the chosen mode (mouse mode also asks the
        // digitizing one where the tablet maps to).
        EXPECT_EQ(lines_starting(lines, "WTInfoA 4 0").size(), c.mouse_mode ? 2u : 0u);
        EXPECT_EQ(std::string(last_open().lcName), "WinTab plugin for kumogiri");
        EXPECT_EQ((last_open().lcOptions & CXO_SYSTEM) != 0, c.mouse_mode == 1);
        EXPECT_NE(last_open().lcOptions & CXO_MESSAGES, 0u);
    }
}

// Each axis query of the first device reaches the layout, and from it the opened context, with the bounds
// read from the right words of the answer: a case that puts the axis in, and one that keeps it out by the
// bound the rule reads (the rules themselves are tested in AxisRules and PacketLayoutChoice).
TEST_F(OpeningTest, LayoutFollowsTheFirstDevicesAxes) {
    struct Case {
        const char* name;
        const char* axes; // profile lines for device 0 beyond X and Y
        WTPKT mask;
        int size;
    };
    const Case cases[] = {
        {"x and y only", "", 0x01E0, 16},
        {"z symmetric", "device.0.z = -1023 1023 0 1\n", 0x03E0, 20},
        {"z from 0", "device.0.z = 0 1023 0 1\n", 0x01E0, 16},
        {"pressure", "device.0.pressure = 0 1023 0 0\n", 0x05E0, 20},
        {"pressure max 0", "device.0.pressure = 0 0 0 1\n", 0x01E0, 16},
        {"tangent", "device.0.tangent = 0 255 0 0\n", 0x09E0, 20},
        {"twist without tilt", "device.0.orientation = 0 3599 3 0 | -900 900 3 1 | 0 3599 3 1\n", 0x11E0, 28},
        {"twist to 3600", "device.0.orientation = 0 3599 3 0 | -900 900 3 1 | 0 3600 3 1\n", 0x01E0, 16},
        {"everything",
         "device.0.z = -511 511 0 1\ndevice.0.pressure = 0 1023 0 0\ndevice.0.tangent = 0 1023 0 0\n"
         "device.0.orientation = 0 3599 3 1 | -900 900 3 1 | 0 3599 3 1\n",
         0x1FE0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string profile =
            std::string("interface.devices = 1\ndevice.0.x = 0 44799 2 1\ndevice.0.y = 0 27999 2 1\n") +
            c.axes;
        load_profile(profile.c_str());
        EXPECT_EQ(open(), ok);
        EXPECT_EQ(last_open().lcPktData, c.mask);
        EXPECT_EQ(last_open().lcMoveMask, c.mask);
        EXPECT_EQ(tablet_state.layout.packet_mask, c.mask);
        EXPECT_EQ(tablet_state.layout.packet_size, c.size);
    }
}

TEST_F(OpeningTest, SecondOpeningClosesTheFirstAndReusesTheBuffer) {
    EXPECT_EQ(open(), ok);
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    sim.clear_log();

    EXPECT_EQ(open(), ok);
    const std::vector<std::string> lines = sim_log_lines(sim);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "WTClose");
    EXPECT_EQ(lines[1], "WTInfoA 3 0 null");
    EXPECT_EQ(lines_starting(lines, "WTOpenA"), std::vector<std::string>{"WTOpenA enable=0"});
    EXPECT_EQ(sim.context_open(), 1);
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
    EXPECT_EQ(allocations.size(), 1u);
}

TEST_F(OpeningTest, PenOpeningAfterMouseModeKeepsTheLargerBuffer) {
    EXPECT_EQ(open("マウスモード"), ok);
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    load_profile("include default\ndriver.queue_limit = 16\n"); // a queue of 16 packets, then
    EXPECT_EQ(open(), ok);
    EXPECT_EQ(sim.queue_size(), 16);
    EXPECT_EQ(tablet_state.mouse_mode, 0);
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
    EXPECT_EQ(allocations, std::vector<size_t>{fetch_packets * built_in_packet_size});
}

TEST_F(OpeningTest, ReusedBufferGrowsWhenPacketsGrow) {
    // Small packets first, then the built-in tablet's larger ones at a count the buffer already holds: the
    // buffer must still hold buffer_capacity whole packets.
    struct Case {
        const char* name;
        const char* first_option;
        std::vector<size_t> allocations;
        int capacity;
    };
    const Case cases[] = {
        {"pen then pen", nullptr, {fetch_packets * 16, fetch_packets * built_in_packet_size}, fetch_packets},
        {"mouse then pen",
         "MOUSEモード",
         {fetch_packets * 16, fetch_packets * built_in_packet_size},
         fetch_packets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginFin(); // no buffer left from the case before
        PluginInit(runtime);
        allocations.clear();
        load_profile("interface.devices = 1\ndevice.0.x = 0 999 0 1\ndevice.0.y = 0 999 0 1\n");
        EXPECT_EQ(open(c.first_option), ok);
        ASSERT_EQ(tablet_state.layout.packet_size, 16);
        sim.reset();
        EXPECT_EQ(open(), ok);
        EXPECT_EQ(tablet_state.layout.packet_size, built_in_packet_size);
        EXPECT_EQ(allocations, c.allocations);
        EXPECT_EQ(tablet_state.packet_buffer.capacity, c.capacity);
    }
}

TEST_F(OpeningTest, NoDefaultContextClosesTheOpenOneAndKeepsHookAndBuffer) {
    EXPECT_EQ(open(), ok);
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    load_profile("include default\ncontext.digitizing = unanswered\n");

    EXPECT_EQ(open(), no_tablet);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_EQ(tablet_state.context, nullptr);
    EXPECT_TRUE(hooked()); // inert while nothing is open
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
    EXPECT_EQ(run_command(host, "WT有効"), not_open_answer);
}

TEST_F(OpeningTest, RefusedOpeningRemovesTheHook) {
    EXPECT_EQ(open(), ok);
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    load_profile("include default\ndriver.open = refuse\n");

    EXPECT_EQ(open(), open_failed);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_EQ(tablet_state.context, nullptr);
    EXPECT_FALSE(hooked());
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
}

TEST_F(OpeningTest, FailedBufferClosesTheNewContextAndRemovesTheHook) {
    load_profile("include default\ndriver.queue_limit = 8\n");
    EXPECT_EQ(open(), ok);
    load_profile("include default\n");
    refuse_allocations = true;
    sim.clear_log();

    // A fetch of 64 packets does not fit the buffer of eight: the old buffer goes, the new one is refused.
    EXPECT_EQ(open(mouse_word), no_buffer);
    const std::vector<std::string> lines = sim_log_lines(sim);
    EXPECT_EQ(lines_starting(lines, "WTClose").size(), 2u); // the old context, then the one just opened
    EXPECT_EQ(lines.back(), "WTClose");
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_EQ(tablet_state.context, nullptr);
    EXPECT_EQ(tablet_state.packet_buffer.packets, nullptr);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, 0);
    EXPECT_FALSE(hooked());

    // The next opening starts over.
    refuse_allocations = false;
    EXPECT_EQ(open(), ok);
    EXPECT_NE(tablet_state.packet_buffer.packets, nullptr);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
}

TEST_F(OpeningTest, QueueAcceptedAtEightGivesEightPackets) {
    load_profile("include default\ndriver.queue_limit = 8\n");
    sim.clear_log();
    EXPECT_EQ(open(mouse_word), ok);
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue"), joined(queue_requests(8), {"WTQueueSizeGet"}));
    EXPECT_EQ(tablet_state.packet_buffer.capacity, 8);
    EXPECT_EQ(allocations, std::vector<size_t>{8 * built_in_packet_size});
}

// Pen mode takes the driver's packets one message at a time, but a driver that reads its device in batches
// queues a whole batch first: a larger queue is asked for where the driver offers it, and no answer fails it.
TEST_F(OpeningTest, PenModeAsksForALargerQueueAndNoAnswerFailsIt) {
    struct Case {
        const char* profile;
        std::vector<std::string> queue_calls;
        int queue_size;
    };
    const Case cases[] = {
        {"include default\n", joined({"WTQueueSizeGet"}, joined(queue_requests(1024), {"WTQueueSizeGet"})),
         1024},
        {"include default\ndriver.queue_limit = 16\n",
         joined({"WTQueueSizeGet"}, joined(queue_requests(16), {"WTQueueSizeGet"})), 16},
        // Nothing above its own 8: that size is asked for again, for a driver that dropped its queue.
        {"include default\ndriver.queue_limit = 8\n",
         joined({"WTQueueSizeGet"}, joined(queue_requests(8), {"WTQueueSizeGet"})), 8},
        {"include default\ndriver.queue_limit = 0\n",
         joined({"WTQueueSizeGet"}, joined(queue_requests(8), {"WTQueueSizeGet"})), 8},
        // A driver that does not tell its size gets the largest it accepts.
        {"include default\ndriver.queue_get = zero\n",
         joined({"WTQueueSizeGet"}, joined(queue_requests(1024), {"WTQueueSizeGet"})), 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        load_profile(c.profile);
        sim.clear_log();
        EXPECT_EQ(open(), ok);
        EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue"), c.queue_calls);
        EXPECT_EQ(sim.queue_size(), c.queue_size);
        EXPECT_EQ(tablet_state.packet_buffer.capacity,
                  fetch_packets); // the first opening's buffer serves them all
        EXPECT_EQ(tablet_state.is_open, 1);
    }
}

// Drivers that lack an optional entry point.
class QueueWithoutSizeGetTest : public OpeningTest {
  protected:
    QueueWithoutSizeGetTest() { driver_variant = "no_WTQueueSizeGet"; }
};

TEST_F(QueueWithoutSizeGetTest, PenModeTakesTheLargestSizeAccepted) {
    // Its own size unknown, the sizes go down to the first one accepted (a refusal may have dropped its
    // queue).
    load_profile("include default\ndriver.queue_limit = 4\n");
    sim.clear_log();
    EXPECT_EQ(open(), ok);
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue"), queue_requests(4));
    EXPECT_EQ(sim.queue_size(), 4);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, 4);
}

TEST_F(QueueWithoutSizeGetTest, AcceptedSizeIsTheCount) {
    load_profile("include default\ndriver.queue_limit = 4\n");
    sim.clear_log();
    EXPECT_EQ(open(mouse_word), ok);
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue"), queue_requests(4));
    EXPECT_EQ(tablet_state.packet_buffer.capacity, 4);
}

TEST_F(QueueWithoutSizeGetTest, RefusedAtEverySizeFailsAndClosesTheContext) {
    EXPECT_EQ(open(), ok);
    unsigned char* buffer = tablet_state.packet_buffer.packets;
    load_profile("include default\ndriver.queue_limit = 0\n");
    sim.clear_log();

    EXPECT_EQ(open(mouse_word), no_queue);
    const std::vector<std::string> lines = sim_log_lines(sim);
    EXPECT_EQ(lines_starting(lines, "WTQueue"), queue_requests(0));
    EXPECT_EQ(lines.back(), "WTClose");
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_EQ(tablet_state.context, nullptr);
    EXPECT_FALSE(hooked());
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
    EXPECT_EQ(tablet_state.packet_buffer.capacity, fetch_packets);
}

TEST_F(OpeningTest, RefusedAtEverySizeWithSizeGetTakesTheDriversAnswer) {
    // The driver keeps its own queue of 8 when it refuses every size, and says so.
    load_profile("include default\ndriver.queue_limit = 0\n");
    sim.clear_log();
    EXPECT_EQ(open(mouse_word), ok);
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue").size(), 13u); // twelve sizes, then the question
    EXPECT_EQ(tablet_state.packet_buffer.capacity, 8);

    // A driver that then answers 0 has no queue.
    load_profile("include default\ndriver.queue_limit = 0\ndriver.queue_get = zero\n");
    EXPECT_EQ(open(mouse_word), no_queue);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(tablet_state.is_open, 0);
    EXPECT_FALSE(hooked());
}

class MouseWithoutQueueSizeSetTest : public OpeningTest {
  protected:
    MouseWithoutQueueSizeSetTest() { driver_variant = "no_WTQueueSizeSet"; }
};

TEST_F(MouseWithoutQueueSizeSetTest, DriverCheckFailureLeavesTheOpenContextWorking) {
    sim.clear_log();
    EXPECT_EQ(open(), ok);
    EXPECT_EQ(lines_starting(sim_log_lines(sim), "WTQueue"), std::vector<std::string>{});
    EXPECT_EQ(sim.queue_size(), 8);
    HCTX context = tablet_state.context;
    unsigned char* buffer = tablet_state.packet_buffer.packets;

    EXPECT_EQ(open(mouse_word), entry_missing_answer);
    EXPECT_EQ(sim.context_open(), 1);
    EXPECT_EQ(tablet_state.is_open, 1);
    EXPECT_EQ(tablet_state.context, context);
    EXPECT_EQ(tablet_state.packet_buffer.packets, buffer);
    EXPECT_TRUE(hooked());
}

class PenWithoutPacketTest : public OpeningTest {
  protected:
    PenWithoutPacketTest() { driver_variant = "no_WTPacket"; }
};

TEST_F(PenWithoutPacketTest, PenModeRefusedMouseModeWorks) {
    EXPECT_EQ(open(), entry_missing_answer);
    EXPECT_EQ(sim.context_open(), 0);
    EXPECT_EQ(open(mouse_word), ok);
    EXPECT_EQ(open(), entry_missing_answer);
    EXPECT_EQ(sim.context_open(), 1); // the mouse-mode context stays
    EXPECT_EQ(tablet_state.is_open, 1);
}

} // namespace
