// The 32-bit tester's entry point, in place of the C runtime's start-up code: of all that code does, what this
// program needs. The tester has no static constructor or destructor, no thread-local variable, no signal
// handler and no standard stream; msvcrt.dll starts itself when it is loaded.
#include <windows.h>

#include <cstdlib>

extern "C" int wmain(int argc, wchar_t** argv);

namespace {

// msvcrt's start-up entry points, which no public header declares.
struct StartupInfo {
    int new_mode;
};
constexpr int gui_application = 2;
constexpr int no_wildcard_expansion = 0;

} // namespace

extern "C" __declspec(dllimport) int __cdecl __wgetmainargs(int* argc, wchar_t*** argv,
                                                            wchar_t*** environment, int expand_wildcards,
                                                            StartupInfo* startup);
extern "C" __declspec(dllimport) void __cdecl __set_app_type(int type);

extern "C" void WINAPI tester_start() {
    __set_app_type(gui_application);
    // The FPU as the start-up code sets it: 64-bit precision, every exception masked.
    __asm__ __volatile__("fninit");
    int argc = 0;
    wchar_t** argv = nullptr;
    wchar_t** environment = nullptr;
    StartupInfo startup{0};
    __wgetmainargs(&argc, &argv, &environment, no_wildcard_expansion, &startup);
    std::exit(wmain(argc, argv));
}
