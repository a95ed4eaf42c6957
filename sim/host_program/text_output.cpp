// Output lines and code page conversions of the host program.
#include <cstdio>

#include "host_session.h"

static void write_line(FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream); // a crash later still leaves every line printed so far
}

void print_line(const std::string& line) {
    write_line(stdout, line);
}
void print_error(const std::string& line) {
    write_line(stderr, line);
}
