// The plug-in's seven exports, through the real kumo_wintab.dll and the host runtime stand-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bin_folder.h"
#include "host_control.h"
#include "text_compare.h"
#include "win32/entry_point.h"

namespace {

// The runtime and plug-in modules, the host's control table bound from the runtime, and one
// pointer per export bound by name in SetUp; the `= {}` below leaves every pointer null until
// bound.
struct Plugin {
    HMODULE runtime;
    HMODULE module;
    HostControl host;
    int(WINAPI* version)();
    int(WINAPI* require)();
    int(WINAPI* info)(char*, DWORD);
    int(WINAPI* init)(HMODULE);
    void(WINAPI* import_functions)();
    void(WINAPI* fin)();
};

// The ASSERT ends only this helper: SetUp goes on binding the remaining exports, but the test is
// already marked as failed.
template <typename Function> void bind(HMODULE module, Function& entry, const char* name) {
    entry = lookup_entry_point<Function>(module, name);
    ASSERT_NE(nullptr, entry) << name;
}

class PluginFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        // The runtime is loaded and its counters reset before the plug-in is loaded, so every
        // command, evaluation and free counted later belongs to this test.
        plugin.runtime = LoadLibraryA(bin_path("/kumo_runtime.dll").c_str());
        ASSERT_NE(nullptr, plugin.runtime);
        ASSERT_EQ(1, bind_host_control(plugin.runtime, &plugin.host));
        plugin.host.reset();
        plugin.module = LoadLibraryA(bin_path("/kumo_wintab.dll").c_str());
        ASSERT_NE(nullptr, plugin.module);
        bind(plugin.module, plugin.version, "PluginVersion");
        bind(plugin.module, plugin.require, "PluginRequire");
        bind(plugin.module, plugin.info, "PluginInfo");
        bind(plugin.module, plugin.init, "PluginInit");
        bind(plugin.module, plugin.import_functions, "ImportKumoFunction");
        bind(plugin.module, plugin.fin, "PluginFin");
    }
    Plugin plugin = {};
};

TEST_F(PluginFrame, VersionsAndDescriptionLengthNeedNoInit) {
    EXPECT_EQ(2, plugin.version());
    EXPECT_EQ(2, plugin.require());
    // 17 is the byte length of the description in CP932, without its NUL, and it is answered
    // whatever the buffer.
    EXPECT_EQ(17, plugin.info(nullptr, 0));
    EXPECT_EQ(17, plugin.info(nullptr, 100)); // null writes nothing, whatever the length says
}

// Every length from 0 to 20 into a guarded buffer: nothing is written at or past `length`; what is written is
// whole characters and a NUL (length 0: nothing at all); 18 bytes and more get the whole description.
TEST_F(PluginFrame, DescriptionNeverPassesTheBufferAndNeverSplitsACharacter) {
    // Indexed by length, with room for length - 1 bytes before the NUL. "wintab " is 7 bytes and
    // each kana 2, so length 9 (8 bytes of room) keeps "wintab " and length 10 (9 bytes) adds "プ";
    // length 0 has no expected text.
    const char* expected[] = {
        nullptr,
        "",
        "w",
        "wi",
        "win",
        "wint",
        "winta",
        "wintab",
        "wintab ",
        "wintab ",
        "wintab プ",
        "wintab プ",
        "wintab プラ",
        "wintab プラ",
        "wintab プラグ",
        "wintab プラグ",
        "wintab プラグイ",
        "wintab プラグイ",
        "wintab プラグイン",
        "wintab プラグイン",
        "wintab プラグイン",
    };
    // Every byte starts as the guard, so any byte changed past the written text and its NUL shows
    // a write beyond what was allowed.
    const unsigned char guard = 0xA5;
    for (DWORD length = 0; length <= 20; length++) {
        unsigned char buffer[32];
        std::memset(buffer, guard, sizeof buffer);
        EXPECT_EQ(17, plugin.info(reinterpret_cast<char*>(buffer), length)) << length;
        size_t written = 0;
        if (length > 0) {
            const void* terminator = std::memchr(buffer, '\0', length);
            ASSERT_NE(nullptr, terminator) << "no NUL within length " << length;
            std::string text(reinterpret_cast<const char*>(buffer),
                             static_cast<const unsigned char*>(terminator) - buffer);
            EXPECT_EQ(expected[length], cp932_to_utf8(text)) << "length " << length;
            // The text plus its NUL; with length 0 this stays 0 and the whole buffer must still
            // hold the guard.
            written = text.size() + 1;
        }
        for (size_t i = written; i < sizeof buffer; i++)
            ASSERT_EQ(guard, buffer[i]) << "byte " << i << " changed with length " << length;
    }
    // Exactly 18 bytes: the 17 description bytes and the NUL fill it with nothing to spare.
    char exact[18];
    plugin.info(exact, sizeof exact);
    EXPECT_EQ(utf8_to_cp932("wintab プラグイン") + std::string(1, '\0'), std::string(exact, sizeof exact));
}

TEST_F(PluginFrame, ImportRegistersTheSixCommandsInOrder) {
    EXPECT_EQ(1, plugin.init(plugin.runtime)); // Wine's comctl32 has the three subclassing functions
    EXPECT_EQ(0, plugin.host.command_count()) << "PluginInit registers nothing";
    plugin.import_functions();
    struct Row {
        const char* name;
        const char* argument_template;
    };
    const Row rows[] = {
        {"WT初期化", "{文字列=?}OPTIONで"},   {"WT破棄", ""},     {"WT有効", ""}, {"WT無効", ""},
        {"WT受信イベント設定", "FUNCNAMEを"}, {"WT情報取得", ""},
    };
    // Checked before the loop so that indexes 0 to 5 never ask the host for a command it does not
    // have.
    ASSERT_EQ(6, plugin.host.command_count());
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(rows[i].name, cp932_to_utf8(plugin.host.command_name(i))) << i;
        EXPECT_EQ(rows[i].argument_template, cp932_to_utf8(plugin.host.command_template(i))) << i;
        EXPECT_EQ(0, plugin.host.command_reserved(i)) << i;
    }
    // Each registered handler is a real entry point: called by the host, it answers with a value.
    for (const Row& row : rows) {
        // The host keys commands by their CP932 names, so each UTF-8 name is converted before the
        // call.
        std::string name = utf8_to_cp932(row.name);
        EXPECT_NE(nullptr, plugin.host.call_command(name.c_str(), nullptr, 0)) << row.name;
    }
    EXPECT_EQ(0, plugin.host.bad_frees());
}

TEST_F(PluginFrame, ImportBeforeInitRegistersNothingAndDoesNotCrash) {
    plugin.import_functions();
    EXPECT_EQ(0, plugin.host.command_count());
}

// Nothing was used: PluginFin closes, removes and frees nothing, loads no driver, and leaves no module
// behind.
TEST_F(PluginFrame, FinWithNothingLoadedReleasesNothingAndCanRepeat) {
    // Called before PluginInit, PluginFin must find nothing to release. comctl32 is checked
    // afterwards only when it was not already loaded before PluginInit.
    plugin.fin(); // before PluginInit
    HMODULE comctl32_before = GetModuleHandleA("comctl32.dll");
    plugin.init(plugin.runtime);
    plugin.import_functions();
    plugin.fin();
    plugin.fin();
    EXPECT_EQ(nullptr, GetModuleHandleA("wintab32.dll"));
    if (!comctl32_before) {
        EXPECT_EQ(nullptr, GetModuleHandleA("comctl32.dll")) << "PluginFin leaves comctl32 loaded";
    }
    EXPECT_EQ(0, plugin.host.eval_count());
    EXPECT_EQ(0, plugin.host.values_freed());
    EXPECT_EQ(0, plugin.host.bad_frees());
    // PluginFin does not take back the commands registered with the host: all six remain.
    EXPECT_EQ(6, plugin.host.command_count());
}

} // namespace
