/*
 * Times a libmodbus RTU master on a serial device: the constructor connects, run() polls one
 * request at a time and the destructor closes the connection. A failed set-up leaves the context
 * null and its reason in error(), which is to be checked before run().
 */
#include "bench/common/modbuspeer.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include <modbus.h>

namespace bench {

LibmodbusMaster::LibmodbusMaster(const std::string& device, int baud) {
    m_context = modbus_new_rtu(device.c_str(), baud, 'N', 8, 1);
    if (!m_context) {
        m_error = modbus_strerror(errno);
        return;
    }
    modbus_set_slave(m_context, 1);
    modbus_set_response_timeout(m_context, 2, 0);
    if (modbus_connect(m_context) != 0) {
        m_error = modbus_strerror(errno);
        modbus_free(m_context);
        m_context = nullptr;
    }
}

LibmodbusMaster::~LibmodbusMaster() {
    if (m_context) {
        modbus_close(m_context);
        modbus_free(m_context);
    }
}

int LibmodbusMaster::run(int polls, std::vector<double>& milliseconds) {
    int failures = 0;
    std::uint16_t registers[2];
    for (int i = 0; i < polls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int read = modbus_read_registers(m_context, 0, 2, registers);
        const auto end = std::chrono::steady_clock::now();
        // A failed read adds no time, so 100 polls with 3 failures append 97 values. The flush
        // drops what is left of a late or damaged reply, which the next poll could otherwise take
        // for its own.
        if (read != 2) {
            ++failures;
            modbus_flush(m_context);
            continue;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return failures;
}

} // namespace bench
