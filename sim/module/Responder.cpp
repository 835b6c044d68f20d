/*
 * Serve builds the line settings from the frame's protocol and the caller's rate and parity, and
 * hands the frame to the Modbus RTU or the Torlink-2 path. Each path decodes the frame, records
 * the request even when it is meant for another module, asks Module::Hears, and only then executes
 * and encodes a reply.
 */
#include "module/Responder.h"

#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

namespace ostrevan::sim {

namespace {

LineSettings LineOf(Protocol protocol, std::uint32_t baud, LineParity parity) {
    LineSettings line;
    line.protocol = protocol;
    line.baud = baud;
    line.parity = parity;
    return line;
}

Served ServeTorlink2(Module& module, const wire::Frame& frame, const LineSettings& line,
                     Millis now) {
    Served served;
    const auto decoded = torlink2::DecodeRequest(frame.bytes);
    if (!decoded) {
        return served;
    }
    served.request = decoded->request;
    served.tag = decoded->tag;
    // Request and tag are already recorded, so a caller can see frames for other modules while no
    // bytes go back.
    if (!module.Hears(line, decoded->request.address)) {
        return served;
    }
    served.reply = module.Execute(decoded->request, now);
    served.bytes =
        torlink2::EncodeReply(wire::EchoOf(decoded->request, decoded->tag), *served.reply);
    return served;
}

Served ServeModbus(Module& module, const wire::Frame& frame, const LineSettings& line, Millis now) {
    Served served;
    const auto decoded = modbus::DecodeRequest(frame.bytes);
    if (!decoded) {
        return served;
    }
    served.request = decoded->request;
    if (!module.Hears(line, decoded->address)) {
        return served;
    }
    // An exception found while decoding is answered only for this module, without Execute, so the
    // reply stays absent while bytes are sent.
    if (decoded->exception != 0) {
        served.bytes =
            modbus::EncodeException(decoded->address, decoded->function, decoded->exception);
        return served;
    }
    served.reply = module.Execute(*served.request, now);
    served.bytes = modbus::EncodeReply(wire::EchoOf(*served.request, 0), *served.reply);
    return served;
}

} // namespace

Served Serve(Module& module, const wire::Frame& frame, std::uint32_t baud, LineParity parity,
             Millis now) {
    const LineSettings line = LineOf(frame.protocol, baud, parity);
    // Any protocol other than Modbus RTU takes the Torlink-2 path.
    return frame.protocol == Protocol::ModbusRtu ? ServeModbus(module, frame, line, now)
                                                 : ServeTorlink2(module, frame, line, now);
}

} // namespace ostrevan::sim
