/*
 * Creates a pseudo-terminal pair and puts the slave side in raw mode at the chosen speed. The
 * master is made non-blocking for the board's data, and the slave's path is published through an
 * optional symbolic link. open does nothing when already open and undoes its own steps on failure.
 * close removes the link before closing both descriptors, and the destructor calls it.
 */
#include "pty_endpoint.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorn::boardsim {

namespace {

speed_t speedFor(int baud) {
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        // Any rate not listed maps to B9600, and so does 9600 itself.
        return B9600;
    }
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool PtyEndpoint::open(std::string& error) {
    if (master_ >= 0) return true;
    int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    char name[PATH_MAX];
    // Grant and unlock must come before the slave can be opened; ptsname_r writes the slave's
    // device path into name.
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        error = systemError("pseudo-terminal set-up");
        ::close(m);
        return false;
    }
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        error = systemError(std::string("open ") + name);
        ::close(m);
        return false;
    }
    // Raw from the start: a terminal in its default mode would echo the board's output back.
    termios t{};
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, speedFor(baud_));
        ::cfsetospeed(&t, speedFor(baud_));
        ::tcsetattr(s, TCSANOW, &t);
    }
    ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
    master_ = m;
    slave_ = s;
    slavePath_ = name;
    if (!linkPath_.empty() && !makeLink(error)) {
        // close also runs removeLink, which deletes the link only when it points at this slave, so
        // a file that blocked the link is left alone.
        close();
        return false;
    }
    return true;
}

bool PtyEndpoint::makeLink(std::string& error) {
    struct stat st {};
    if (::lstat(linkPath_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = linkPath_ + " exists and is not a symbolic link; not replaced";
        return false;
    }
    // Made under a temporary name and renamed, so the link path never dangles half-made.
    std::string temp = linkPath_ + ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    if (::symlink(slavePath_.c_str(), temp.c_str()) != 0) {
        error = systemError("symlink " + linkPath_);
        return false;
    }
    // rename replaces an existing link at linkPath_ in one step.
    if (::rename(temp.c_str(), linkPath_.c_str()) != 0) {
        error = systemError("rename " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void PtyEndpoint::removeLink() {
    if (linkPath_.empty() || slavePath_.empty()) return;
    char target[PATH_MAX];
    ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n < 0) return;
    target[n] = 0;
    if (slavePath_ == target) ::unlink(linkPath_.c_str());  // only our own link
}

std::size_t PtyEndpoint::unreadByPeer() const {
    int n = 0;
    // TIOCINQ on the slave counts the board's bytes still waiting for the PC; a closed endpoint or
    // a failing call gives 0.
    if (slave_ < 0 || ::ioctl(slave_, TIOCINQ, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

void PtyEndpoint::close() {
    if (master_ < 0) return;
    removeLink();
    ::close(slave_);
    ::close(master_);
    master_ = slave_ = -1;
}

}  // namespace vorn::boardsim
