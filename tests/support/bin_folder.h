// Where the build's programs and DLLs are, found from the test program's own file rather than compiled in:
// the tests then run wherever the build tree lies, under any drive letter, not only as Wine's Z: sees it.
#pragma once

#include <windows.h>

#include <string>

// This program's own folder, without a trailing separator.
inline std::string program_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length < MAX_PATH ? length : 0);
    const size_t cut = file.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : file.substr(0, cut);
}

// The bin folder of the build tree that holds this program (the first folder upward from the program's with a
// bin\drivers in it: tests/<folder>/ lie one to three levels below), with `relative` appended
// (bin_path("/kumo_wintab.dll")).
inline std::string bin_path(const std::string& relative = "") {
    static const std::string bin = [] {
        std::string folder = program_folder();
        for (;;) {
            const std::string candidate = folder + "\\bin";
            if (GetFileAttributesA((candidate + "\\drivers").c_str()) != INVALID_FILE_ATTRIBUTES)
                return candidate;
            const size_t cut = folder.find_last_of("\\/");
            if (cut == std::string::npos)
                return std::string("bin");
            folder = folder.substr(0, cut);
        }
    }();
    return bin + relative;
}
