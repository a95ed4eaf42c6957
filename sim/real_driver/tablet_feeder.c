// Replays a stroke file as the pen of a Wacom Intuos4 M would send it through the kernel, to the relay of the
// preloaded evdev_tablet library in the X server, noting when it wrote each frame if asked; or prints the
// device values it would send; or moves the core pointer through XTEST (a nudge, or to a place). See
// sim/real_driver/README.md for the mapping and the options.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/input.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "relay_socket.h"

// ---- The device's ranges and the tools ----------------------------------------------------------------------

enum {
    // These are the upper bounds that parse_stroke checks x, y, z and pressure against. TILT_MIN
    // and TILT_MAX only clamp the computed tilt.
    X_MAX = 44704,
    Y_MAX = 27940,
    PRESSURE_MAX = 2047,
    DISTANCE_MAX = 63,
    TILT_MIN = -64,
    TILT_MAX = 63,
    PEN_ID = 0x802,    // Intuos4 general pen
    ERASER_ID = 0x80A, // its eraser end
    TOOL_SERIAL = 0x1234567,
    // Each sample gives at most one pen frame and one tool-change frame, and one final out frame
    // follows. So frame_times, sized 2 * MAX_SAMPLES + 1, has room for every frame.
    MAX_SAMPLES = 16384,
    // 2 << 20 is 2 MiB. read_file reads one byte past it to tell that a file is too large.
    MAX_FILE_BYTES = 2 << 20,
};

struct sample {
    long line;
    int64_t time;
    uint32_t cursor, buttons;
    int32_t x, y, z, pressure, tangent, azimuth, altitude, twist;
};

struct device_values {
    int x, y, distance, pressure, tilt_x, tilt_y;
    int touch, stylus, stylus2;
    int eraser; // 0 pen, 1 eraser
};

// Takes a long so the result of lround can be bounded before it is narrowed to int.
static int clamp(long value, int low, int high) {
    return value < low ? low : value > high ? high : (int)value;
}

// Tilt from the stroke's orientation (tenths of a degree; azimuth clockwise from the tablet's up direction,
// altitude 900 upright): the pen leans (900 - altitude) / 10 degrees, clamped to 0 .. 64, towards the
// azimuth. One tilt unit is one degree (resolution 57 per radian); X grows to the right, Y downwards, so up
// is negative Y.
static void tilt_from_orientation(int azimuth, int altitude, int* tilt_x, int* tilt_y) {
    // The lean is 90 minus altitude/10 degrees, kept within 0 .. 64. For example, altitude 450
    // gives a lean of 45, and altitude 0 gives 90, which is cut to 64. Any altitude above 900
    // gives a negative lean, which becomes 0.
    double lean = (900.0 - altitude) / 10.0;
    if (lean < 0)
        lean = 0;
    if (lean > 64)
        lean = 64;
    // The azimuth in radians. With a lean of 45 and azimuth 900 (90 degrees), tilt_x is 45 and
    // tilt_y is 0. With a lean of 64 and azimuth 0, tilt_y is -64; with azimuth 900, tilt_x would
    // be 64, which the clamp lowers to TILT_MAX 63.
    double angle = azimuth / 10.0 * M_PI / 180.0;
    *tilt_x = clamp(lround(lean * sin(angle)), TILT_MIN, TILT_MAX);
    *tilt_y = clamp(lround(-lean * cos(angle)), TILT_MIN, TILT_MAX);
}

static struct device_values device_values_of(const struct sample* s) {
    struct device_values v;
    v.x = s->x;
    v.y = s->y;
    v.distance = s->z;
    v.pressure = s->pressure;
    tilt_from_orientation(s->azimuth, s->altitude, &v.tilt_x, &v.tilt_y);
    v.touch = (s->buttons & 1) != 0;
    v.stylus = (s->buttons & 2) != 0;
    v.stylus2 = (s->buttons & 4) != 0;
    v.eraser = (int)(s->cursor & 1);
    return v;
}

// ---- Reading the stroke file (the rules of sim/README.md, "Stroke files") ----------------------------------

static const char* file_name;

// Prints the message, then up to 40 bytes of the offending text, with unprintable bytes shown as
// '?'. It exits with status 1; parsing ends before the relay is contacted. A NULL found shows no
// text, and a zero found_length means the column was missing.
static void fail_line(long line, const char* what, const char* found, long found_length) {
    fprintf(stderr, "tablet_feeder: %s:%ld: %s", file_name, line, what);
    if (found != NULL) {
        if (found_length == 0) {
            fprintf(stderr, ", found the end of the line");
        } else {
            fprintf(stderr, ", found '");
            for (long i = 0; i < found_length && i < 40; ++i) {
                unsigned char byte = (unsigned char)found[i];
                fputc(byte >= 0x20 && byte < 0x7F ? byte : '?', stderr);
            }
            fprintf(stderr, found_length > 40 ? "...'" : "'");
        }
    }
    fprintf(stderr, " (nothing was sent)\n");
    exit(1);
}

// Only spaces and tabs count as blanks; the end of the line is given by end, not by a terminator.
static const char* skip_blanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// Decimal, negative decimal or 0x hex; 1 with the value, 0 when no number starts here.
static int read_number(const char** cursor, const char* end, int64_t* out) {
    const char* p = *cursor;
    int negative = 0;
    // A lone '-' or '0x' with no digits returns 0 and leaves the cursor where it was.
    if (p < end && *p == '-') {
        negative = 1;
        ++p;
    }
    int base = 10;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint64_t magnitude = 0;
    const char* digits = p;
    while (p < end) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        // Digits are still consumed once the magnitude reaches 2^40, but it stops growing and is
        // then capped at 2^40. So an overlong number such as 99999999999999 reads as one number
        // and fails the range check instead of overflowing.
        if (magnitude < ((uint64_t)1 << 40))
            magnitude = magnitude * (uint64_t)base + (uint64_t)digit;
        ++p;
    }
    if (p == digits)
        return 0;
    if (magnitude > ((uint64_t)1 << 40))
        magnitude = (uint64_t)1 << 40;
    *out = negative ? -(int64_t)magnitude : (int64_t)magnitude;
    *cursor = p;
    return 1;
}

// Both bounds are inclusive. A value outside them ends the program through fail_line, which names
// the column and its meaning.
static void check_range(long line, const char* column, const char* meaning, int64_t value, int64_t low,
                        int64_t high) {
    if (value >= low && value <= high)
        return;
    char what[256];
    snprintf(what, sizeof(what), "the column '%s' (%s): a value from %lld to %lld expected, found %lld",
             column, meaning, (long long)low, (long long)high, (long long)value);
    fail_line(line, what, NULL, 0);
}

// The buffer holds MAX_FILE_BYTES + 1 bytes plus a terminator, so that an oversize file is
// detected rather than silently cut. Every failure exits with status 1. The caller frees the text.
static char* read_file(const char* path, size_t* length) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        fprintf(stderr, "tablet_feeder: cannot open the stroke file '%s': %s\n", path, strerror(errno));
        exit(1);
    }
    char* text = malloc(MAX_FILE_BYTES + 2);
    size_t got = fread(text, 1, MAX_FILE_BYTES + 1, file);
    int bad = ferror(file);
    fclose(file);
    if (bad) {
        fprintf(stderr, "tablet_feeder: cannot read the stroke file '%s'\n", path);
        exit(1);
    }
    if (got > MAX_FILE_BYTES) {
        fprintf(stderr, "tablet_feeder: the stroke file '%s' is larger than 2 MiB\n", path);
        exit(1);
    }
    text[got] = 0;
    *length = got;
    return text;
}

// Returns the number of samples, at least 1. Any bad line ends the program, so the caller only
// ever sees samples that passed every check.
static int parse_stroke(const char* path, struct sample* samples) {
    size_t length;
    char* text = read_file(path, &length);
    const char* cursor = text;
    const char* text_end = text + length;
    // A UTF-8 byte order mark at the very start is skipped.
    if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        cursor += 3;
    long line = 0;
    int count = 0;
    while (cursor < text_end) {
        ++line;
        const char* end = memchr(cursor, '\n', (size_t)(text_end - cursor));
        if (end == NULL)
            end = text_end;
        // next is taken before a trailing '\r' is dropped, so CRLF lines advance past both bytes.
        const char* next = end < text_end ? end + 1 : end;
        if (end > cursor && end[-1] == '\r')
            --end;
        const char* p = skip_blanks(cursor, end);
        cursor = next;
        // Blank and comment lines still count for the line numbers shown in messages. '#' starts a
        // comment only as the first non-blank character.
        if (p == end || *p == '#')
            continue;
        // Checked before a sample is stored, so the 16385th sample line fails instead of writing
        // past the array.
        if (count == MAX_SAMPLES)
            fail_line(line, "at most 16384 samples expected", NULL, 0);
        int64_t n[11];
        for (int i = 0; i < 11; ++i) {
            const char* start = p;
            // Time, cursor and buttons may not be negative. Time stops at 2^31-1, while cursor and
            // buttons may reach 2^32-1; the other eight columns are signed 32-bit.
            int64_t low = i < 3 ? 0 : -2147483648LL;
            int64_t high = i == 0 ? 2147483647LL : i < 3 ? 4294967295LL : 2147483647LL;
            // Each number must be followed by a blank or the end of the line, so '12,3' is
            // rejected. start keeps the column's text for the message.
            if (!read_number(&p, end, &n[i]) || n[i] < low || n[i] > high ||
                (p < end && *p != ' ' && *p != '\t'))
                fail_line(line,
                          "11 numbers expected (time cursor buttons x y z pressure tangent azimuth altitude "
                          "twist; time and cursor and buttons not negative)",
                          start, end - start);
            p = skip_blanks(p, end);
        }
        if (p != end)
            fail_line(line, "the end of the line after the 11 numbers expected", p, end - p);
        // Times may repeat but not go backwards: 10, 10, 12 is accepted, while 10, 9 fails.
        if (count > 0 && n[0] < samples[count - 1].time)
            fail_line(line, "a time not before the previous sample's expected", NULL, 0);
        // What the Intuos4 pen can report.
        check_range(line, "buttons", "bit 0 BTN_TOUCH, bit 1 BTN_STYLUS, bit 2 BTN_STYLUS2", n[2], 0, 7);
        check_range(line, "x", "ABS_X", n[3], 0, X_MAX);
        check_range(line, "y", "ABS_Y", n[4], 0, Y_MAX);
        check_range(line, "z", "ABS_DISTANCE", n[5], 0, DISTANCE_MAX);
        check_range(line, "pressure", "ABS_PRESSURE", n[6], 0, PRESSURE_MAX);
        // Stored only after every check, so a failing line leaves no partial sample.
        struct sample* s = &samples[count++];
        s->line = line;
        s->time = n[0];
        s->cursor = (uint32_t)n[1];
        s->buttons = (uint32_t)n[2];
        s->x = (int32_t)n[3];
        s->y = (int32_t)n[4];
        s->z = (int32_t)n[5];
        s->pressure = (int32_t)n[6];
        s->tangent = (int32_t)n[7];
        s->azimuth = (int32_t)n[8];
        s->altitude = (int32_t)n[9];
        s->twist = (int32_t)n[10];
    }
    // The samples hold copied numbers, so the text is no longer needed.
    free(text);
    if (count == 0)
        fail_line(line, "at least one sample line expected", NULL, 0);
    return count;
}

// ---- Frames -------------------------------------------------------------------------------------------------

struct frame {
    // Both pen_frame and out_frame write 13 events into these 16 slots.
    struct input_event events[16];
    int length;
};

// Zeroes the whole event first, so its timestamp fields are sent as 0.
static void add(struct frame* f, int type, int code, int value) {
    struct input_event* e = &f->events[f->length++];
    memset(e, 0, sizeof(*e));
    e->type = (unsigned short)type;
    e->code = (unsigned short)code;
    e->value = value;
}

// A pen frame in the kernel's order. The relay drops values that did not change, as the input core does.
static void pen_frame(struct frame* f, const struct device_values* v) {
    // Every value is sent in every frame. The tool key is held at 1 each time, and ABS_MISC
    // carries the pen or eraser id.
    f->length = 0;
    add(f, EV_ABS, ABS_X, v->x);
    add(f, EV_ABS, ABS_Y, v->y);
    add(f, EV_ABS, ABS_DISTANCE, v->distance);
    add(f, EV_ABS, ABS_PRESSURE, v->pressure);
    add(f, EV_ABS, ABS_TILT_X, v->tilt_x);
    add(f, EV_ABS, ABS_TILT_Y, v->tilt_y);
    add(f, EV_ABS, ABS_MISC, v->eraser ? ERASER_ID : PEN_ID);
    add(f, EV_MSC, MSC_SERIAL, TOOL_SERIAL);
    add(f, EV_KEY, v->eraser ? BTN_TOOL_RUBBER : BTN_TOOL_PEN, 1);
    add(f, EV_KEY, BTN_TOUCH, v->touch);
    add(f, EV_KEY, BTN_STYLUS, v->stylus);
    add(f, EV_KEY, BTN_STYLUS2, v->stylus2);
    add(f, EV_SYN, SYN_REPORT, 0);
}

// Leaving proximity: the axes and buttons 0, the tool id 0, the tool key up.
static void out_frame(struct frame* f, int eraser) {
    // Unlike pen_frame, the buttons are released before the tool id is cleared, and the tool key
    // goes up last, just before SYN_REPORT. eraser picks which tool key is released.
    f->length = 0;
    add(f, EV_ABS, ABS_X, 0);
    add(f, EV_ABS, ABS_Y, 0);
    add(f, EV_ABS, ABS_DISTANCE, 0);
    add(f, EV_ABS, ABS_PRESSURE, 0);
    add(f, EV_ABS, ABS_TILT_X, 0);
    add(f, EV_ABS, ABS_TILT_Y, 0);
    add(f, EV_KEY, BTN_TOUCH, 0);
    add(f, EV_KEY, BTN_STYLUS, 0);
    add(f, EV_KEY, BTN_STYLUS2, 0);
    add(f, EV_ABS, ABS_MISC, 0);
    add(f, EV_MSC, MSC_SERIAL, TOOL_SERIAL);
    add(f, EV_KEY, eraser ? BTN_TOOL_RUBBER : BTN_TOOL_PEN, 0);
    add(f, EV_SYN, SYN_REPORT, 0);
}

// ---- The link to the relay ----------------------------------------------------------------------------------

static int read_reply_line(int fd, char* out, size_t size) {
    // Reads one byte at a time, so nothing after the newline is consumed. It returns 1 only for a
    // complete line. On end of file, error or a full buffer it returns 0 but keeps the partial
    // text in out, which callers print.
    size_t length = 0;
    while (length + 1 < size) {
        char c;
        ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (c == '\n') {
            out[length] = 0;
            return 1;
        }
        out[length++] = c;
    }
    out[length] = 0;
    return 0;
}

// Exits with status 3 if the socket cannot be reached. The relay must answer exactly 'ready'
// before any frame is sent.
static int connect_relay(void) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address;
    relay_socket_address(&address);
    const char* path = address.sun_path;
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof(address)) != 0) {
        fprintf(stderr,
                "tablet_feeder: cannot reach the tablet relay at %s: %s (is the X server with evdev_tablet "
                "running?)\n",
                path, strerror(errno));
        exit(3);
    }
    char reply[256];
    if (!read_reply_line(fd, reply, sizeof(reply)) || strcmp(reply, "ready") != 0) {
        fprintf(stderr, "tablet_feeder: the relay at %s refused the stroke: %s\n", path,
                reply[0] ? reply : "no answer");
        exit(3);
    }
    return fd;
}

// Loops over partial sends. MSG_NOSIGNAL makes a closed link show up as an error, leading to exit
// 3, instead of a SIGPIPE.
static void send_frame(int fd, const struct frame* f) {
    const char* bytes = (const char*)f->events;
    size_t length = sizeof(f->events[0]) * (size_t)f->length;
    while (length > 0) {
        ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            fprintf(stderr, "tablet_feeder: the relay closed the link: %s\n", strerror(errno));
            exit(3);
        }
        bytes += sent;
        length -= (size_t)sent;
    }
}

// Sleeps until `milliseconds` after `start` (CLOCK_MONOTONIC); returns how many nanoseconds later than that
// it woke (0 when it did not sleep): how long the machine kept a woken process waiting.
static long long sleep_until(const struct timespec* start, double milliseconds) {
    // This covers the first sample, whose offset is 0, and every sample when --time-scale is 0.
    if (milliseconds <= 0)
        return 0;
    struct timespec at = *start;
    // For example, 1500.25 ms is 1500250000 ns, which adds 1 s and 500250000 ns. Any tv_nsec of
    // 1e9 or more is carried into the seconds.
    long long nanoseconds = (long long)(milliseconds * 1e6);
    at.tv_sec += (time_t)(nanoseconds / 1000000000LL);
    at.tv_nsec += (long)(nanoseconds % 1000000000LL);
    if (at.tv_nsec >= 1000000000L) {
        at.tv_nsec -= 1000000000L;
        ++at.tv_sec;
    }
    // The deadline is absolute, so restarts after EINTR do not push it later. clock_nanosleep
    // returns the error number rather than setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wake time minus the deadline, in nanoseconds. An early wake counts as 0.
    long long late = (long long)(now.tv_sec - at.tv_sec) * 1000000000LL + (now.tv_nsec - at.tv_nsec);
    return late > 0 ? late : 0;
}

// When each frame was written: CLOCK_MONOTONIC_RAW in 100 ns units, the clock of Wine's
// QueryPerformanceCounter. Kept in memory while the stroke is fed, written to the file at the end.
struct frame_time {
    // Written as 'sample N' or 'out' by write_frame_times.
    int sample; // the sample's index; -1 for a tool leaving proximity
    long long ticks;
    long long late_ticks; // how late the feeder woke for the frame
};

// 10^7 ticks per second, 100 ns each.
enum { TICKS_PER_SECOND = 10000000, NANOSECONDS_PER_TICK = 100 };

// Filled by note_frame_time during feed and read only afterwards by write_frame_times.
static struct frame_time frame_times[2 * MAX_SAMPLES + 1];
static int frame_time_count;

// Called just before send_frame, so the time is that of the write and not of the relay's reading.
static void note_frame_time(int sample, long long late_nanoseconds) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    if (frame_time_count < (int)(sizeof(frame_times) / sizeof(frame_times[0]))) {
        struct frame_time* t = &frame_times[frame_time_count++];
        t->sample = sample;
        // For example, 5 s and 123456789 ns give 50000000 + 1234567 = 51234567 ticks. Lateness is
        // truncated the same way: 2550 ns gives 25 ticks.
        t->ticks = (long long)now.tv_sec * TICKS_PER_SECOND + now.tv_nsec / NANOSECONDS_PER_TICK;
        t->late_ticks = late_nanoseconds / NANOSECONDS_PER_TICK;
    }
}

// One line per frame, in the order written: "sample N TICKS LATE" for sample N's frame, "out TICKS LATE" for
// a tool leaving; LATE is how much later than the stroke's timing the feeder woke for it (same units).
static void write_frame_times(const char* path) {
    // Called only after feed has returned, so file writing takes no time from the stroke. Any
    // failure exits with status 1.
    FILE* file = fopen(path, "w");
    if (file == NULL) {
        fprintf(stderr, "tablet_feeder: cannot write the frame times to '%s': %s\n", path, strerror(errno));
        exit(1);
    }
    fprintf(file,
            "# frame, CLOCK_MONOTONIC_RAW in 100 ns units just before it was written, how late the feeder "
            "woke for it\n");
    for (int i = 0; i < frame_time_count; ++i) {
        const struct frame_time* t = &frame_times[i];
        if (t->sample < 0)
            fprintf(file, "out %lld %lld\n", t->ticks, t->late_ticks);
        else
            fprintf(file, "sample %d %lld %lld\n", t->sample, t->ticks, t->late_ticks);
    }
    // Buffered write errors only surface at fclose, so its result is checked.
    if (fclose(file) != 0) {
        fprintf(stderr, "tablet_feeder: cannot write the frame times to '%s'\n", path);
        exit(1);
    }
}

// Each sample's deadline is its time minus the first sample's time, times time_scale, in
// milliseconds after one fixed start. Delays therefore do not add up. For example, times 1000,
// 1010, 1030 with scale 2 give 0, 20 and 60 ms.
static void feed(const struct sample* samples, int count, double time_scale, int verbose) {
    int fd = connect_relay();
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    struct frame f;
    int in_proximity = 0, eraser = 0;
    for (int i = 0; i < count; ++i) {
        struct device_values v = device_values_of(&samples[i]);
        long long late = sleep_until(&start, (double)(samples[i].time - samples[0].time) * time_scale);
        // When the cursor's low bit changes between samples, the old tool's out frame is sent
        // first and shares the new sample's lateness.
        if (in_proximity && v.eraser != eraser) {
            // Another tool: the old one leaves proximity first.
            out_frame(&f, eraser);
            note_frame_time(-1, late);
            send_frame(fd, &f);
        }
        pen_frame(&f, &v);
        note_frame_time(i, late);
        send_frame(fd, &f);
        in_proximity = 1;
        eraser = v.eraser;
    }
    out_frame(&f, eraser);
    // The final out frame is not waited for, so its lateness is 0.
    note_frame_time(-1, 0);
    send_frame(fd, &f);
    // Half-closing marks the end of the stroke. The relay's 'done ...' line then confirms it, and
    // anything else exits with status 3.
    shutdown(fd, SHUT_WR);
    char reply[256];
    if (!read_reply_line(fd, reply, sizeof(reply)) || strncmp(reply, "done ", 5) != 0) {
        fprintf(stderr, "tablet_feeder: the relay did not confirm the stroke: %s\n",
                reply[0] ? reply : "no answer");
        exit(3);
    }
    close(fd);
    if (verbose)
        fprintf(stderr, "tablet_feeder: %d samples sent; relay: %s\n", count, reply);
}

// Asks the relay whether the X server holds the tablet open; sends no event.
static void check(void) {
    // Same handshake as a stroke, then a half-close with no frames. A 'done ' reply lets main exit
    // 0; a refusal or any other reply exits 3.
    int fd = connect_relay();
    shutdown(fd, SHUT_WR);
    char reply[256];
    if (!read_reply_line(fd, reply, sizeof(reply)) || strncmp(reply, "done ", 5) != 0) {
        fprintf(stderr, "tablet_feeder: the relay did not answer the check\n");
        exit(3);
    }
    close(fd);
}

// Buttons are packed back into bits: touch plus stylus2 print as 5. The distance is not printed,
// and nothing is sent.
static void print_device_values(const struct sample* samples, int count) {
    printf("# x y pressure tiltx tilty buttons tool\n");
    for (int i = 0; i < count; ++i) {
        struct device_values v = device_values_of(&samples[i]);
        printf("%d %d %d %d %d %d %s\n", v.x, v.y, v.pressure, v.tilt_x, v.tilt_y,
               v.touch | v.stylus << 1 | v.stylus2 << 2, v.eraser ? "eraser" : "pen");
    }
}

// ---- Moving the core pointer through XTEST (libraries loaded at run time) ---------------------------------

typedef void* (*open_display_fn)(const char*);
// Xlib and XTEST signatures with void* for the display and unsigned long for windows and times,
// since the file includes no X headers.
typedef int (*close_display_fn)(void*);
typedef int (*sync_fn)(void*, int);
typedef int (*query_extension_fn)(void*, int*, int*, int*, int*);
typedef int (*relative_motion_fn)(void*, int, int, unsigned long);
typedef int (*motion_fn)(void*, int, int, int, unsigned long);
typedef unsigned long (*root_window_fn)(void*);
typedef int (*query_pointer_fn)(void*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*,
                                unsigned int*);

// The libraries are loaded only when the pointer is moved, so stroke feeding works without them. A
// missing library exits with status 4.
static void* load(const char* library) {
    void* handle = dlopen(library, RTLD_NOW);
    if (handle == NULL) {
        fprintf(stderr, "tablet_feeder: cannot move the pointer: %s is missing (%s)\n", library, dlerror());
        exit(4);
    }
    return handle;
}

static void* symbol(void* library, const char* name) {
    void* function = dlsym(library, name);
    if (function == NULL) {
        fprintf(stderr, "tablet_feeder: cannot move the pointer: %s not found\n", name);
        exit(4);
    }
    return function;
}

// The display, checked for XTEST.
static void* open_xtest_display(void* x11, void* xtst) {
    // XOpenDisplay(NULL) uses the DISPLAY variable. A missing display or a missing XTEST extension
    // exits with status 4.
    open_display_fn open_display = (open_display_fn)symbol(x11, "XOpenDisplay");
    query_extension_fn query = (query_extension_fn)symbol(xtst, "XTestQueryExtension");
    void* display = open_display(NULL);
    if (display == NULL) {
        const char* name = getenv("DISPLAY");
        fprintf(stderr, "tablet_feeder: cannot move the pointer: cannot open the display '%s'\n",
                name ? name : "");
        exit(4);
    }
    int event_base, error_base, major, minor;
    if (!query(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "tablet_feeder: cannot move the pointer: the X server has no XTEST extension\n");
        exit(4);
    }
    return display;
}

// Puts the core pointer at X,Y of the X screen (not the tablet): before a stroke, over the window that is to
// get the pen's events.
static void pointer_at(int x, int y) {
    // Screen -1 means the pointer's current screen, and a delay of 0 means at once. XSync makes
    // sure the server handled the motion before the display is closed.
    void* x11 = load("libX11.so.6");
    void* xtst = load("libXtst.so.6");
    close_display_fn close_display = (close_display_fn)symbol(x11, "XCloseDisplay");
    sync_fn sync = (sync_fn)symbol(x11, "XSync");
    motion_fn move = (motion_fn)symbol(xtst, "XTestFakeMotionEvent");
    void* display = open_xtest_display(x11, xtst);
    move(display, -1, x, y, 0);
    sync(display, 0);
    close_display(display);
}

// One pointer step (left, or right at the screen's left edge), and the pointer stays there: a client that reads
// a step and a step back in one go (Wine merges consecutive motion events) sees the pointer where it was and
// no move at all.
static void nudge(void) {
    void* x11 = load("libX11.so.6");
    void* xtst = load("libXtst.so.6");
    close_display_fn close_display = (close_display_fn)symbol(x11, "XCloseDisplay");
    sync_fn sync = (sync_fn)symbol(x11, "XSync");
    relative_motion_fn move = (relative_motion_fn)symbol(xtst, "XTestFakeRelativeMotionEvent");
    root_window_fn root_window = (root_window_fn)symbol(x11, "XDefaultRootWindow");
    query_pointer_fn query_pointer = (query_pointer_fn)symbol(x11, "XQueryPointer");
    void* display = open_xtest_display(x11, xtst);
    unsigned long root, child;
    int root_x = 0, root_y = 0, window_x, window_y;
    unsigned int mask;
    query_pointer(display, root_window(display), &root, &child, &root_x, &root_y, &window_x, &window_y,
                  &mask);
    // Moves one pixel left, or one pixel right when the pointer is at x 0, so the step always
    // stays on the screen.
    move(display, root_x > 0 ? -1 : 1, 0, 0);
    sync(display, 0);
    close_display(display);
}

// ---- main ---------------------------------------------------------------------------------------------------

static void usage(void) {
    // Every wrong use ends here with status 2.
    fprintf(
        stderr,
        "usage: tablet_feeder [--time-scale F] [--frame-times FILE] [--print-device-values] [--nudge] "
        "[--verbose]\n"
        "                     [STROKE_FILE]\n"
        "       tablet_feeder --check\n"
        "       tablet_feeder --pointer-at X,Y\n"
        "  STROKE_FILE            replayed to the tablet relay (KUMO_TABLET_SOCKET, or "
        "KUMO_TABLET_DEVICE.sock)\n"
        "  --time-scale F         multiply the stroke's times by F (default 1; 0: as fast as possible)\n"
        "  --frame-times FILE     write when each frame was written (CLOCK_MONOTONIC_RAW, 100 ns units) to "
        "FILE\n"
        "  --print-device-values  print one line per sample (x y pressure tiltx tilty buttons tool), send "
        "nothing\n"
        "  --check                exit 0 when the X server holds the tablet device open, 3 when not\n"
        "  --nudge                after the stroke (or alone): move the core pointer 1 pixel through XTEST\n"
        "  --pointer-at X,Y       put the core pointer at X,Y of the X screen through XTEST\n");
    exit(2);
}

// Exit statuses: 0 success, 1 stroke-file or frame-times-file errors, 2 usage, 3 relay, 4 pointer
// through XTEST.
int main(int argc, char** argv) {
    double time_scale = 1.0;
    int print_only = 0, do_nudge = 0, verbose = 0, do_check = 0, do_pointer = 0, pointer_x = 0, pointer_y = 0;
    const char* path = NULL;
    const char* times_path = NULL;
    for (int i = 1; i < argc; ++i) {
        // Options that take a value match only when a value follows. Without one they fall through
        // to the '-' test and reach usage.
        if (strcmp(argv[i], "--time-scale") == 0 && i + 1 < argc) {
            char* end;
            time_scale = strtod(argv[++i], &end);
            if (*end != 0 || time_scale < 0 || time_scale > 1000)
                usage();
        } else if (strcmp(argv[i], "--frame-times") == 0 && i + 1 < argc) {
            times_path = argv[++i];
        } else if (strcmp(argv[i], "--pointer-at") == 0 && i + 1 < argc) {
            char end;
            // The trailing %c catches extra text: '10,20' gives 2 conversions and is accepted,
            // while '10,20x' gives 3 and is rejected.
            if (sscanf(argv[++i], "%d,%d%c", &pointer_x, &pointer_y, &end) != 2)
                usage();
            do_pointer = 1;
        } else if (strcmp(argv[i], "--print-device-values") == 0) {
            print_only = 1;
        } else if (strcmp(argv[i], "--nudge") == 0) {
            do_nudge = 1;
        } else if (strcmp(argv[i], "--check") == 0) {
            do_check = 1;
        } else if (strcmp(argv[i], "--verbose") == 0) {
            verbose = 1;
        } else if (argv[i][0] == '-' || path != NULL) {
            usage();
        } else {
            path = argv[i];
        }
    }
    // --check and --pointer-at stand alone and exclude each other.
    if (do_check || do_pointer) {
        if (path != NULL || print_only || do_nudge || times_path != NULL || (do_check && do_pointer))
            usage();
        if (do_check)
            check();
        else
            pointer_at(pointer_x, pointer_y);
        return 0;
    }
    // Frame times exist only when a stroke is actually fed.
    if (times_path != NULL && (path == NULL || print_only))
        usage();
    // --nudge may stand alone; otherwise a stroke file is required.
    if (path == NULL && (print_only || !do_nudge))
        usage();
    if (path != NULL) {
        // Static, so the array lives outside the stack.
        static struct sample samples[MAX_SAMPLES];
        // Set before parsing so that fail_line can name the file.
        file_name = path;
        int count = parse_stroke(path, samples);
        if (print_only) {
            print_device_values(samples, count);
            return 0;
        }
        feed(samples, count, time_scale, verbose);
        if (times_path != NULL)
            write_frame_times(times_path);
    }
    if (do_nudge)
        nudge();
    return 0;
}
