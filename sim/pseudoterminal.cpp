/*
 * Provides the simulator's serial-like device, a pseudo-terminal pair, and a symbolic link that
 * gives the device a chosen path. PseudoTerminal::open() creates the pair, puts the slave side in
 * raw mode and makes the master non-blocking; when a step fails, it closes what was opened so far.
 * It overwrites both descriptors, so a pair in use has to be closed first. DeviceLink stores its
 * path and target only once the link stands, and remove() relies on both to recognise its own
 * link.
 */
#include "sim/pseudoterminal.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

PseudoTerminal::~PseudoTerminal() {
    close();
}

bool PseudoTerminal::open(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = SystemError("cannot open a pseudo-terminal");
        return false;
    }
    std::array<char, 128> name{};
    if (fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name.data(), name.size()) != 0) {
        // The message is built before close(), whose system calls may change errno.
        error = SystemError("cannot set up the pseudo-terminal");
        close();
        return false;
    }
    devicePath_ = name.data();
    // This descriptor is also the one that the terminal settings go through and that unread()
    // queries. O_NOCTTY keeps the device from becoming the controlling terminal of the process.
    slave_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) {
        error = SystemError("cannot open " + devicePath_);
        close();
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation, 8 data bits.
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    const int flags = fcntl(master_, F_GETFL);
    if (tcsetattr(slave_, TCSANOW, &settings) != 0 || flags < 0 ||
        fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = SystemError("cannot configure " + devicePath_);
        close();
        return false;
    }
    return true;
}

void PseudoTerminal::close() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

// What is written to the master waits in the input queue of the slave, so the count is asked
// there; after close() the answer is -1.
int PseudoTerminal::unread() const {
    int count = 0;
    if (slave_ < 0 || ioctl(slave_, FIONREAD, &count) != 0) {
        return -1;
    }
    return count;
}

DeviceLink::~DeviceLink() {
    remove();
}

bool DeviceLink::create(const std::string& path, const std::string& target, std::string& error) {
    struct stat existing {};
    // lstat() looks at the link itself, so an old link whose device is gone is still found and
    // replaced.
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            error = path + " exists and is not a symbolic link; not replacing it";
            return false;
        }
        // Put the new link beside the old one and rename it over, so the path never goes missing.
        const std::string temporary = path + ".vt28c71-sim." + std::to_string(getpid());
        ::unlink(temporary.c_str());
        if (symlink(target.c_str(), temporary.c_str()) != 0) {
            error = SystemError("cannot create the link " + temporary);
            return false;
        }
        if (rename(temporary.c_str(), path.c_str()) != 0) {
            error = SystemError("cannot replace the link " + path);
            ::unlink(temporary.c_str());
            return false;
        }
    } else if (symlink(target.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot create the link " + path);
        return false;
    }
    path_ = path;
    target_ = target;
    return true;
}

void DeviceLink::remove() {
    if (path_.empty()) {
        return;
    }
    std::array<char, 4096> pointsTo{};
    const ssize_t length = readlink(path_.c_str(), pointsTo.data(), pointsTo.size() - 1);
    // readlink() adds no terminator, so the text is cut at length before it is compared.
    if (length >= 0 && std::string(pointsTo.data(), static_cast<std::size_t>(length)) == target_) {
        ::unlink(path_.c_str());
    }
    path_.clear();
}

} // namespace sim
