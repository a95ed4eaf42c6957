/*
 * Builds the path of a file in the running program's folder by replacing the module path's file
 * name with the given one.
 */
#include "tester/program_folder.h"

#include <cwchar>

int path_beside_program(const wchar_t* file_name, wchar_t (&path)[program_path_size]) {
    const DWORD length = GetModuleFileNameW(nullptr, path, program_path_size);
    if (length == 0 || length >= program_path_size)
        return 0;
    wchar_t* separator = std::wcsrchr(path, L'\\');
    wchar_t* slash = std::wcsrchr(path, L'/');
    // The later of the two separators wins; with neither, the name replaces the whole path.
    wchar_t* end = (slash > separator ? slash : separator);
    end = end ? end + 1 : path;
    const size_t room = static_cast<size_t>(path + program_path_size - end);
    if (std::wcslen(file_name) >= room)
        return 0;
    std::wcsncpy(end, file_name, room);
    return 1;
}
