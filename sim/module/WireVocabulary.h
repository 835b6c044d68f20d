// The emulated module speaks the wire's vocabulary: requests, replies, protocols, line
// parities, the frame codecs and the statuses with which it refuses a request.
#pragma once

#include "wire/LanDatagram.h"
#include "wire/ModbusRtu.h"
#include "wire/Request.h"
#include "wire/Torlink2.h"

namespace ostrevan::sim {

using wire::LineParity;
using wire::ParityFromDriverCode;
using wire::ParityFromItem;
using wire::Protocol;
using wire::Reply;
using wire::Request;
namespace modstatus = wire::modstatus;
namespace lan = wire::lan;
namespace modbus = wire::modbus;
namespace torlink2 = wire::torlink2;

} // namespace ostrevan::sim
