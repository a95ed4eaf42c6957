// Preloaded into the X server (LD_PRELOAD): one file path behaves like the Linux evdev character device of a
// Wacom Intuos4 M (6x9) USB pen, so that the Wacom X driver can run without a kernel device.
//
// - open() of that path (KUMO_TABLET_DEVICE, default /tmp/kumo-tablet/event-tablet) returns one end of a
//   Unix stream socket pair, so the server's poll() and read() work unchanged; every other path goes to the
//   real open(). The evdev ioctls are answered for those descriptors only.
// - A thread started at the first such open listens on a Unix socket (KUMO_TABLET_SOCKET, default the device
//   path + ".sock") for the feeder. It plays the kernel's input core: it drops values that did not change,
//   drops frames left empty, stamps each event with the clock the driver chose, and writes every frame to
//   each device descriptor the server holds open.
//
// Feeder protocol on the socket: the relay first sends one line, "ready\n" or "error: <why>\n". The feeder
// then sends struct input_event records (time fields ignored) and shuts down its sending side. When every
// frame has been written and the server has read it (at most 2 s wait), the relay answers
// "done <frames> <events>\n" and closes the connection.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/sockios.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "relay_socket.h"

#define EXPORT __attribute__((visibility("default")))

// ---- The device ---------------------------------------------------------------------------------------------

#define DEVICE_NAME "Wacom Intuos4 6x9 Pen"
#define DEVICE_PHYS "usb-0000:00:14.0-1/input0"
#define WACOM_VENDOR 0x056a
#define INTUOS4_M_PRODUCT 0x00b9

struct axis {
    int code, minimum, maximum, resolution;
};

static const struct axis axes[] = {
    {ABS_X, 0, 44704, 200},      {ABS_Y, 0, 27940, 200},         {ABS_Z, -900, 899, 0},
    {ABS_WHEEL, 0, 1023, 0},     {ABS_THROTTLE, -1023, 1023, 0}, {ABS_PRESSURE, 0, 2047, 0},
    {ABS_DISTANCE, 0, 63, 0},    {ABS_TILT_X, -64, 63, 57},      {ABS_TILT_Y, -64, 63, 57},
    {ABS_MISC, 0, 0, 0},
};
#define AXIS_COUNT (sizeof(axes) / sizeof(axes[0]))

static const int keys[] = {
    BTN_LEFT,       BTN_RIGHT,       BTN_MIDDLE,     BTN_SIDE,      BTN_EXTRA,       BTN_TOOL_PEN,
    BTN_TOOL_RUBBER, BTN_TOOL_BRUSH, BTN_TOOL_PENCIL, BTN_TOOL_AIRBRUSH, BTN_TOOL_MOUSE, BTN_TOOL_LENS,
    BTN_TOUCH,      BTN_STYLUS,      BTN_STYLUS2,
};
#define KEY_COUNT (sizeof(keys) / sizeof(keys[0]))

// Bitmap sizes in bytes as the kernel reports them (whole longs).
#define BITMAP_BYTES(max) ((((max) + 1 + 63) / 64) * 8)

// ---- Shared state (guarded by state_lock) -------------------------------------------------------------------

#define MAX_OPEN 16

static pthread_mutex_t state_lock = PTHREAD_MUTEX_INITIALIZER;
static int server_ends[MAX_OPEN];  // descriptors given to the server, -1 when free
static int relay_ends[MAX_OPEN];   // their peers, written by the relay
static int abs_value[ABS_CNT];     // the input core's current values
static unsigned char key_down[KEY_CNT];
static clockid_t event_clock = CLOCK_REALTIME;
static int relay_started;

__attribute__((constructor)) static void initialise(void) {
    for (int i = 0; i < MAX_OPEN; ++i)
        server_ends[i] = relay_ends[i] = -1;
}

static const char* device_path(void) {
    return relay_device_path();
}

static void say(const char* text) {
    // One line on the server's standard error (it ends up in the caller's log).
    char line[512];
    int length = snprintf(line, sizeof(line), "evdev_tablet: %s\n", text);
    if (length > 0 && write(2, line, (size_t)length) < 0)
        return;
}

// KUMO_TABLET_TRACE=1: every open, close and ioctl of the device on standard error.
static int tracing(void) {
    const char* trace = getenv("KUMO_TABLET_TRACE");
    return trace != NULL && trace[0] == '1';
}

static int find_server_end(int fd) {
    if (fd < 0)
        return -1;
    for (int i = 0; i < MAX_OPEN; ++i)
        if (server_ends[i] == fd)
            return i;
    return -1;
}

static int is_device(int fd) {
    pthread_mutex_lock(&state_lock);
    int found = find_server_end(fd) >= 0;
    pthread_mutex_unlock(&state_lock);
    return found;
}

// ---- Real functions -----------------------------------------------------------------------------------------

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*close_fn)(int);
typedef int (*ioctl_fn)(int, unsigned long, ...);

static void* next_symbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        say("a real libc function is missing");
        abort();
    }
    return symbol;
}

// ---- The relay (the feeder's side of the input core) --------------------------------------------------------

static void stamp(struct input_event* event) {
    struct timespec now;
    clock_gettime(event_clock, &now);
    event->input_event_sec = now.tv_sec;
    event->input_event_usec = now.tv_nsec / 1000;
}

// Writes bytes to every open device descriptor; never blocks while holding the lock.
static void write_to_devices(const void* bytes, size_t length) {
    int done[MAX_OPEN];
    size_t offset[MAX_OPEN];
    for (int i = 0; i < MAX_OPEN; ++i) {
        done[i] = 0;
        offset[i] = 0;
    }
    for (;;) {
        int waiting = 0;
        pthread_mutex_lock(&state_lock);
        for (int i = 0; i < MAX_OPEN; ++i) {
            if (done[i])
                continue;
            if (server_ends[i] < 0) {
                done[i] = 1;
                continue;
            }
            ssize_t sent = send(relay_ends[i], (const char*)bytes + offset[i], length - offset[i],
                                MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0)
                offset[i] += (size_t)sent;
            else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                done[i] = 1; // the server closed its end
            if (offset[i] == length)
                done[i] = 1;
            if (!done[i])
                waiting = 1;
        }
        pthread_mutex_unlock(&state_lock);
        if (!waiting)
            return;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
}

static int device_open_count(void) {
    int count = 0;
    pthread_mutex_lock(&state_lock);
    for (int i = 0; i < MAX_OPEN; ++i)
        count += server_ends[i] >= 0;
    pthread_mutex_unlock(&state_lock);
    return count;
}

// Waits until the server has read everything written (bytes still queued on the relay ends), at most 2 s.
static void wait_until_read(void) {
    ioctl_fn real_ioctl = (ioctl_fn)next_symbol("ioctl");
    for (int round = 0; round < 2000; ++round) {
        int queued = 0;
        pthread_mutex_lock(&state_lock);
        for (int i = 0; i < MAX_OPEN; ++i) {
            int bytes = 0;
            if (server_ends[i] >= 0 && real_ioctl(relay_ends[i], SIOCOUTQ, &bytes) == 0 && bytes > 0)
                queued = 1;
        }
        pthread_mutex_unlock(&state_lock);
        if (!queued)
            return;
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
}

static int is_supported_key(int code) {
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (keys[i] == code)
            return 1;
    return 0;
}

static int is_supported_axis(int code) {
    for (size_t i = 0; i < AXIS_COUNT; ++i)
        if (axes[i].code == code)
            return 1;
    return 0;
}

// The input core's filter: 1 when the event is passed on (and the state updated).
static int pass_event(const struct input_event* event) {
    int pass = 0;
    pthread_mutex_lock(&state_lock);
    switch (event->type) {
    case EV_ABS:
        if (is_supported_axis(event->code) && abs_value[event->code] != event->value) {
            abs_value[event->code] = event->value;
            pass = 1;
        }
        break;
    case EV_KEY:
        if (is_supported_key(event->code)) {
            int down = event->value != 0;
            if (key_down[event->code] != down) {
                key_down[event->code] = (unsigned char)down;
                pass = 1;
            }
        }
        break;
    case EV_MSC:
        pass = event->code == MSC_SERIAL;
        break;
    default:
        break;
    }
    pthread_mutex_unlock(&state_lock);
    return pass;
}

static void send_text(int connection, const char* text) {
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t sent = send(connection, text, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        text += sent;
        length -= (size_t)sent;
    }
}

#define FRAME_CAPACITY 64

static void serve(int connection) {
    if (device_open_count() == 0) {
        send_text(connection, "error: the X server holds no open descriptor of the tablet device "
                              "(is the input device enabled?)\n");
        return;
    }
    send_text(connection, "ready\n");
    struct input_event frame[FRAME_CAPACITY];
    int frame_length = 0;
    long frames = 0, events = 0;
    unsigned char buffer[sizeof(struct input_event) * 64];
    size_t filled = 0;
    for (;;) {
        ssize_t got = read(connection, buffer + filled, sizeof(buffer) - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += (size_t)got;
        size_t used = 0;
        while (filled - used >= sizeof(struct input_event)) {
            struct input_event event;
            memcpy(&event, buffer + used, sizeof(event));
            used += sizeof(event);
            if (event.type == EV_SYN && event.code == SYN_REPORT) {
                // A frame with nothing but the report is not sent, as the input core does.
                if (frame_length > 0) {
                    frame[frame_length++] = event;
                    for (int i = 0; i < frame_length; ++i)
                        stamp(&frame[i]);
                    write_to_devices(frame, sizeof(frame[0]) * (size_t)frame_length);
                    ++frames;
                    events += frame_length;
                }
                frame_length = 0;
            } else if (pass_event(&event) && frame_length < FRAME_CAPACITY - 1) {
                frame[frame_length++] = event;
            }
        }
        memmove(buffer, buffer + used, filled - used);
        filled -= used;
    }
    wait_until_read();
    char reply[64];
    snprintf(reply, sizeof(reply), "done %ld %ld\n", frames, events);
    send_text(connection, reply);
}

static void* relay_main(void* unused) {
    (void)unused;
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address;
    relay_socket_address(&address);
    const char* path = address.sun_path;
    unlink(path);
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof(address)) != 0 ||
        listen(listener, 4) != 0) {
        char text[400];
        snprintf(text, sizeof(text), "cannot listen on %s: %s", path, strerror(errno));
        say(text);
        return NULL;
    }
    for (;;) {
        int connection = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            say("accept failed; the relay stops");
            return NULL;
        }
        serve(connection);
        ((close_fn)next_symbol("close"))(connection);
    }
}

static void start_relay(void) {
    // Under the lock. The thread gets every signal blocked: the server's handlers stay on its own threads.
    if (relay_started)
        return;
    relay_started = 1;
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    if (pthread_create(&thread, NULL, relay_main, NULL) != 0)
        say("cannot start the relay thread");
    else
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, NULL);
}

// ---- open / close -------------------------------------------------------------------------------------------

static int open_device(int flags) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    if (!(flags & O_CLOEXEC)) {
        int fd_flags = fcntl(pair[0], F_GETFD);
        fcntl(pair[0], F_SETFD, fd_flags & ~FD_CLOEXEC);
    }
    if (flags & O_NONBLOCK)
        fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // Room for a long stroke even when the server reads late.
    int size = 4 << 20;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof(size));
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size));
    pthread_mutex_lock(&state_lock);
    int slot = -1;
    for (int i = 0; i < MAX_OPEN && slot < 0; ++i)
        if (server_ends[i] < 0)
            slot = i;
    if (slot < 0) {
        pthread_mutex_unlock(&state_lock);
        close_fn real_close = (close_fn)next_symbol("close");
        real_close(pair[0]);
        real_close(pair[1]);
        errno = EMFILE;
        return -1;
    }
    server_ends[slot] = pair[0];
    relay_ends[slot] = pair[1];
    start_relay();
    pthread_mutex_unlock(&state_lock);
    if (tracing()) {
        char text[80];
        snprintf(text, sizeof(text), "open flags 0x%x -> fd %d", (unsigned)flags, pair[0]);
        say(text);
    }
    return pair[0];
}

static int is_device_path(const char* path) {
    return path != NULL && strcmp(path, device_path()) == 0;
}

// The mode argument is there only when the flags create a file.
#define OPEN_MODE(flags, mode)                                                                                   \
    va_list list;                                                                                              \
    va_start(list, flags);                                                                                     \
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(list, mode_t) : 0;                                  \
    va_end(list)

// One interposed open: the device path is ours, every other path goes to the next definition of NAME.
#define INTERPOSE_OPEN(NAME)                                                                                   \
    EXPORT int NAME(const char* path, int flags, ...) {                                                        \
        if (is_device_path(path))                                                                              \
            return open_device(flags);                                                                         \
        OPEN_MODE(flags, mode);                                                                                \
        static open_fn real;                                                                                   \
        if (real == NULL)                                                                                      \
            real = (open_fn)next_symbol(#NAME);                                                                \
        return real(path, flags, mode);                                                                        \
    }
#define INTERPOSE_OPENAT(NAME)                                                                                 \
    EXPORT int NAME(int directory, const char* path, int flags, ...) {                                         \
        if (is_device_path(path))                                                                              \
            return open_device(flags);                                                                         \
        OPEN_MODE(flags, mode);                                                                                \
        static openat_fn real;                                                                                 \
        if (real == NULL)                                                                                      \
            real = (openat_fn)next_symbol(#NAME);                                                              \
        return real(directory, path, flags, mode);                                                             \
    }

INTERPOSE_OPEN(open)
INTERPOSE_OPEN(open64)
INTERPOSE_OPENAT(openat)
INTERPOSE_OPENAT(openat64)

// The checked variants that _FORTIFY_SOURCE builds call.
EXPORT int __open_2(const char* path, int flags) {
    return open(path, flags);
}

EXPORT int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}

EXPORT int __openat_2(int directory, const char* path, int flags) {
    return openat(directory, path, flags);
}

EXPORT int __openat64_2(int directory, const char* path, int flags) {
    return openat64(directory, path, flags);
}

EXPORT int close(int fd) {
    static close_fn real;
    if (real == NULL)
        real = (close_fn)next_symbol("close");
    pthread_mutex_lock(&state_lock);
    int slot = find_server_end(fd);
    if (slot >= 0) {
        real(relay_ends[slot]);
        server_ends[slot] = relay_ends[slot] = -1;
    }
    pthread_mutex_unlock(&state_lock);
    if (slot >= 0 && tracing()) {
        char text[40];
        snprintf(text, sizeof(text), "close fd %d", fd);
        say(text);
    }
    return real(fd);
}

// ---- ioctl --------------------------------------------------------------------------------------------------

// Copies a bitmap of `bytes` bytes to the caller's buffer of `room` bytes; the kernel's answer: bytes copied.
static int copy_bits(void* out, unsigned room, const unsigned char* bits, unsigned bytes) {
    unsigned count = room < bytes ? room : bytes;
    memcpy(out, bits, count);
    return (int)count;
}

static void set_bit(unsigned char* bits, int bit) {
    bits[bit / 8] |= (unsigned char)(1u << (bit % 8));
}

static int copy_text(void* out, unsigned room, const char* text) {
    unsigned length = (unsigned)strlen(text) + 1;
    unsigned count = room < length ? room : length;
    memcpy(out, text, count);
    return (int)count;
}

static unsigned empty_bitmap_bytes(unsigned type) {
    static const struct {
        unsigned type, bytes;
    } sizes[] = {{EV_REL, BITMAP_BYTES(REL_MAX)}, {EV_SW, BITMAP_BYTES(SW_MAX)},   {EV_LED, BITMAP_BYTES(LED_MAX)},
                 {EV_SND, BITMAP_BYTES(SND_MAX)}, {EV_FF, BITMAP_BYTES(FF_MAX)}, {EV_REP, BITMAP_BYTES(REP_MAX)}};
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i)
        if (sizes[i].type == type)
            return sizes[i].bytes;
    return 0;
}

static int answer_bits(unsigned type, void* out, unsigned room) {
    unsigned char bits[BITMAP_BYTES(KEY_MAX)];
    memset(bits, 0, sizeof(bits));
    unsigned bytes;
    switch (type) {
    case 0:
        bytes = BITMAP_BYTES(EV_MAX);
        set_bit(bits, EV_SYN);
        set_bit(bits, EV_KEY);
        set_bit(bits, EV_ABS);
        set_bit(bits, EV_MSC);
        break;
    case EV_KEY:
        bytes = BITMAP_BYTES(KEY_MAX);
        for (size_t i = 0; i < KEY_COUNT; ++i)
            set_bit(bits, keys[i]);
        break;
    case EV_ABS:
        bytes = BITMAP_BYTES(ABS_MAX);
        for (size_t i = 0; i < AXIS_COUNT; ++i)
            set_bit(bits, axes[i].code);
        break;
    case EV_MSC:
        bytes = BITMAP_BYTES(MSC_MAX);
        set_bit(bits, MSC_SERIAL);
        break;
    case EV_REL:
    case EV_SW:
    case EV_LED:
    case EV_SND:
    case EV_FF:
    case EV_REP:
        // Types the pen does not have: an empty bitmap of the type's size.
        bytes = empty_bitmap_bytes(type);
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    return copy_bits(out, room, bits, bytes);
}

static int answer_ioctl(unsigned long request, void* argument) {
    if (_IOC_TYPE(request) != 'E') {
        errno = EINVAL;
        return -1;
    }
    unsigned number = _IOC_NR(request);
    unsigned room = _IOC_SIZE(request);
    if (request == EVIOCGVERSION) {
        *(int*)argument = EV_VERSION;
        return 0;
    }
    if (request == EVIOCGID) {
        struct input_id id = {BUS_USB, WACOM_VENDOR, INTUOS4_M_PRODUCT, 0x0110};
        memcpy(argument, &id, sizeof(id));
        return 0;
    }
    if (request == EVIOCGRAB || request == EVIOCREVOKE)
        return 0;
    if (request == EVIOCSCLOCKID) {
        int clock = *(const int*)argument;
        if (clock != CLOCK_REALTIME && clock != CLOCK_MONOTONIC && clock != CLOCK_BOOTTIME) {
            errno = EINVAL;
            return -1;
        }
        pthread_mutex_lock(&state_lock);
        event_clock = clock;
        pthread_mutex_unlock(&state_lock);
        return 0;
    }
    if (_IOC_DIR(request) == _IOC_READ) {
        if (number == _IOC_NR(EVIOCGNAME(0)))
            return copy_text(argument, room, DEVICE_NAME);
        if (number == _IOC_NR(EVIOCGPHYS(0)))
            return copy_text(argument, room, DEVICE_PHYS);
        if (number == _IOC_NR(EVIOCGUNIQ(0))) {
            errno = ENOENT;
            return -1;
        }
        if (number == _IOC_NR(EVIOCGPROP(0))) {
            unsigned char bits[BITMAP_BYTES(INPUT_PROP_MAX)];
            memset(bits, 0, sizeof(bits));
            set_bit(bits, INPUT_PROP_POINTER);
            return copy_bits(argument, room, bits, sizeof(bits));
        }
        if (number == _IOC_NR(EVIOCGKEY(0))) {
            unsigned char bits[BITMAP_BYTES(KEY_MAX)];
            memset(bits, 0, sizeof(bits));
            pthread_mutex_lock(&state_lock);
            for (int code = 0; code < KEY_CNT; ++code)
                if (key_down[code])
                    set_bit(bits, code);
            pthread_mutex_unlock(&state_lock);
            return copy_bits(argument, room, bits, sizeof(bits));
        }
        if (number == _IOC_NR(EVIOCGLED(0))) {
            unsigned char bits[BITMAP_BYTES(LED_MAX)] = {0};
            return copy_bits(argument, room, bits, sizeof(bits));
        }
        if (number == _IOC_NR(EVIOCGSND(0))) {
            unsigned char bits[BITMAP_BYTES(SND_MAX)] = {0};
            return copy_bits(argument, room, bits, sizeof(bits));
        }
        if (number == _IOC_NR(EVIOCGSW(0))) {
            unsigned char bits[BITMAP_BYTES(SW_MAX)] = {0};
            return copy_bits(argument, room, bits, sizeof(bits));
        }
        if (number >= _IOC_NR(EVIOCGBIT(0, 0)) && number < _IOC_NR(EVIOCGBIT(EV_MAX + 1, 0)))
            return answer_bits(number - _IOC_NR(EVIOCGBIT(0, 0)), argument, room);
        if (number >= _IOC_NR(EVIOCGABS(0)) && number <= _IOC_NR(EVIOCGABS(ABS_MAX)) &&
            room >= sizeof(struct input_absinfo)) {
            int code = (int)(number - _IOC_NR(EVIOCGABS(0)));
            for (size_t i = 0; i < AXIS_COUNT; ++i) {
                if (axes[i].code != code)
                    continue;
                struct input_absinfo info;
                memset(&info, 0, sizeof(info));
                pthread_mutex_lock(&state_lock);
                info.value = abs_value[code];
                pthread_mutex_unlock(&state_lock);
                info.minimum = axes[i].minimum;
                info.maximum = axes[i].maximum;
                info.resolution = axes[i].resolution;
                memcpy(argument, &info, sizeof(info));
                return 0;
            }
            errno = EINVAL;
            return -1;
        }
    }
    // Setting an axis, key codes, repeat, force feedback, multi-touch slots: not this device.
    errno = EINVAL;
    return -1;
}

EXPORT int ioctl(int fd, unsigned long request, ...) {
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);
    if (is_device(fd)) {
        int result = answer_ioctl(request, argument);
        if (tracing()) {
            char text[160];
            snprintf(text, sizeof(text), "ioctl fd %d dir %u type '%c' nr 0x%02x size %u -> %d", fd,
                     (unsigned)_IOC_DIR(request), (int)_IOC_TYPE(request), (unsigned)_IOC_NR(request),
                     (unsigned)_IOC_SIZE(request), result);
            say(text);
        }
        return result;
    }
    static ioctl_fn real;
    if (real == NULL)
        real = (ioctl_fn)next_symbol("ioctl");
    return real(fd, request, argument);
}
