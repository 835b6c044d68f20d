/*
 * Executes the requests of one emulated module against two configurations. Execute first lets
 * CheckRequestForm refuse a badly formed request, then lets the fault schedule force a status, and
 * only then dispatches to Identify, ReadItem, WriteItem, Outputs or the status register. Writes
 * change stored_ and copy output items into active_ at once, while communication items reach
 * active_ only when Restart copies stored_ over it. PhysicalOutputs derives the outputs from
 * written_, lastWrite_ and wrote_, which Outputs and Restart set.
 */
#include "module/Module.h"

#include "module/RequestForm.h"

#include "transaction/Commands.h"

#include <utility>

namespace ostrevan::sim {

namespace {

// Indexed by rate code: code 4 gives 9600 Bd, code 8 gives 115200 Bd; the size kMaxBaudCode + 1
// keeps the table and BaudFromCode's bound in step.
constexpr std::array<std::uint32_t, kMaxBaudCode + 1> kBaudTable{600,   1200,  2400,  4800,  9600,
                                                                 19200, 38400, 57600, 115200};

// Little-endian: b0 becomes bits 0..7 and b3 bits 24..31, so bytes 0x01, 0x00, 0x00, 0x80 give
// 0x80000001.
std::uint32_t WordFromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t{b0} | std::uint32_t{b1} << 8 | std::uint32_t{b2} << 16 |
           std::uint32_t{b3} << 24;
}

std::array<std::uint8_t, 4> BytesFromWord(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

std::uint32_t WordOf(const std::array<std::uint8_t, 4>& bytes) {
    return WordFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Reply Refusal(std::uint8_t status) {
    Reply reply;
    reply.status = status;
    return reply;
}

// The byte of `config` that holds `number`, or null for an unknown item.
template <typename Config> auto* ItemByte(Config& config, std::uint8_t number) {
    switch (number) {
    case item::kAddress:
        return &config.Address;
    case item::kBaudCode:
        return &config.BaudCode;
    case item::kParity:
        return &config.Parity;
    case item::kProtocol:
        return &config.Protocol;
    case item::kValidityTime:
        return &config.ValidityTime;
    default:
        break;
    }
    for (int group = 0; group < 4; ++group) {
        if (number == item::InitialStateItem(group)) {
            return &config.InitialState[static_cast<std::size_t>(group)];
        }
        if (number == item::OutputNegationItem(group)) {
            return &config.OutputNegation[static_cast<std::size_t>(group)];
        }
    }
    // A null of the same pointer type as the other returns, so auto* deduces one type whether
    // Config is const (ReadItem) or not (WriteItem).
    return static_cast<decltype(&config.Address)>(nullptr);
}

bool IsCommunicationItem(std::uint8_t number) {
    return number == item::kAddress || number == item::kBaudCode || number == item::kParity ||
           number == item::kProtocol;
}

// Highest value each item accepts.
std::uint8_t ItemMaximum(std::uint8_t number) {
    // Address, validity time and the group items take any byte; only rate code, parity and
    // protocol can be out of range.
    switch (number) {
    case item::kBaudCode:
        return kMaxBaudCode;
    case item::kParity:
        return 2;
    case item::kProtocol:
        return 1;
    default:
        return 255;
    }
}

void CopyCommunication(const ModuleConfig& from, ModuleConfig& to) {
    to.Address = from.Address;
    to.BaudCode = from.BaudCode;
    to.Parity = from.Parity;
    to.Protocol = from.Protocol;
}

} // namespace

std::uint32_t BaudFromCode(std::uint8_t code) {
    return code <= kMaxBaudCode ? kBaudTable[code] : 0;
}

Module::Module(ModuleOptions options, const ModuleConfig& stored, Millis now,
               std::optional<ModuleConfig> active)
    : options_(std::move(options)), stored_(stored), active_(stored) {
    // Pads with blanks or cuts to exactly eight and four characters, so Identify's index offset +
    // i (at most 7) and FirmwareBelow300's index 3 stay inside the strings.
    options_.typeName.resize(8, ' ');
    options_.firmware.resize(4, ' ');
    // Only the communication fields come from `active`; the output fields stay the stored ones, as
    // Active() promises.
    if (active) {
        CopyCommunication(*active, active_);
    }
    written_ = WordOf(stored_.InitialState);
    lastWrite_ = now;
    status_ = statusbit::kPWR | options_.extraStatusBits;
}

// Address and all three line settings must match active_, so after a write of the address item the
// module still answers only at its old address until a restart.
bool Module::Hears(const LineSettings& line, std::uint8_t address) const {
    return line == ActiveLine() && address == active_.Address;
}

// Protocol 1 means Modbus RTU and any other value Torlink-2; for Torlink-2 the parity item is
// ignored and the line is reported without parity.
LineSettings Module::ActiveLine() const {
    LineSettings line;
    line.protocol = active_.Protocol == 1 ? Protocol::ModbusRtu : Protocol::Torlink2;
    line.baud = BaudFromCode(active_.BaudCode);
    line.parity =
        line.protocol == Protocol::ModbusRtu ? ParityFromItem(active_.Parity) : LineParity::None;
    return line;
}

Reply Module::Execute(const Request& request, Millis now) {
    // An unknown command still meets the injected faults, so that any status can be forced.
    if (const std::uint8_t form = CheckRequestForm(request);
        form != modstatus::kOk && form != modstatus::kUnknownCommand) {
        return Refusal(form);
    }
    // Requests refused for their form never reach the schedule, so they neither fire a rule nor
    // count toward a rule's @N.
    if (const auto forced = faults_.refusals.Fire(request)) {
        return Refusal(*forced);
    }
    switch (request.command) {
    case command::kIdentify:
        return Identify(request);
    case command::kReadItem:
        return ReadItem(request);
    case command::kWriteItem:
        return WriteItem(request);
    case command::kOutputs:
        return Outputs(request, now);
    case command::kReadStatus: {
        Reply reply;
        reply.bytes = BytesFromWord(status_);
        return reply;
    }
    case command::kClearStatus:
        status_ = 0;
        return Reply{};
    default:
        return Refusal(modstatus::kUnknownCommand);
    }
}

// Four characters per request: NameLow gives characters 0..3 of the type name, NameHigh 4..7 ("15A
// " for "QV-815A "), Version the whole firmware string.
Reply Module::Identify(const Request& request) const {
    const std::string* source = nullptr;
    std::size_t offset = 0;
    switch (request.param) {
    case command::kIdentifyNameLow:
        source = &options_.typeName;
        break;
    case command::kIdentifyNameHigh:
        source = &options_.typeName;
        offset = 4;
        break;
    case command::kIdentifyVersion:
        source = &options_.firmware;
        break;
    default:
        return Refusal(modstatus::kBadDataBytes); // CheckRequestForm lets no other Param by
    }
    Reply reply;
    for (std::size_t i = 0; i < 4; ++i) {
        reply.bytes[i] = static_cast<std::uint8_t>((*source)[offset + i]);
    }
    return reply;
}

// CheckRequestForm has made sure that the two copies of the item number (D2, D3) and of a
// written value (D4, D5) agree.
Reply Module::ReadItem(const Request& request) const {
    // Reads the stored configuration, so a communication item written a moment ago reads back its
    // new value though the module still runs on the old one.
    const std::uint8_t number = request.data[1];
    const std::uint8_t* byte = ItemByte(stored_, number);
    if (byte == nullptr) {
        return Refusal(modstatus::kUnknownItem);
    }
    std::uint8_t value = *byte;
    // Flips the lowest bit of both value copies only: a stored 5 reads back as 4, with the item
    // number intact.
    if (faults_.corruptReadBack.contains(number)) {
        value ^= 0x01;
    }
    Reply reply;
    reply.bytes = {number, number, value, value};
    return reply;
}

Reply Module::WriteItem(const Request& request) {
    const std::uint8_t number = request.data[1];
    const std::uint8_t value = request.data[3];
    std::uint8_t* byte = ItemByte(stored_, number);
    if (byte == nullptr) {
        return Refusal(modstatus::kUnknownItem);
    }
    // Checks run as unknown item, then range, then firmware support, so a value 2 for the protocol
    // item is out of range even on old firmware.
    if (value > ItemMaximum(number)) {
        return Refusal(modstatus::kValueOutOfRange);
    }
    if (number == item::kProtocol && value == 1 && FirmwareBelow300()) {
        return Refusal(modstatus::kNotSupported);
    }
    // Raises the change flag only for a real change, so writing the value already stored asks the
    // owner to persist nothing.
    if (*byte != value) {
        *byte = value;
        storedChanged_ = true;
    }
    if (!IsCommunicationItem(number)) {
        *ItemByte(active_, number) = value;
    }
    Reply reply;
    reply.bytes = {number, number, value, value};
    return reply;
}

Reply Module::Outputs(const Request& request, Millis now) {
    // D2..D5 carry the word with D2 as DOUT0..7; the reply echoes it, and wrote_ makes
    // PhysicalOutputs use it until the validity time runs out.
    if (request.param == command::kSetAllOutputs) {
        written_ =
            WordFromBytes(request.data[1], request.data[2], request.data[3], request.data[4]);
        lastWrite_ = now;
        wrote_ = true;
        Reply reply;
        reply.bytes = BytesFromWord(written_);
        return reply;
    }
    if (request.param == command::kRestart) {
        const std::array<std::uint8_t, 4> code{request.data[1], request.data[2], request.data[3],
                                               request.data[4]};
        if (code != command::kRestartCode) {
            return Refusal(modstatus::kWrongRestartCode);
        }
        Restart(now);
        return Reply{};
    }
    return Refusal(modstatus::kBadDataBytes); // CheckRequestForm lets no other Param by
}

void Module::Restart(Millis now) {
    // Communication items written since power-up take effect here, so the next frame must come at
    // the new address, rate, parity and protocol; RST is ORed in, keeping other bits.
    active_ = stored_;
    written_ = WordOf(stored_.InitialState);
    lastWrite_ = now;
    wrote_ = false;
    status_ |= statusbit::kRST;
}

std::uint32_t Module::PhysicalOutputs(Millis now) const {
    // Validity time 0 means the written word never expires. Example: validity 10 s, last write at
    // 5000 ms, now 15000 ms: 10 s have passed, so the initial state is shown.
    const bool expired =
        active_.ValidityTime > 0 && now - lastWrite_ >= std::chrono::seconds(active_.ValidityTime);
    const std::uint32_t logical = wrote_ && !expired ? written_ : WordOf(active_.InitialState);
    // Negation applies to either source: logical 0x000000FF with negation 0x0000000F gives
    // 0x000000F0.
    return logical ^ WordOf(active_.OutputNegation);
}

bool Module::FirmwareBelow300() const {
    const std::string& v = options_.firmware;
    // "d.dd": compare the three digits as a number, as the program does.
    int value = 0;
    // Index 1 holds the point and is skipped: "2.95" gives 295 and is below, "3.00" gives 300 and
    // is not; any non-digit counts as below.
    for (std::size_t i : {0u, 2u, 3u}) {
        if (v[i] < '0' || v[i] > '9') {
            return true;
        }
        value = value * 10 + (v[i] - '0');
    }
    return value < 300;
}

bool Module::TakeStoredChange() {
    return std::exchange(storedChanged_, false);
}

} // namespace ostrevan::sim
