#!/usr/bin/env python3
"""An independent Modbus RTU slave for the command-line program's tests, from Debian's
python3-pymodbus: on the serial device given, unit 1 holds PM2.5 12.3 and PM10 45.6 (tenths in
holding registers 0 and 1) and the address register 0x0B00; unit 2 has no register 0, so reading
it there is answered with exception 02. Prints "ready" once the device is open."""

import asyncio
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusRtuFramer

ADDRESS_REGISTER = 0x0B00


async def serve(device):
    readings = [123, 456] + [0] * (ADDRESS_REGISTER - 1)
    units = {
        1: ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, readings), zero_mode=True),
        2: ModbusSlaveContext(hr=ModbusSequentialDataBlock(100, [0] * 4), zero_mode=True),
    }
    server = await StartAsyncSerialServer(
        context=ModbusServerContext(slaves=units, single=False),
        framer=ModbusRtuFramer,
        port=device,
        baudrate=9600,
        ignore_missing_slaves=True,
        defer_start=True,
    )
    await server.start()
    print("ready", flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1]))
