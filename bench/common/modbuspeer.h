#pragma once

#include <string>
#include <vector>

typedef struct _modbus modbus_t;

namespace bench {

// The peer master: libmodbus reading holding registers 0 and 1 of device 1, one request after the
// other, each timed from the call until it returns with the registers decoded.
class LibmodbusMaster {
public:
    LibmodbusMaster(const std::string& device, int baud); // error() says if it could not connect
    ~LibmodbusMaster();
    LibmodbusMaster(const LibmodbusMaster&) = delete;
    LibmodbusMaster& operator=(const LibmodbusMaster&) = delete;

    const std::string& error() const { return m_error; }
    // Appends the times (ms) of `polls` reads to `milliseconds`; returns the number that failed.
    int run(int polls, std::vector<double>& milliseconds);

private:
    modbus_t* m_context = nullptr;
    std::string m_error;
};

} // namespace bench
