// The real plug-in, hooked by replacing the host window's procedure (comctl32 here lacks subclassing), then
// finalised and unloaded by the host: the window must go on working whether or not the hook could be undone.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "command_session.h"
#include "plugin_module.h"
#include "test_window.h"
#include "win32/entry_point.h"
#include "wintab/wintab_types.h"

namespace {

// A message that is neither a mouse move nor a packet, to show that ordinary traffic passes
// through unchanged too.
constexpr UINT plain_message = WM_USER + 5;
std::vector<std::string> events;

// Only these three are recorded; every other message goes straight to DefWindowProcA, so system
// traffic never enters the events.
bool watched(UINT message) {
    return message == WM_MOUSEMOVE || message == WT_PACKET || message == plain_message;
}

// Returns 0x5000 plus the message, e.g. 0x5200 for WM_MOUSEMOVE (0x0200), so a caller can tell
// that the host's own result came back through every procedure in front of it.
LRESULT CALLBACK host_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!watched(message))
        return DefWindowProcA(window, message, wparam, lparam);
    events.push_back("host " + std::to_string(message));
    return 0x5000 + message;
}

// The procedure that was in front when the party replaced it; the party forwards every message
// there.
WNDPROC party_next = nullptr;
LRESULT CALLBACK party_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (watched(message))
        events.push_back("party " + std::to_string(message));
    return CallWindowProcA(party_next, window, message, wparam, lparam);
}

WNDPROC window_proc_of(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

// Finds the module that contains an address without taking a reference, so the check itself never
// keeps the plug-in loaded; it stays null if the lookup fails.
HMODULE module_of(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

class HookUnloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = create_top_level_window("kumo_unload_test_window", host_window_proc);
        ASSERT_NE(window, nullptr);
        session.start(false);

        ASSERT_TRUE(SetDllDirectoryA(bin_path("/comctl32_stub").c_str()));
        ASSERT_NO_FATAL_FAILURE(session.load_plugin_dll());
        plugin = session.plugin;
        plugin_fin = session.plugin_fin;
        ASSERT_EQ(session.init_answer, 0) << "the comctl32 stand-in offers no subclassing";
        EXPECT_EQ(GetModuleHandleA("comctl32.dll"), nullptr) << "a comctl32 without the three is not kept";

        // The first command loads the driver from this folder.
        ASSERT_TRUE(SetDllDirectoryA(driver_folder("full").c_str()));
        ASSERT_EQ(session.call("WT初期化"), "OK");
        // The procedure now in front must lie in the plug-in's module, which proves the
        // replacement took place.
        ASSERT_EQ(module_of(reinterpret_cast<const void*>(window_proc_of(window))), plugin)
            << "the plug-in's own procedure is in front";
    }
    void TearDown() override {
        // Restores the default DLL search order for later tests.
        SetDllDirectoryA(nullptr);
        DestroyWindow(window);
    }
    // Every kind of message still reaches the host with the host's own result.
    void expect_messages_reach_the_host(const std::vector<std::string>& in_front) {
        for (UINT message : {plain_message, UINT{WM_MOUSEMOVE}, WT_PACKET}) {
            SCOPED_TRACE(message);
            events.clear();
            // Procedures in front must hand the host's result back unchanged.
            EXPECT_EQ(SendMessageA(window, message, 1, 2), static_cast<LRESULT>(0x5000 + message));
            std::vector<std::string> expected;
            for (const std::string& party : in_front)
                expected.push_back(party + " " + std::to_string(message));
            expected.push_back("host " + std::to_string(message));
            EXPECT_EQ(events, expected);
        }
    }

    HWND window = nullptr;
    CommandSession session;
    HMODULE plugin = nullptr;
    PluginFin_t plugin_fin = nullptr;
};

} // namespace

// Finalising without a closing first must still put the host's procedure back; after that, the
// FreeLibrary call removes the module.
TEST_F(HookUnloadTest, PluginFinPutsBackTheHostProcedureAndTheModuleGoes) {
    plugin_fin();
    EXPECT_EQ(window_proc_of(window), host_window_proc);
    FreeLibrary(plugin);
    EXPECT_EQ(GetModuleHandleA("kumo_wintab.dll"), nullptr);
    expect_messages_reach_the_host({});
}

TEST_F(HookUnloadTest, AHookInAnotherPartysChainOutlivesTheUnload) {
    // The party goes in front of the plug-in and keeps the plug-in's procedure as its next one.
    party_next = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(party_window_proc)));
    EXPECT_EQ(session.call("WT破棄"), "OK");
    plugin_fin();
    EXPECT_EQ(window_proc_of(window), party_window_proc);
    // The party still calls the plug-in's procedure; unloading the plug-in must not take it away.
    FreeLibrary(plugin);
    // The party still calls into the plug-in, so the module must stay loaded after the host's
    // FreeLibrary.
    EXPECT_EQ(GetModuleHandleA("kumo_wintab.dll"), plugin);
    expect_messages_reach_the_host({"party"});
}

// The host set its own procedure over the plug-in's: the plug-in's is in no chain, so nothing holds the module.
TEST_F(HookUnloadTest, AHookTheHostDroppedHoldsNothingAtTheUnload) {
    // The host's procedure replaces the plug-in's outright, so nothing calls the plug-in's
    // procedure any more.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host_window_proc));
    EXPECT_EQ(session.call("WT破棄"), "OK");
    plugin_fin();
    EXPECT_EQ(window_proc_of(window), host_window_proc);
    FreeLibrary(plugin);
    EXPECT_EQ(GetModuleHandleA("kumo_wintab.dll"), nullptr);
    expect_messages_reach_the_host({});
}
