#pragma once

#include <string>

namespace sim {

// A pseudo-terminal in raw mode. The module talks on the master; masters (Modbus masters, that is)
// open the slave device. The module keeps a slave descriptor of its own open, so the master side
// never sees a hang-up when a client closes the device and another one may open it later.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens a new pair; on failure returns false and says why in error.
    bool open(std::string& error);
    // Closing the master hangs up every client of the slave device.
    void close();

    int master() const { return master_; }
    const std::string& devicePath() const { return devicePath_; }
    // Bytes written by the module that no client has read yet (-1 when unknown).
    int unread() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
};

// A symbolic link to the device at a path of the caller's choice, removed again on exit. It replaces
// an older symbolic link at that path, never anything else.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    bool create(const std::string& path, const std::string& target, std::string& error);
    // Removes the link if it still points at our device (someone may have replaced it meanwhile).
    void remove();

private:
    std::string path_;
    std::string target_;
};

} // namespace sim
