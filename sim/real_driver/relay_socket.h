// Where the tablet relay (in the X server) listens and the feeder connects: $KUMO_TABLET_SOCKET, else the
// device path ($KUMO_TABLET_DEVICE, else the default) with ".sock" appended.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/un.h>

#define KUMO_DEFAULT_TABLET_DEVICE "/tmp/kumo-tablet/event-tablet"

static inline const char* relay_device_path(void) {
    const char* path = getenv("KUMO_TABLET_DEVICE");
    return path != NULL && path[0] != 0 ? path : KUMO_DEFAULT_TABLET_DEVICE;
}

// Fills a Unix socket address for the relay.
static inline void relay_socket_address(struct sockaddr_un* address) {
    const char* path = getenv("KUMO_TABLET_SOCKET");
    memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path != NULL && path[0] != 0)
        snprintf(address->sun_path, sizeof(address->sun_path), "%s", path);
    else
        snprintf(address->sun_path, sizeof(address->sun_path), "%s.sock", relay_device_path());
}
