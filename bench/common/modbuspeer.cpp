#include "bench/common/modbuspeer.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include <modbus.h>

namespace bench {

PeerRun LibmodbusRoundTrips(const std::string& device, int baud, int polls, int warmup) {
    PeerRun run;
    modbus_t* context = modbus_new_rtu(device.c_str(), baud, 'N', 8, 1);
    if (!context) {
        run.error = modbus_strerror(errno);
        return run;
    }
    modbus_set_slave(context, 1);
    modbus_set_response_timeout(context, 2, 0);
    if (modbus_connect(context) != 0) {
        run.error = modbus_strerror(errno);
        modbus_free(context);
        return run;
    }
    std::uint16_t registers[2];
    for (int i = 0; i < warmup + polls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int read = modbus_read_registers(context, 0, 2, registers);
        const auto end = std::chrono::steady_clock::now();
        if (read != 2) {
            ++run.failures;
            modbus_flush(context);
            continue;
        }
        if (i >= warmup)
            run.milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    modbus_close(context);
    modbus_free(context);
    return run;
}

} // namespace bench
