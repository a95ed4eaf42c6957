// Files beside the running program: where the tester finds the plug-in and where its buttons save.
#pragma once

#include <windows.h>

inline constexpr int program_path_size = MAX_PATH;

// The folder of the running program with `file_name` appended; 0 when it does not fit.
int path_beside_program(const wchar_t* file_name, wchar_t (&path)[program_path_size]);
