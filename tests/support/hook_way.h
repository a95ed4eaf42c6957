// A suite built into two programs, one with comctl32's subclassing and one with a comctl32 that lacks it
// (KUMO_COMCTL32_STUB), whose tests need names of their own: ctest keeps each test's environment by its name.
#pragma once

#ifdef KUMO_COMCTL32_STUB
inline constexpr int hook_by_subclassing = 0;
#define KUMO_HOOK_WAY(name) name##ByReplacement
#else
inline constexpr int hook_by_subclassing = 1;
#define KUMO_HOOK_WAY(name) name##BySubclass
#endif
