// The simulated driver's context, packet layout and queue: what the plug-in's packet handling is tested
// against.
#include <cstring>

#include "sim_fixture.h"

namespace {

// This byte fills every buffer before a read, so any byte still equal to it afterwards was not
// written.
constexpr int canary = 0xCD;
constexpr int buffer_size = 1024;

// What a packet word holds, in the order a case expects them.
enum class Word {
    context,
    status,
    time,
    changed,
    serial,
    cursor,
    buttons,
    x,
    y,
    z,
    pressure,
    tangent,
    azimuth,
    altitude,
    twist,
    // Stands for each of the three words that PK_ROTATION adds, which the simulated driver leaves
    // at 0.
    zero
};

struct LayoutCase {
    WTPKT mask;
    std::vector<Word> words;
};

// Derives the value a word must hold after one sample is injected into a freshly opened context.
// The caller checks the time word on its own.
uint32_t expected_word(Word word, HCTX handle, UINT serial, WTPKT mask, const SimSample& sample) {
    switch (word) {
    case Word::context:
        return uint32_t(reinterpret_cast<uintptr_t>(handle));
    case Word::status:
        return 0;
    case Word::time:
        return 0; // checked apart: a tick count
    case Word::changed:
        return mask; // the first packet of a context: every field is new
    case Word::serial:
        return serial;
    case Word::cursor:
        return sample.cursor;
    case Word::buttons:
        return sample.buttons;
    case Word::x:
        return uint32_t(sample.x);
    case Word::y:
        return uint32_t(sample.y);
    case Word::z:
        return uint32_t(sample.z);
    case Word::pressure:
        return uint32_t(sample.pressure);
    case Word::tangent:
        return uint32_t(sample.tangent);
    case Word::azimuth:
        return uint32_t(sample.azimuth);
    case Word::altitude:
        return uint32_t(sample.altitude);
    case Word::twist:
        return uint32_t(sample.twist);
    case Word::zero:
        return 0;
    }
    return 0xFFFFFFFF;
}

} // namespace

TEST_F(SimDriverTest, LaysOutPacketsByMaskInBitOrder) {
    using enum Word;
    // 0x01E0 covers PK_CURSOR through PK_Y, and 0x1FE0 extends it through PK_ORIENTATION, whose
    // three words are azimuth, altitude and twist. Each field takes one 32-bit word here, and
    // fields follow the order of their mask bits however the flags are written. 0x3FFF sets every
    // bit from PK_CONTEXT to PK_ROTATION, 18 words in all.
    const LayoutCase cases[] = {
        {0x01E0, {cursor, buttons, x, y}},
        {0x1FE0, {cursor, buttons, x, y, z, pressure, tangent, azimuth, altitude, twist}},
        {PK_CONTEXT | PK_SERIAL_NUMBER | PK_X, {context, serial, x}},
        {PK_Y | PK_NORMAL_PRESSURE | PK_ROTATION, {y, pressure, zero, zero, zero}},
        {0x3FFF,
         {context, status, time, changed, serial, cursor, buttons, x, y, z, pressure, tangent, azimuth,
          altitude, twist, zero, zero, zero}},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << layout.mask);
        // Each case opens a new enabled context with no options, so its first packet reports every
        // field as changed.
        HCTX handle = open_context(layout.mask, 0, TRUE);
        ASSERT_NE(handle, nullptr);
        SimSample sample = distinct_sample(7);
        // Reading the tick count on both sides of the injection bounds the time word that the
        // driver stamps.
        DWORD before = GetTickCount();
        UINT serial = UINT(driver.inject(&sample));
        DWORD after = GetTickCount();
        ASSERT_NE(serial, 0u);

        unsigned char buffer[buffer_size];
        memset(buffer, canary, sizeof(buffer));
        ASSERT_EQ(driver.WTPacketsGet(handle, 1, buffer), 1);
        // Each listed word takes 4 bytes; for example, the 4 words for 0x01E0 give 16 bytes.
        // buffer[size] below is then the first byte after the packet.
        int size = int(layout.words.size()) * 4;
        std::vector<uint32_t> words = packet_words(buffer, size);
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < layout.words.size(); ++i) {
            if (layout.words[i] == time) {
                EXPECT_GE(words[i], before);
                EXPECT_LE(words[i], after);
                // The time word is zeroed after its range check, to match the 0 that expected_word
                // gives for time.
                words[i] = 0;
            }
            expected.push_back(expected_word(layout.words[i], handle, serial, layout.mask, sample));
        }
        EXPECT_EQ(words, expected);
        EXPECT_EQ(buffer[size], canary) << "written past the packet";
    }
}

TEST_F(SimDriverTest, ChangedFieldsNameWhatDiffersFromThePreviousPacket) {
    // PK_CHANGED plus 0x1FE0 gives 11 words: changed, seven single fields and the three
    // orientation words. That makes 44 bytes per packet, with the changed word first.
    HCTX handle = open_context(PK_CHANGED | 0x1FE0, 0, TRUE);
    ASSERT_NE(handle, nullptr);
    SimSample sample = distinct_sample(1);
    ASSERT_NE(driver.inject(&sample), 0);
    sample.x += 1;
    sample.pressure += 1;
    sample.twist += 1;
    ASSERT_NE(driver.inject(&sample), 0);
    unsigned char buffer[buffer_size];
    ASSERT_EQ(driver.WTPacketsGet(handle, 2, buffer), 2);
    const int packet_size = 44;
    uint32_t first = 0, second = 0;
    memcpy(&first, buffer, 4);
    memcpy(&second, buffer + packet_size, 4);
    EXPECT_EQ(first, PK_CHANGED | 0x1FE0u);
    // The raised twist shows up as PK_ORIENTATION, since twist is one of that field's words. The
    // unchanged cursor, buttons, y, z and tangent stay out of the changed word.
    EXPECT_EQ(second, uint32_t(PK_X | PK_NORMAL_PRESSURE | PK_ORIENTATION));
}

// Reading serial 3 of 5 returns that packet and discards serials 1 to 3, leaving 4 and 5.
TEST_F(SimDriverTest, PacketBySerialRemovesItAndEveryOlderOne) {
    HCTX handle = open_context(PK_SERIAL_NUMBER | PK_X, 0, TRUE);
    ASSERT_NE(handle, nullptr);
    UINT serials[5];
    for (int i = 0; i < 5; ++i) {
        SimSample sample = distinct_sample(i);
        serials[i] = UINT(driver.inject(&sample));
    }
    EXPECT_EQ(serials[0], 1u) << "serial numbers count from 1";
    EXPECT_EQ(serials[4], 5u);

    unsigned char buffer[buffer_size];
    memset(buffer, canary, sizeof(buffer));
    ASSERT_TRUE(driver.WTPacket(handle, serials[2], buffer));
    // With PK_SERIAL_NUMBER and PK_X a packet is 8 bytes: the serial, then x.
    EXPECT_EQ(packet_words(buffer, 8), (std::vector<uint32_t>{serials[2], uint32_t(distinct_sample(2).x)}));
    EXPECT_EQ(buffer[8], canary);
    EXPECT_EQ(driver.queue_length(), 2);

    // Gone: the packet itself, the older ones, and a serial never given out. A miss removes nothing.
    for (UINT missing : {serials[2], serials[1], serials[0], 999u}) {
        memset(buffer, canary, sizeof(buffer));
        EXPECT_FALSE(driver.WTPacket(handle, missing, buffer)) << missing;
        EXPECT_EQ(buffer[0], canary);
    }
    // The failed lookups left the two remaining packets in place.
    EXPECT_EQ(driver.queue_length(), 2);
    ASSERT_EQ(driver.WTPacketsGet(handle, 8, buffer), 2);
    EXPECT_EQ(packet_words(buffer, 16), (std::vector<uint32_t>{serials[3], uint32_t(distinct_sample(3).x),
                                                               serials[4], uint32_t(distinct_sample(4).x)}));
}

// A count of 0 or below copies and removes nothing. Otherwise at most that many packets are
// copied, oldest first, and each copied packet leaves the queue.
TEST_F(SimDriverTest, PacketsGetCopiesOldestFirstAndRemovesThem) {
    HCTX handle = open_context(PK_SERIAL_NUMBER, 0, TRUE);
    ASSERT_NE(handle, nullptr);
    for (int i = 0; i < 5; ++i)
        inject_distinct(i);
    unsigned char buffer[buffer_size];
    memset(buffer, canary, sizeof(buffer));
    EXPECT_EQ(driver.WTPacketsGet(handle, 0, buffer), 0);
    EXPECT_EQ(driver.WTPacketsGet(handle, -3, buffer), 0);
    EXPECT_EQ(buffer[0], canary);
    EXPECT_EQ(driver.queue_length(), 5);

    ASSERT_EQ(driver.WTPacketsGet(handle, 2, buffer), 2);
    // Serials count from 1, so the first read gives 1 and 2 and the second gives the remaining 3,
    // 4 and 5.
    EXPECT_EQ(packet_words(buffer, 8), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(buffer[8], canary) << "copied more than asked";
    ASSERT_EQ(driver.WTPacketsGet(handle, 10, buffer), 3);
    EXPECT_EQ(packet_words(buffer, 12), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(driver.WTPacketsGet(handle, 10, buffer), 0);

    // A null buffer flushes.
    inject_distinct(6);
    // With no buffer, the packets are removed without being copied and their number is answered,
    // here 1.
    EXPECT_EQ(driver.WTPacketsGet(handle, 10, nullptr), 1);
    EXPECT_EQ(driver.queue_length(), 0);
}

// Ten packets into a queue of 8 lose the two oldest, so serials 3 to 10 remain.
TEST_F(SimDriverTest, FullQueueDropsItsOldestPacket) {
    HCTX handle = open_context(PK_SERIAL_NUMBER, 0, TRUE);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(driver.WTQueueSizeGet(handle), 8) << "the default queue size";
    for (int i = 0; i < 10; ++i)
        inject_distinct(i);
    EXPECT_EQ(driver.queue_length(), 8);
    unsigned char buffer[buffer_size];
    ASSERT_EQ(driver.WTPacketsGet(handle, 20, buffer), 8);
    EXPECT_EQ(packet_words(buffer, 32), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 9, 10}));

    // After a resize the new size bounds the queue.
    ASSERT_TRUE(driver.WTQueueSizeSet(handle, 3));
    // Serials keep counting across the resize, so these five get 11 to 15 and a queue of 3 keeps
    // only 13, 14 and 15.
    for (int i = 0; i < 5; ++i)
        inject_distinct(i);
    ASSERT_EQ(driver.WTPacketsGet(handle, 20, buffer), 3);
    EXPECT_EQ(packet_words(buffer, 12), (std::vector<uint32_t>{13, 14, 15}));
}

// The profile raises the largest accepted size to 32. One packet is injected before each request,
// so an accepted size shows as the queue dropping to 0 and a refused one as the length staying the
// same.
TEST_F(SimDriverTest, QueueSizeSetAcceptsOneToTheLimitAndEmptiesTheQueue) {
    ASSERT_TRUE(driver.load_profile("include default\ndriver.queue_limit = 32\n")) << driver.last_error();
    HCTX handle = open_context(PK_SERIAL_NUMBER, 0, TRUE);
    ASSERT_NE(handle, nullptr);
    struct Request {
        int size;
        BOOL accepted;
        int size_after;
    };
    // Read in order: 33 is over the limit and the default 8 stays. 0, -1 and 1024 are refused as
    // well, and each refusal keeps the size set last.
    const Request requests[] = {{33, FALSE, 8}, {32, TRUE, 32}, {0, FALSE, 32},   {-1, FALSE, 32},
                                {1, TRUE, 1},   {16, TRUE, 16}, {1024, FALSE, 16}};
    for (const Request& request : requests) {
        SCOPED_TRACE(request.size);
        inject_distinct(1);
        int length_before = driver.queue_length();
        // The results are compared as truth values, since a BOOL result may be any nonzero number.
        EXPECT_EQ(driver.WTQueueSizeSet(handle, request.size) != 0, request.accepted != 0);
        EXPECT_EQ(driver.WTQueueSizeGet(handle), request.size_after);
        EXPECT_EQ(driver.queue_size(), request.size_after);
        EXPECT_EQ(driver.queue_length(), request.accepted ? 0 : length_before);
    }

    // With a limit of 0 the profile refuses every size. queue_get = zero makes WTQueueSizeGet
    // answer 0, while the queue's real size stays the default 8.
    ASSERT_TRUE(driver.load_profile("include default\ndriver.queue_limit = 0\ndriver.queue_get = zero\n"));
    handle = open_context(PK_SERIAL_NUMBER, 0, TRUE);
    EXPECT_FALSE(driver.WTQueueSizeSet(handle, 1)) << "a limit of 0 accepts no size";
    EXPECT_EQ(driver.WTQueueSizeGet(handle), 0);
    EXPECT_EQ(driver.queue_size(), 8);
}

TEST_F(SimDriverTest, PostsPacketMessagesOnlyWhileEnabledWithMessagesOption) {
    // Removes and returns every queued message with one number for the fixture window, leaving all
    // other messages queued.
    auto take_messages = [&](UINT message) {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessageA(&msg, window, message, message, PM_REMOVE))
            taken.push_back(msg);
        return taken;
    };
    // The context is opened disabled with CXO_MESSAGES, so nothing may be queued or posted until
    // WTEnable.
    HCTX handle = open_context(0x01E0, CXO_MESSAGES, FALSE);
    ASSERT_NE(handle, nullptr);
    SimSample sample = distinct_sample(1);
    EXPECT_EQ(driver.inject(&sample), 0) << "a disabled context queues nothing";
    EXPECT_EQ(driver.queue_length(), 0);
    EXPECT_TRUE(take_messages(WT_PACKET).empty());

    ASSERT_TRUE(driver.WTEnable(handle, TRUE));
    int serial = driver.inject(&sample);
    ASSERT_NE(serial, 0);
    std::vector<MSG> posted = take_messages(WT_PACKET);
    ASSERT_EQ(posted.size(), 1u);
    // The packet message carries the packet's serial in wParam and the context handle in lParam.
    EXPECT_EQ(posted[0].wParam, WPARAM(serial));
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(handle));

    ASSERT_TRUE(driver.WTEnable(handle, FALSE));
    EXPECT_EQ(driver.inject(&sample), 0);
    EXPECT_TRUE(take_messages(WT_PACKET).empty());

    // Without CXO_MESSAGES packets are queued but not announced.
    handle = open_context(0x01E0, CXO_SYSTEM, TRUE);
    ASSERT_NE(driver.inject(&sample), 0);
    EXPECT_EQ(driver.queue_length(), 1);
    EXPECT_TRUE(take_messages(WT_PACKET).empty());

    // The message number follows the context's lcMsgBase, as a real driver's does.
    LOGCONTEXTA description{};
    ASSERT_EQ(driver.WTInfoA(WTI_DEFCONTEXT, 0, &description), sizeof(LOGCONTEXTA));
    description.lcOptions = CXO_MESSAGES;
    // WT_PACKET is the first message after the default base. With a base of 0x7000 the packet
    // message is therefore 0x7000 itself, and nothing arrives under WT_PACKET.
    description.lcMsgBase = 0x7000;
    handle = driver.WTOpenA(window, &description, TRUE);
    serial = driver.inject(&sample);
    EXPECT_TRUE(take_messages(WT_PACKET).empty());
    posted = take_messages(0x7000);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, WPARAM(serial));
}

// last_open answers 0 before any open and 1 once it holds a description, which it copies out byte
// for byte. A second open gives a new handle and makes the old one stale, so calls with it are
// refused and logged as wrong_context. Closing the current context empties its queue and stops new
// packets.
TEST_F(SimDriverTest, OpenKeepsTheDescriptionAndASecondOpenReplacesTheFirst) {
    LOGCONTEXTA description{};
    ASSERT_EQ(driver.WTInfoA(WTI_DEFCONTEXT, 0, &description), sizeof(LOGCONTEXTA));
    strcpy(description.lcName, "received as is");
    description.lcPktData = 0x1234;
    description.lcOutExtY = -768;
    EXPECT_EQ(driver.last_open(nullptr), 0);
    HCTX first = driver.WTOpenA(window, &description, FALSE);
    ASSERT_NE(first, nullptr);
    LOGCONTEXTA kept{};
    ASSERT_EQ(driver.last_open(&kept), 1);
    EXPECT_EQ(memcmp(&kept, &description, sizeof(kept)), 0);
    EXPECT_EQ(driver.context_open(), 1);
    EXPECT_EQ(driver.context_enabled(), 0);

    HCTX second = driver.WTOpenA(window, &description, TRUE);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(driver.context_enabled(), 1);
    driver.clear_log();
    EXPECT_FALSE(driver.WTEnable(first, TRUE)) << "the replaced context's handle is stale";
    EXPECT_FALSE(driver.WTClose(first));
    EXPECT_STREQ(driver.log(), "WTEnable 1 wrong_context\nWTClose wrong_context\n");
    EXPECT_EQ(driver.context_open(), 1);

    inject_distinct(1);
    EXPECT_TRUE(driver.WTClose(second));
    EXPECT_EQ(driver.context_open(), 0);
    EXPECT_EQ(driver.queue_length(), 0);
    SimSample sample = distinct_sample(2);
    EXPECT_EQ(driver.inject(&sample), 0) << "no context, no packet";

    // A null window or a null description is refused outright.
    EXPECT_EQ(driver.WTOpenA(nullptr, &description, FALSE), nullptr) << "a context needs a window";
    EXPECT_EQ(driver.WTOpenA(window, nullptr, FALSE), nullptr);
    ASSERT_TRUE(driver.load_profile("include default\ndriver.open = refuse\n"));
    description.lcPktData = 0x5678;
    // With driver.open = refuse the open fails, but its description is still kept, so lcPktData
    // 0x5678 is found afterwards.
    EXPECT_EQ(driver.WTOpenA(window, &description, FALSE), nullptr);
    ASSERT_EQ(driver.last_open(&kept), 1);
    EXPECT_EQ(kept.lcPktData, 0x5678u) << "a refused description is kept as well";
}

// These profiles make the driver misreport. packets_get_extra adds 3 to the true count, so 2
// packets are reported as 5, yet both still leave the queue. packets_get_result replaces the
// answer with -1. packet_result = count makes WTPacket answer a number instead of TRUE: 3 here,
// and 0 once the serial is gone.
TEST_F(SimDriverTest, HostileSwitchesMisreportResults) {
    unsigned char buffer[buffer_size];
    ASSERT_TRUE(driver.load_profile("include default\ndriver.packets_get_extra = 3\n"))
        << driver.last_error();
    HCTX handle = open_context(PK_SERIAL_NUMBER, 0, TRUE);
    inject_distinct(1);
    inject_distinct(2);
    EXPECT_EQ(driver.WTPacketsGet(handle, 8, buffer), 5);
    EXPECT_EQ(driver.queue_length(), 0);

    ASSERT_TRUE(driver.load_profile("include default\ndriver.packets_get_result = -1\n"))
        << driver.last_error();
    inject_distinct(3);
    EXPECT_EQ(driver.WTPacketsGet(handle, 8, buffer), -1);

    ASSERT_TRUE(driver.load_profile("include default\ndriver.packet_result = count\n"))
        << driver.last_error();
    UINT serials[3];
    for (UINT& serial : serials) {
        SimSample sample = distinct_sample(4);
        serial = UINT(driver.inject(&sample));
    }
    EXPECT_EQ(driver.WTPacket(handle, serials[2], buffer), 3);
    EXPECT_EQ(driver.WTPacket(handle, serials[2], buffer), 0);

    // reset comes before the last profile. With open_fail_after = 2 the first two opens succeed
    // and the third and fourth fail.
    driver.reset();
    ASSERT_TRUE(driver.load_profile("include default\ndriver.open_fail_after = 2\n")) << driver.last_error();
    EXPECT_NE(open_context(PK_X, 0, FALSE), nullptr);
    EXPECT_NE(open_context(PK_X, 0, FALSE), nullptr);
    EXPECT_EQ(open_context(PK_X, 0, FALSE), nullptr);
    EXPECT_EQ(open_context(PK_X, 0, FALSE), nullptr);
}
