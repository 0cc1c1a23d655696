#pragma once

#include <cstdint>
#include <memory>

#include <QList>
#include <QString>

#include <modbus/modbus.h>

namespace simtest {

// A libmodbus RTU master on the device, talking to one slave address.
class ModbusMaster {
public:
    ModbusMaster(const QString& device, int slave, int timeoutMs = 3000)
        : context_(modbus_new_rtu(device.toLocal8Bit().constData(), 9600, 'N', 8, 1), &modbus_free) {
        if (context_ && modbus_set_slave(context_.get(), slave) == 0 &&
            modbus_set_response_timeout(context_.get(), static_cast<std::uint32_t>(timeoutMs / 1000),
                                        static_cast<std::uint32_t>(timeoutMs % 1000) * 1000) == 0 &&
            modbus_connect(context_.get()) == 0) {
            connected_ = true;
        }
    }
    ~ModbusMaster() {
        if (connected_) {
            modbus_close(context_.get());
        }
    }
    bool connected() const { return connected_; }
    // Points the master at another slave address on the same line.
    bool setSlave(int slave) { return modbus_set_slave(context_.get(), slave) == 0; }
    modbus_t* get() const { return context_.get(); }

    // Registers read with function 03 (or 04); empty with errno set on failure.
    QList<std::uint16_t> read(int start, int count, bool input = false) const {
        QList<std::uint16_t> values(count);
        const int got = input ? modbus_read_input_registers(get(), start, count, values.data())
                              : modbus_read_registers(get(), start, count, values.data());
        return got == count ? values : QList<std::uint16_t>();
    }

private:
    std::unique_ptr<modbus_t, decltype(&modbus_free)> context_;
    bool connected_ = false;
};

} // namespace simtest
