// Baud rates through the arbitrary-rate interface (termios2 with BOTHER), so that rates such as
// 14400 and 28800, which have no B-constant, work like the others. Kept in a file of its own because
// the kernel's termios2 header cannot be mixed with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int serialSetBaud(int fd, int baud) {
    if (baud <= 0) return 0;
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);  // input rate follows the output rate
    tio.c_ospeed = static_cast<speed_t>(baud);
    tio.c_ispeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &tio) != 0) return 0;
    return 1;
}

int serialGetBaud(int fd) {
    struct termios2 tio;
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return static_cast<int>(tio.c_ospeed);
}
