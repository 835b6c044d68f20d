#!/usr/bin/python3
"""The other end of a Modbus RTU line, played by pymodbus (Debian's python3-pymodbus), so that
the frames of the module's function 0x45 are checked by code that is not this project's.

  pymodbus_peer.py master DEVICE   a master against a module on DEVICE (9600 Bd, no parity):
                                   identification, an item written and read back, and a
                                   standard function the module refuses; prints one line per
                                   check and exits 0 when every one held
  pymodbus_peer.py slave FILE      a slave at address 1 on a new pseudo-terminal, whose device
                                   it writes into FILE for a master to open: answers requests
                                   as the module does (an unknown Command with exception 0x01)
                                   until its standard input ends, then prints how many and
                                   exits 0

Function 0x45 carries the eight bytes of a module request: the count (0, 8), the inner
address, Command, Param and D1..D5. Its reply has a count n (two bytes), the inner address,
Command and Param, the status and n reply bytes. pymodbus frames both (address, CRC-16) and
decides from the count where a reply ends.
"""

import os
import select
import struct
import sys
import tty

from pymodbus.client import ModbusSerialClient
from pymodbus.factory import ServerDecoder
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.pdu import ModbusExceptions, ModbusRequest, ModbusResponse
from pymodbus.register_read_message import ReadHoldingRegistersRequest

FUNCTION = 0x45
IDENTIFY = 0xC8
READ_ITEM = 0x66
WRITE_ITEM = 0x67
IDENTITY = [b"QV-8", b"15A ", b"3.00"]


class ModuleRequest(ModbusRequest):
    """The eight bytes of a module request behind the count."""

    function_code = FUNCTION
    _rtu_frame_size = 14  # address, function, count (2), 8 bytes, CRC (2)

    def __init__(self, command=0, param=0, data=(0, 0, 0, 0, 0), **kwargs):
        super().__init__(**kwargs)
        self.count = 8
        self.inner = bytes([self.unit_id, command, param, *data])

    def encode(self):
        return struct.pack(">H", self.count) + self.inner

    def decode(self, data):
        self.count = struct.unpack(">H", data[:2])[0]
        self.inner = bytes(data[2:])

    def get_response_pdu_size(self):
        return 1 + 2 + 4 + 4  # function, count, inner address/Command/Param/status, 4 bytes


class ModuleResponse(ModbusResponse):
    """The count n, the inner address, Command and Param, the status and n bytes."""

    function_code = FUNCTION

    def __init__(self, echo=b"\0\0\0", status=0, data=b"", **kwargs):
        super().__init__(**kwargs)
        self.echo = bytes(echo)
        self.status = status
        self.data = bytes(data)

    @classmethod
    def calculateRtuFrameSize(cls, buffer):  # pylint: disable=invalid-name
        return 2 + 2 + 4 + struct.unpack(">H", bytes(buffer[2:4]))[0] + 2

    def encode(self):
        return struct.pack(">H", len(self.data)) + self.echo + bytes([self.status]) + self.data

    def decode(self, data):
        count = struct.unpack(">H", data[:2])[0]
        self.echo = bytes(data[2:5])
        self.status = data[5]
        self.data = bytes(data[6 : 6 + count])

    def __str__(self):
        return f"echo {self.echo.hex()} status {self.status} data {self.data.hex()}"


def run_master(device):
    client = ModbusSerialClient(
        port=device, framer=ModbusRtuFramer, baudrate=9600, bytesize=8, parity="N",
        stopbits=2, timeout=3,
    )
    client.register(ModuleResponse)
    if not client.connect():
        print(f"cannot open {device}")
        return 1
    failures = 0

    def check(name, held, seen):
        nonlocal failures
        print(f"{'ok' if held else 'FAILED'} {name}: {seen}")
        failures += 0 if held else 1

    for param, expected in enumerate(IDENTITY):
        reply = client.execute(ModuleRequest(IDENTIFY, param, unit=1))
        check(
            f"identification {param}",
            isinstance(reply, ModuleResponse) and reply.status == 0 and reply.data == expected
            and reply.echo == bytes([1, IDENTIFY, param]),
            reply,
        )
    written = client.execute(ModuleRequest(WRITE_ITEM, 0, (0, 41, 41, 0x55, 0x55), unit=1))
    check("item 41 written", isinstance(written, ModuleResponse) and written.status == 0,
          written)
    read = client.execute(ModuleRequest(READ_ITEM, 0, (0, 41, 41, 0, 0), unit=1))
    check("item 41 read back", isinstance(read, ModuleResponse) and read.data[2] == 0x55, read)
    refused = client.execute(ReadHoldingRegistersRequest(0, 1, unit=1))
    check(
        "a standard function refused with exception 0x01",
        refused.isError() and getattr(refused, "exception_code", None) == 1,
        refused,
    )
    client.close()
    return 1 if failures else 0


class ModuleSlave:
    """Answers as the module does: identification, items kept in memory."""

    def __init__(self):
        self.items = {}

    def answer(self, request):
        if request.count != 8 or request.inner[0] != request.unit_id:
            return self.refuse(request, ModbusExceptions.IllegalValue)
        address, command, param, d1, d2, d3, d4, d5 = request.inner
        data = b"\0\0\0\0"
        if command == IDENTIFY and param < len(IDENTITY):
            data = IDENTITY[param]
        elif command == WRITE_ITEM:
            self.items[d2] = d4
        elif command == READ_ITEM:
            data = bytes([0, d2, self.items.get(d2, 0), 0])
        else:
            return self.refuse(request, ModbusExceptions.IllegalFunction)
        return ModuleResponse(bytes([address, command, param]), 0, data, unit=request.unit_id)

    @staticmethod
    def refuse(request, exception):
        response = request.doException(exception)
        response.unit_id = request.unit_id  # from the address it was asked at
        return response


def run_slave(device_file):
    master, slave = os.openpty()
    tty.setraw(slave)  # kept open, so the line never hangs up between connections
    with open(device_file + ".new", "w", encoding="utf-8") as named:
        named.write(os.ttyname(slave))
    os.rename(device_file + ".new", device_file)
    decoder = ServerDecoder()
    decoder.register(ModuleRequest)
    framer = ModbusRtuFramer(decoder)
    module = ModuleSlave()
    answered = 0

    def reply(request):
        nonlocal answered
        os.write(master, framer.buildPacket(module.answer(request)))
        answered += 1

    # The line stays open until the master is done: closing it would drop what the master
    # has not read yet.
    while True:
        ready, _, _ = select.select([master, sys.stdin], [], [], 60)
        if not ready or (sys.stdin in ready and not os.read(sys.stdin.fileno(), 256)):
            break
        if master in ready:
            framer.processIncomingPacket(os.read(master, 256), reply, unit=[1])
    print(f"answered {answered} requests", flush=True)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "master":
        return run_master(sys.argv[2])
    if len(sys.argv) == 3 and sys.argv[1] == "slave":
        return run_slave(sys.argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
