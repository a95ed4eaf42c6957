// Host binding and value functions, linked from the plug-in's modules (kumo_plugin), against the runtime
// stand-in and its partial variant.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "bin_folder.h"
#include "host_control.h"
#include "host_sdk/host_api.h"
#include "plugin/plugin_exports.h"
#include "session/tablet_state.h"

namespace {

// Both paths are built once, at static initialisation; the two pointers below are taken from these
// strings, which are defined earlier in the same file and so are initialised first, and they stay
// valid for the whole run.
const std::string full_runtime_path = bin_path("/kumo_runtime.dll");
const std::string partial_runtime_path = bin_path("/host_variants/partial/kumo_runtime.dll");
const char* const full_runtime = full_runtime_path.c_str();
const char* const partial_runtime = partial_runtime_path.c_str();

// One row of the table that bound_entries returns: the entry's name, and the value its host_api
// slot held at the moment of the call.
struct BoundEntry {
    const char* name;
    void* pointer;
};

// Every entry of host_api with its name, in binding order.
std::vector<BoundEntry> bound_entries() {
    std::vector<BoundEntry> entries;
// KUMO_HOST_ENTRY_POINTS expands the given macro once for each entry; #name turns the member name
// into the lookup string. The result is a snapshot, so a test must call bound_entries again after
// each bind or unload.
#define KUMO_LIST_ENTRY(type, name) entries.push_back({#name, reinterpret_cast<void*>(host_api.name)});
    KUMO_HOST_ENTRY_POINTS(KUMO_LIST_ENTRY)
#undef KUMO_LIST_ENTRY
    return entries;
}

// The partial runtime exports every name but six. Each of those six slots must come back null, and
// every other slot must equal GetProcAddress of the same module, so one missing export leaves the
// rest bound.
TEST(HostBinding, AModuleLackingNamesStillGetsEveryOtherEntryBound) {
    HMODULE partial = LoadLibraryA(partial_runtime);
    ASSERT_NE(nullptr, partial);
    bind_host_api(partial);
    const std::set<std::string> missing = {"kumo_resetAll", "kumo_hash_keys",  "kumo_setCKUMO_DLL_handle",
                                           "test",          "kumo_getVersion", "kumo_getLastUserFuncID"};
    std::vector<BoundEntry> entries = bound_entries();
    // The count of 86 catches an entry added to or dropped from the list without this test being
    // updated.
    ASSERT_EQ(86u, entries.size());
    for (const BoundEntry& entry : entries) {
        if (missing.count(entry.name)) {
            EXPECT_EQ(nullptr, entry.pointer) << entry.name;
        } else {
            void* exported = reinterpret_cast<void*>(GetProcAddress(partial, entry.name));
            ASSERT_NE(nullptr, exported) << entry.name;
            EXPECT_EQ(exported, entry.pointer) << entry.name;
        }
    }
    // bind_host_api only reads addresses out of a module the caller loaded; it records no module.
    EXPECT_EQ(0, is_host_loaded()) << "bind_host_api holds no module";
}

// PluginInit receives the runtime's handle from outside. It binds every entry but leaves
// host_module null, so unloading later neither frees that module nor clears its entries.
TEST(HostBinding, PluginInitBindsWithoutHoldingTheModule) {
    HMODULE runtime = LoadLibraryA(full_runtime);
    ASSERT_NE(nullptr, runtime);
    PluginInit(runtime);
    EXPECT_EQ(0, is_host_loaded());
    EXPECT_EQ(nullptr, host_module);
    for (const BoundEntry& entry : bound_entries())
        EXPECT_NE(nullptr, entry.pointer) << entry.name;
    // Unloading with nothing held still reports 1.
    EXPECT_EQ(1, unload_host_module()) << "with no module held";
    EXPECT_NE(nullptr, host_api.kumo_var_new) << "unloading nothing clears nothing";
}

// A second load_host_module frees the module from the first load before keeping the new one, so
// the module is held once.
TEST(HostBinding, LoadingAgainFreesTheFirstModule) {
    ASSERT_EQ(1, load_host_module(partial_runtime)); // lacks kumo_setCKUMO_DLL_handle: not called
    HMODULE first = host_module;
    EXPECT_EQ(1, is_host_loaded());
    // GetModuleHandleA finds a loaded module by its path without adding a reference, so it can
    // show whether the module is still in memory.
    EXPECT_EQ(first, GetModuleHandleA(partial_runtime));
    ASSERT_EQ(1, load_host_module(partial_runtime));
    // Had the first load not been freed, the module would now be held twice and survive one unload.
    EXPECT_EQ(1, unload_host_module());
    EXPECT_EQ(0, is_host_loaded());
    // Null here means the single unload dropped the last reference.
    EXPECT_EQ(nullptr, GetModuleHandleA(partial_runtime));
    EXPECT_EQ(1, unload_host_module());
}

// Entries into a freed module would be dangling: they are cleared with it, also when a failed load freed it.
TEST(HostBinding, EntriesDoNotOutliveTheModuleTheyPointInto) {
    // A load that fails on a path that cannot exist must still free the module held before and
    // null every entry.
    ASSERT_EQ(1, load_host_module(full_runtime));
    EXPECT_NE(nullptr, host_api.kumo_var_new);
    EXPECT_EQ(0, load_host_module("Z:/no/such/folder/kumo_runtime.dll"));
    EXPECT_EQ(0, is_host_loaded());
    EXPECT_EQ(nullptr, GetModuleHandleA(full_runtime));
    for (const BoundEntry& entry : bound_entries())
        EXPECT_EQ(nullptr, entry.pointer) << entry.name;
}

// Each test gets the full runtime twice over: through HostControl, which looks into the runtime's
// own records and counters after reset, and through host_api, which the plug-in's value functions
// call.
class ValueFunctions : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime = LoadLibraryA(full_runtime);
        ASSERT_NE(nullptr, runtime);
        ASSERT_EQ(1, bind_host_control(runtime, &host));
        host.reset();
        bind_host_api(runtime);
    }
    // The length reported by value_bytes sizes the string, so embedded NUL bytes survive.
    std::string bytes_of(HostValue value) {
        int length = -1;
        const char* text = host.value_bytes(value, &length);
        return std::string(text, static_cast<size_t>(length));
    }
    HMODULE runtime = nullptr;
    HostControl host = {};
};

// set_bool stores any non-zero as 1, so 5 reads back as 1. value_bool is true for any non-zero
// int, such as -3. new_float_value takes an unsigned, so 4294967295 stays 4294967295.0 and prints
// as "4294967295". The four values created are flag, negative, the zero and largest.
TEST_F(ValueFunctions, NumbersAndFlagsAreStoredAsTheHostExpects) {
    HostValue flag = new_value(nullptr);
    set_bool(flag, 5);
    EXPECT_EQ(1, host_api.kumo_var2int(flag));
    set_bool(flag, 0);
    EXPECT_EQ(0, host_api.kumo_var2int(flag));

    HostValue negative = new_int_value(-3);
    EXPECT_EQ(-3, value_int(negative));
    EXPECT_EQ(1, value_bool(negative));
    EXPECT_EQ(0, value_bool(new_int_value(0)));

    HostValue largest = new_float_value(4294967295u); // unsigned: not -1.0
    EXPECT_EQ(4294967295.0, value_float(largest));
    EXPECT_EQ("4294967295", bytes_of(largest));

    EXPECT_EQ(4, host.values_created());
}

// Texts are stored by length, not up to a NUL: the empty text has zero bytes, and "a\0b" keeps all
// three. A copy is a new value with the same double-byte text.
TEST_F(ValueFunctions, TextsKeepTheirExactBytes) {
    HostValue empty = new_text_value("");
    EXPECT_EQ(0u, bytes_of(empty).size());
    EXPECT_STREQ("", value_text(empty));

    HostValue with_nul = new_value(nullptr);
    set_text(with_nul, "a\0b", 3);
    EXPECT_EQ(std::string("a\0b", 3), bytes_of(with_nul));

    HostValue source = new_text_value("\x83\x79\x83\x93"); // two double-byte characters
    HostValue copy = copy_value(source);
    EXPECT_NE(source, copy);
    EXPECT_EQ("\x83\x79\x83\x93", bytes_of(copy));
    // value_text reads the record's own text pointer (unaligned, at byte offset 25).
    EXPECT_EQ(host.value_bytes(copy, nullptr), value_text(copy));
    EXPECT_EQ(host.value_bytes(with_nul, nullptr), value_text(with_nul));

    HostValue literal = new_value(nullptr);
    set_text_literal(literal, "OK");
    EXPECT_EQ("OK", bytes_of(literal));
}

// PluginFin frees the two heap blocks whatever else is loaded, and clears them, so a second call frees
// nothing.
TEST(PluginFinLinked, FreesHandlerNameAndPacketBufferOnce) {
    // Six bytes hold "onPen" with its terminator. PluginFin must free both blocks and set them to
    // null, so the second call below finds nothing to free.
    tablet_state.handler_name = static_cast<char*>(std::malloc(6));
    std::memcpy(tablet_state.handler_name, "onPen", 6);
    tablet_state.packet_buffer.packets = static_cast<unsigned char*>(std::malloc(64));
    PluginFin();
    EXPECT_EQ(nullptr, tablet_state.handler_name);
    EXPECT_EQ(nullptr, tablet_state.packet_buffer.packets);
    PluginFin();
}

} // namespace
