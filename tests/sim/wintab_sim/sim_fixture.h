// The simulated driver loaded by full path, its entry points and control functions bound by name, and a real
// window for its packet messages.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bin_folder.h"
#include "wintab_sim/sim_control.h"

// The driver's nine entry points beside its control functions.
struct SimDriver : SimControl {
    HMODULE module;
#define SIM_DRIVER_ENTRY_POINT(result, name, parameters) name##_t name;
    WINTAB_ENTRY_POINTS(SIM_DRIVER_ENTRY_POINT)
#undef SIM_DRIVER_ENTRY_POINT
};

inline std::string full_driver_path() {
    return bin_path("/drivers/full/wintab32.dll");
}
// The virtual tablet as the release ships it: no control functions, no hostile switches.
inline std::string user_driver_path() {
    return bin_path("/user_driver/wintab32.dll");
}

// Binds every name; 1 when all were found.
int bind_sim_driver(HMODULE module, SimDriver& driver);

// A top-level window of a class of its own (never shown) that keeps the packet messages in its queue.
HWND create_test_window();

// A sample whose fields are all distinct, so that a word in the wrong place shows.
SimSample distinct_sample(int seed);

// The packet's 32-bit words.
std::vector<uint32_t> packet_words(const unsigned char* bytes, int size);

// The folder of sim/data in the source tree, as a Windows path.
std::string sim_data_path(const char* file_name);

class SimDriverTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The digitizing default context with this packet mask and these options, opened for `window`.
    HCTX open_context(WTPKT mask, UINT options, BOOL enable);
    SimSample inject_distinct(int seed);

    SimDriver driver{};
    HWND window = nullptr;
};
