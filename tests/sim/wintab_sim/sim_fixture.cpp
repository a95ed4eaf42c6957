/*
 * Loads the simulated driver from its full path for each test, binds its Wintab entry points and
 * control functions by name, resets it and creates a window for its packet messages; the other
 * helpers build test samples, split packets into 32-bit words and locate data files. SetUp must
 * bind before it calls reset, because reset is itself a bound control function. TearDown destroys
 * the window before it unloads the DLL.
 */
#include "sim_fixture.h"
#include <cstring>

#include "test_window.h"
#include "wintab/packet_fields.h"

// A missing name is counted instead of stopping, so every lookup is still tried and one failure
// does not leave later pointers unset.
template <typename Function> static void bind(HMODULE module, const char* name, Function& out, int& missing) {
    out = lookup_entry_point<Function>(module, name);
    if (out == nullptr)
        ++missing;
}

int bind_sim_driver(HMODULE module, SimDriver& driver) {
    int missing = 0;
    driver.module = module;
#define BIND_SIM_DRIVER_ENTRY_POINT(result, name, parameters) bind(module, #name, driver.name, missing);
    WINTAB_ENTRY_POINTS(BIND_SIM_DRIVER_ENTRY_POINT)
#undef BIND_SIM_DRIVER_ENTRY_POINT
    const int controls = bind_sim_control(module, &driver);
    // Returns 1 only when no entry point is missing and bind_sim_control also reports success.
    return missing == 0 && controls;
}

HWND create_test_window() {
    return create_top_level_window("sim_driver_test_window", DefWindowProcA, "sim driver test");
}

// Each field gets seed * 100 plus its own offset, and z and altitude are negated to test signed
// words. For example, seed 2 gives x 203 and z -205.
SimSample distinct_sample(int seed) {
    SimSample sample;
    sample.cursor = uint32_t(seed * 100 + 1);
    sample.buttons = uint32_t(seed * 100 + 2);
    sample.x = seed * 100 + 3;
    sample.y = seed * 100 + 4;
    sample.z = -(seed * 100 + 5);
    sample.pressure = seed * 100 + 6;
    sample.tangent = seed * 100 + 7;
    sample.azimuth = seed * 100 + 8;
    sample.altitude = -(seed * 100 + 9);
    sample.twist = seed * 100 + 10;
    return sample;
}

std::vector<uint32_t> packet_words(const unsigned char* bytes, int size) {
    // Any bytes beyond a multiple of 4 are dropped.
    std::vector<uint32_t> words(size_t(size) / 4);
    memcpy(words.data(), bytes, words.size() * 4);
    return words;
}

std::string sim_data_path(const char* file_name) {
    return std::string(KUMO_SOURCE_DIR "/sim/data/") + file_name;
}

void SimDriverTest::SetUp() {
    HMODULE module = LoadLibraryA(full_driver_path().c_str());
    ASSERT_NE(module, nullptr) << full_driver_path();
    ASSERT_TRUE(bind_sim_driver(module, driver));
    driver.reset();
    window = create_test_window();
    ASSERT_NE(window, nullptr);
}

void SimDriverTest::TearDown() {
    if (window != nullptr)
        DestroyWindow(window);
    if (driver.module != nullptr)
        FreeLibrary(driver.module);
}

HCTX SimDriverTest::open_context(WTPKT mask, UINT options, BOOL enable) {
    LOGCONTEXTA description{};
    // Returns null when the default context is not answered in full, so a test run against an
    // empty profile gets no handle.
    if (driver.WTInfoA(WTI_DEFCONTEXT, 0, &description) != sizeof(LOGCONTEXTA))
        return nullptr;
    description.lcPktData = mask;
    description.lcOptions = options;
    return driver.WTOpenA(window, &description, enable);
}

SimSample SimDriverTest::inject_distinct(int seed) {
    SimSample sample = distinct_sample(seed);
    EXPECT_NE(driver.inject(&sample), 0);
    return sample;
}
