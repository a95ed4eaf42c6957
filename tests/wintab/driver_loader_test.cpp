// Loading the Wintab driver on first use, and the check every tablet command begins with.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "command_session.h"
#include "plugin_module.h"
#include "wintab/wintab_api.h"

namespace {

// Each test starts from a fresh CommandSession, and the teardown undoes what a test leaves behind
// so that the next test loads wintab32.dll again from the folder it names.
class DriverLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { session.start(); }
    // The driver is unloaded first, and then SetDllDirectoryA(nullptr) restores the default DLL
    // search order, so no later test finds a driver in a folder set here.
    void TearDown() override {
        unload_wintab();
        SetDllDirectoryA(nullptr);
    }
    CommandSession session;
};

} // namespace

TEST_F(DriverLoaderTest, WithoutADriverEveryCommandAnswersTheLoadMessageAndTriesAgain) {
    struct Case {
        const char* command;
        std::string answer_once_loaded;
    };
    // Once a driver loads, WT破棄 answers "OK", while WT有効 and WT無効 answer not_open_answer.
    const Case cases[] = {{"WT破棄", "OK"}, {"WT有効", not_open_answer}, {"WT無効", not_open_answer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(SetDllDirectoryA(no_driver_folder.c_str()));
        // The second call gets the same answer, so a failed load is not remembered: each command
        // tries the load again.
        EXPECT_EQ(session.call(c.command), load_failed_answer);
        EXPECT_EQ(session.call(c.command), load_failed_answer);
        EXPECT_EQ(wintab_api.driver_module, nullptr);
        // A driver installed while the host runs is found by the next command.
        ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
        EXPECT_EQ(session.call(c.command), c.answer_once_loaded);
        EXPECT_NE(wintab_api.driver_module, nullptr);
        // The module that is held is the same one the system reports as loaded under that name.
        EXPECT_EQ(GetModuleHandleA("wintab32.dll"), wintab_api.driver_module);
        unload_wintab();
        EXPECT_EQ(GetModuleHandleA("wintab32.dll"), nullptr);
    }
}

// A driver missing any of WTInfoA, WTOpenA or WTClose fails to load, and every command answers
// load_failed_answer. The module is freed and its entry points are cleared.
TEST_F(DriverLoaderTest, ADriverWithoutInfoOpenOrCloseIsReleasedAsNotLoadable) {
    for (const char* variant : {"no_WTInfoA", "no_WTOpenA", "no_WTClose"}) {
        SCOPED_TRACE(variant);
        ASSERT_TRUE(SetDllDirectoryA(driver_folder(variant).c_str()));
        EXPECT_EQ(session.call("WT破棄"), load_failed_answer);
        EXPECT_EQ(session.call("WT有効"), load_failed_answer);
        EXPECT_EQ(GetModuleHandleA("wintab32.dll"), nullptr);
        EXPECT_EQ(wintab_api.driver_module, nullptr);
        // Nothing of the released module stays reachable (PluginFin goes by WTClose alone).
        EXPECT_EQ(wintab_api.WTClose, nullptr);
        EXPECT_EQ(wintab_api.WTEnable, nullptr);
    }
    // After the three failed loads, the full driver still loads, so a failure leaves nothing that
    // blocks a later load.
    ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
    EXPECT_EQ(session.call("WT破棄"), "OK");
}

// For each driver that lacks one optional export, require_wintab returns 0 and writes
// entry_missing_answer only for that entry. Every other entry, including none and the required
// ones, returns 1 and leaves the result empty.
TEST_F(DriverLoaderTest, EachOptionalEntryPointIsCheckedUnderItsOwnName) {
    const struct {
        const char* variant;
        WintabEntry missing;
    } variants[] = {
        {"full", WintabEntry::none},
        {"no_WTPacketsGet", WintabEntry::WTPacketsGet},
        {"no_WTPacket", WintabEntry::WTPacket},
        {"no_WTOverlap", WintabEntry::WTOverlap},
        {"no_WTQueueSizeSet", WintabEntry::WTQueueSizeSet},
        {"no_WTEnable", WintabEntry::WTEnable},
        {"no_WTQueueSizeGet", WintabEntry::WTQueueSizeGet},
    };
    const WintabEntry entries[] = {WintabEntry::none,         WintabEntry::WTOpenA,
                                   WintabEntry::WTInfoA,      WintabEntry::WTClose,
                                   WintabEntry::WTPacketsGet, WintabEntry::WTPacket,
                                   WintabEntry::WTOverlap,    WintabEntry::WTQueueSizeSet,
                                   WintabEntry::WTEnable,     WintabEntry::WTQueueSizeGet};
    for (const auto& v : variants) {
        ASSERT_TRUE(SetDllDirectoryA(driver_folder(v.variant).c_str()));
        for (WintabEntry entry : entries) {
            SCOPED_TRACE(testing::Message() << v.variant << ", entry " << static_cast<int>(entry));
            // Each check gets a new host value, so its length shows only what this check wrote.
            HostValue result = host_api.kumo_var_new(nullptr);
            // The length starts at -1, so a value_bytes call that leaves it unset cannot pass as
            // an empty result.
            int length = -1;
            if (entry == v.missing && entry != WintabEntry::none) {
                EXPECT_EQ(require_wintab(result, entry), 0);
                const char* bytes = session.host.value_bytes(result, &length);
                EXPECT_EQ(cp932_to_utf8(std::string(bytes, static_cast<size_t>(length))),
                          entry_missing_answer);
            } else {
                EXPECT_EQ(require_wintab(result, entry), 1);
                session.host.value_bytes(result, &length);
                EXPECT_EQ(length, 0); // nothing written on success
            }
            // The module stays held: the check never reloads it.
            EXPECT_EQ(GetModuleHandleA("wintab32.dll"), wintab_api.driver_module);
        }
        // The driver is unloaded before the next variant, so that variant's DLL is loaded instead
        // of the one still held.
        unload_wintab();
    }
}

// With WTEnable missing, only the enable and disable commands answer entry_missing_answer. WT破棄
// answers "OK", and WT受信イベント設定 returns no bytes.
TEST_F(DriverLoaderTest, WithoutEnableOnlyEnableAndDisableRefuse) {
    ASSERT_TRUE(SetDllDirectoryA(driver_folder("no_WTEnable").c_str()));
    EXPECT_EQ(session.call("WT有効"), entry_missing_answer);
    EXPECT_EQ(session.call("WT無効"), entry_missing_answer);
    EXPECT_EQ(session.call("WT破棄"), "OK");
    EXPECT_EQ(session.call_bytes("WT受信イベント設定"), "");
}

// Here the plugin DLL itself is loaded, and plugin_fin must free a driver that a command loaded.
// The test then frees the plugin module by hand.
TEST(DriverRelease, PluginFinFreesTheDriver) {
    CommandSession session;
    session.start(false);
    ASSERT_NO_FATAL_FAILURE(session.load_plugin_dll());

    ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
    EXPECT_EQ(session.call("WT破棄"), "OK");
    EXPECT_NE(GetModuleHandleA("wintab32.dll"), nullptr);
    session.plugin_fin();
    EXPECT_EQ(GetModuleHandleA("wintab32.dll"), nullptr);
    FreeLibrary(session.plugin);
}
