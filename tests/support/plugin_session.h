// The one fixture of the plug-in suites under Wine: the host runtime stand-in, the simulated driver and the
// plug-in, loaded as the host loads them, on the test process's top-level window.
//
// One process per test: the plug-in takes the first top-level window it finds as the host's main window for
// the rest of the process (window_hook.main_window survives PluginFin), and this fixture's window is made
// once and kept (host_main_window). A test that needs another window first, or none, runs in a program of its
// own; ctest runs every test in a process of its own (gtest_discover_tests), so tests of one program do not
// see each other's windows.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "stand_ins.h"

// The plug-in's three entry points that the host calls.
struct PluginEntries {
    PluginInit_t init;
    ImportKumoFunction_t import_functions;
    PluginFin_t fin;
};

struct PluginSession {
    // Set before start(): the driver variant (bin/drivers/<variant>), and the plug-in's entry points (left
    // null: bin/kumo_wintab.dll, loaded; a suite that links the plug-in's modules names its own exports, so
    // that it can read their records).
    const char* driver_variant = "full";
    PluginEntries entries{};
    // Also before start(): false when the test makes its own windows and lets the plug-in choose among them
    // (the fixture's window is then never made); false when the plug-in is to load the driver itself at its
    // first command that needs it (the variant's folder is only made the one searched, and `sim` is bound by
    // bind_loaded_driver once it is loaded).
    bool use_host_main_window = true;
    bool load_driver_first = true;

    // The window, the runtime and the driver loaded, both stand-ins reset, PluginInit and ImportKumoFunction
    // called. Fails the test (fatally) when a module is missing: check HasFatalFailure() after it.
    void start();
    // Any evaluator set back to the default, PluginFin, the messages left dispatched, no bad free (checked),
    // the driver released (the next test may load another variant), the host reset.
    void finish();

    // Binds `sim` to the driver the process has loaded (the plug-in's own load); fails the test without one.
    void bind_loaded_driver();
    void load_profile(const std::string& text);
    // A command by its UTF-8 name with an optional UTF-8 argument; the answer in UTF-8.
    std::string command(const char* name_utf8, const char* argument_utf8 = nullptr);
    // Names `handler`, opens in the given mode (null: pen mode) and enables; each must answer OK.
    void start_session(const char* handler = "OnPen", const char* option_utf8 = nullptr);
    void move_mouse();
    // Every text evaluated since the `first`th, in UTF-8.
    std::vector<std::string> evaluated_since(int first = 0);
    // Every result of an evaluation was given back once, and nothing else.
    void expect_results_freed();
    // Injects samples of cursor 1 with x = first .. first + count - 1 and y = `y`; gives the call texts of
    // "OnPen" that they must become under plain_tablet.
    std::vector<std::string> inject_plain(int first, int count, int y = 0);

    HWND window = nullptr;
    int init_answer = -1; // what PluginInit answered: 1 with comctl32's subclassing
    HMODULE runtime = nullptr;
    HMODULE driver = nullptr;
    HMODULE plugin = nullptr;
    HostControl host{};
    SimControl sim{};
};

// The call text of "OnPen" for a sample of cursor 1, no buttons, at x and y, under plain_tablet.
std::string plain_call(int x, int y = 0);

class PluginSessionTest : public ::testing::Test, public PluginSession {
  protected:
    void SetUp() override { start(); }
    void TearDown() override { finish(); }
};
