// A small helper over POSIX file descriptors shared by the platform's classes (serial port, child
// process): closing a descriptor once and marking it closed.
#pragma once

#include <unistd.h>

// Closes fd when it is open and sets it to -1, so a second call does nothing.
inline void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}
