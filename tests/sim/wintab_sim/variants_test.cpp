// The built stand-ins' exports: each driver variant lacks exactly its one entry point, and the comctl32
// stand-in has no subclassing functions. A wrong export here would let a loader fault of the plug-in pass
// unseen.
#include <cstring>

#include "sim_fixture.h"

// The variant list is built from the entry points themselves: "full" plus one "no_<name>" per
// entry point, so nine names give ten driver DLLs to load.
TEST(DriverVariants, EachLacksExactlyItsEntryPoint) {
    const char* const entry_points[] = {"WTInfoA",      "WTOpenA",        "WTClose",
                                        "WTPacketsGet", "WTPacket",       "WTEnable",
                                        "WTOverlap",    "WTQueueSizeGet", "WTQueueSizeSet"};
    const char* const control_functions[] = {"sim_reset",
                                             "sim_load_profile",
                                             "sim_load_profile_file",
                                             "sim_last_error",
                                             "sim_inject",
                                             "sim_log",
                                             "sim_clear_log",
                                             "sim_last_open",
                                             "sim_queue_length",
                                             "sim_queue_size",
                                             "sim_context_open",
                                             "sim_context_enabled",
                                             "sim_load_stroke_file",
                                             "sim_stroke_sample",
                                             "sim_replay_stroke"};
    std::vector<std::string> variants = {"full"};
    for (const char* name : entry_points)
        variants.push_back(std::string("no_") + name);
    for (const std::string& variant : variants) {
        SCOPED_TRACE(variant);
        std::string path = bin_path("/drivers/") + variant + "/wintab32.dll";
        HMODULE module = LoadLibraryA(path.c_str());
        // ASSERT_NE returns from the whole test, so the first variant that fails to load stops the
        // remaining variants too.
        ASSERT_NE(module, nullptr) << path;
        for (const char* name : entry_points) {
            // Under "no_WTClose" only "WTClose" matches, so exactly that lookup must fail. Under
            // "full" no name matches, so all nine entry points must be found.
            bool expected = variant != std::string("no_") + name;
            EXPECT_EQ(GetProcAddress(module, name) != nullptr, expected) << name;
        }
        // All fifteen control functions must be present in every variant, "full" and each "no_"
        // one alike.
        for (const char* name : control_functions)
            EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
        FreeLibrary(module);
    }
}

TEST(Comctl32Stub, ExportsInitCommonControlsOnly) {
    HMODULE module = LoadLibraryA(bin_path("/comctl32_stub/comctl32.dll").c_str());
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH];
    GetModuleFileNameA(module, path, MAX_PATH);
    // The load names comctl32.dll, so the path of the module actually returned must be the stub's
    // and not a system comctl32.
    EXPECT_NE(strstr(path, "comctl32_stub"), nullptr) << "loaded " << path;
    EXPECT_NE(GetProcAddress(module, "InitCommonControls"), nullptr);
    // The three subclassing functions must all be absent, so a lookup by name against this stub
    // finds none of them.
    for (const char* name : {"SetWindowSubclass", "RemoveWindowSubclass", "DefSubclassProc"})
        EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
}
