// A module served a sequence of requests, most of them well-formed frames built from fields
// the input chooses (so that they pass the checksum and reach every command), the rest raw
// bytes. Every reply must be one whole frame of the request's protocol, the module must hear
// exactly the frames addressed to it on its line, and each command's outcome must agree with
// an independent model of the module's rules.
#include "module/Module.h"
#include "module/RequestForm.h"
#include "module/Responder.h"
#include "transaction/Commands.h"
#include "wire/FrameCodec.h"
#include "wire/FrameSplitter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <optional>

using namespace ostrevan::sim;
using namespace ostrevan::wire;
using ostrevan::ModuleConfig;
namespace command = ostrevan::command;

namespace {

// Every failed check aborts the process, which libFuzzer reports as a crash together with the
// input that caused it.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The module's items as a table of their own, the model the module is checked against.
std::optional<std::uint8_t> StoredItem(const ModuleConfig& config, std::uint8_t number,
                                       std::uint8_t* maximum) {
    // Each path sets *maximum before it returns, so callers may read it even when the item is
    // unknown; it is then 255.
    switch (number) {
    case 63:
        *maximum = 255;
        return config.Address;
    case 62:
        *maximum = 8;
        return config.BaudCode;
    case 60:
        *maximum = 2;
        return config.Parity;
    case 59:
        *maximum = 1;
        return config.Protocol;
    case 52:
        *maximum = 255;
        return config.ValidityTime;
    default:
        break;
    }
    *maximum = 255;
    // Items 32 to 43 form four groups of three, where offset 0 is InitialState and offset 2 is
    // OutputNegation, and offset 1 is no item. For example, 40 gives 8, so group 2 at offset 2 is
    // OutputNegation[2], while 39 gives offset 1 and so nullopt.
    if (number >= 32 && number < 44) {
        const int group = (number - 32) / 3;
        switch ((number - 32) % 3) {
        case 0:
            return config.InitialState[static_cast<std::size_t>(group)];
        case 2:
            return config.OutputNegation[static_cast<std::size_t>(group)];
        default:
            break;
        }
    }
    return std::nullopt;
}

// These are all thirteen numbers StoredItem knows: the five fixed items, the InitialState items
// 32, 35, 38 and 41, and the OutputNegation items 34, 37, 40 and 43.
constexpr std::array<std::uint8_t, 13> kItems{63, 62, 60, 59, 52, 32, 34, 35, 37, 38, 40, 41, 43};

std::uint8_t PickItem(FuzzedDataProvider& in) {
    // A choice below 224 (7 in 8) takes a known item from the table; the rest take any byte, which
    // mostly lands on unknown items.
    const auto choice = in.ConsumeIntegral<std::uint8_t>();
    return choice < 224 ? kItems[choice % kItems.size()] : in.ConsumeIntegral<std::uint8_t>();
}

// D2 and D3 (and D4, D5) agree most of the time, as the program sends them.
std::uint8_t Twin(FuzzedDataProvider& in, std::uint8_t value) {
    // One time in 16 the twin is an independent byte, so requests whose copies disagree reach the
    // form and malformed checks.
    return in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegral<std::uint8_t>() : value;
}

Request MakeRequest(FuzzedDataProvider& in, const Module& module) {
    Request request;
    // One time in 16 the address is any byte; otherwise it is the module's active address, so that
    // most requests are heard.
    request.address = in.ConsumeIntegralInRange(0, 15) == 0 ? in.ConsumeIntegral<std::uint8_t>()
                                                            : module.Active().Address;
    request.data[0] = in.ConsumeIntegral<std::uint8_t>();
    // Cases 1 and 2 both build item commands, so reads and writes get two chances in nine.
    switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
        request.command = command::kIdentify;
        request.param = in.ConsumeIntegralInRange<std::uint8_t>(0, 3);
        break;
    case 1:
    case 2: {
        request.command = in.ConsumeBool() ? command::kReadItem : command::kWriteItem;
        request.param = command::kItemParam;
        request.data[1] = PickItem(in);
        request.data[2] = Twin(in, request.data[1]);
        request.data[3] = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegral<std::uint8_t>()
                                                               : in.ConsumeIntegralInRange(0, 9);
        request.data[4] = Twin(in, request.data[3]);
        break;
    }
    case 3:
        request.command = command::kOutputs;
        request.param = command::kRestart;
        // Each byte of the restart code is twinned, so the code is mostly right and sometimes
        // differs in one or more bytes.
        for (std::size_t i = 0; i < 4; ++i) {
            request.data[i + 1] = Twin(in, command::kRestartCode[i]);
        }
        break;
    case 4:
        request.command = command::kOutputs;
        // One time in eight the parameter is any byte, which reaches the unknown-command answer
        // under kOutputs.
        request.param = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<std::uint8_t>()
                                                             : command::kSetAllOutputs;
        for (std::size_t i = 1; i < 5; ++i) {
            request.data[i] = in.ConsumeIntegral<std::uint8_t>();
        }
        break;
    case 5:
        request.command = command::kReadStatus;
        break;
    case 6:
        request.command = command::kClearStatus;
        break;
    // Cases 7 and 8 send any command and parameter with any data.
    default:
        request.command = in.ConsumeIntegral<std::uint8_t>();
        request.param = in.ConsumeIntegral<std::uint8_t>();
        for (std::size_t i = 1; i < 5; ++i) {
            request.data[i] = in.ConsumeIntegral<std::uint8_t>();
        }
        break;
    }
    return request;
}

// The reply bytes are exactly one frame of the protocol, with a good checksum.
void CheckReplyFrame(Protocol protocol, const std::vector<std::uint8_t>& bytes) {
    // An empty reply means the module stayed silent, and there is no frame to check.
    if (bytes.empty()) {
        return;
    }
    Require(CodecFor(protocol).checksumOk(bytes));
    // Splitting the reply as received checks that it holds exactly one frame with no bytes left
    // over.
    FrameSplitter splitter(Direction::Reply, {protocol});
    splitter.Feed(bytes);
    const auto frame = splitter.Next();
    Require(frame && frame->bytes == bytes && splitter.Pending() == 0);
}

// The bytes are read least significant first; for example, {1, 0, 0, 0x80} gives 0x80000001.
std::uint32_t Word(const std::array<std::uint8_t, 4>& bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// The status a module without faults answers `request` with, and what it changed.
void CheckOutcome(const Request& request, std::uint8_t status, const ModuleConfig& storedBefore,
                  const Module& module, Millis now, bool firmwareBelow300) {
    const std::uint8_t number = request.data[1];
    std::uint8_t maximum = 0;
    switch (request.command) {
    case command::kIdentify:
        // Identify succeeds exactly when its parameter is at most kIdentifyVersion.
        Require((status == modstatus::kOk) == (request.param <= command::kIdentifyVersion));
        break;
    case command::kReadItem: {
        const bool known = StoredItem(storedBefore, number, &maximum).has_value();
        // The checks run in a fixed order: a mismatched copy of the item number is malformed, then
        // an unknown item is refused, and only then comes success. The model judges against the
        // stored settings from before the request.
        Require(status == (request.data[2] != number ? modstatus::kMalformed
                           : !known                  ? modstatus::kUnknownItem
                                                     : modstatus::kOk));
        break;
    }
    case command::kWriteItem: {
        const std::uint8_t value = request.data[3];
        const bool known = StoredItem(storedBefore, number, &maximum).has_value();
        // The precedence is malformed, then unknown, then out of range, then not supported, and
        // only then OK. For example, item 62 with value 9 exceeds its maximum of 8 and is out of
        // range, and item 59 set to 1 is refused only on firmware below 3.00.
        const std::uint8_t expected =
            request.data[2] != number || request.data[4] != value ? modstatus::kMalformed
            : !known                                              ? modstatus::kUnknownItem
            : value > maximum                                     ? modstatus::kValueOutOfRange
            : number == 59 && value == 1 && firmwareBelow300      ? modstatus::kNotSupported
                                                                  : modstatus::kOk;
        Require(status == expected);
        // An accepted write must show its value in the stored settings, and any refusal must leave
        // the stored settings entirely unchanged.
        if (status == modstatus::kOk) {
            Require(StoredItem(module.Stored(), number, &maximum) == value);
        } else {
            Require(module.Stored() == storedBefore);
        }
        break;
    }
    case command::kOutputs:
        if (request.param == command::kRestart) {
            // Data bytes 1 to 4 must equal the restart code.
            const bool right = std::equal(command::kRestartCode.begin(),
                                          command::kRestartCode.end(), request.data.begin() + 1);
            Require(status == (right ? modstatus::kOk : modstatus::kWrongRestartCode));
            if (right) {
                // After a restart the active settings equal the stored ones, the RST status bit is
                // set, and the outputs are InitialState XOR OutputNegation.
                Require(module.Active() == module.Stored());
                Require((module.StatusRegister() & statusbit::kRST) != 0);
                Require(module.PhysicalOutputs(now) == (Word(module.Active().InitialState) ^
                                                        Word(module.Active().OutputNegation)));
            }
        } else if (request.param == command::kSetAllOutputs) {
            Require(status == modstatus::kOk);
            const std::uint32_t written =
                std::uint32_t{request.data[1]} | std::uint32_t{request.data[2]} << 8 |
                std::uint32_t{request.data[3]} << 16 | std::uint32_t{request.data[4]} << 24;
            Require(module.PhysicalOutputs(now) ==
                    (written ^ Word(module.Active().OutputNegation)));
        } else {
            // Under kOutputs, any parameter other than restart or set-all is refused as an unknown
            // command.
            Require(status == modstatus::kUnknownCommand);
        }
        break;
    case command::kReadStatus:
        Require(status == modstatus::kOk);
        break;
    case command::kClearStatus:
        Require(status == modstatus::kOk && module.StatusRegister() == 0);
        break;
    default:
        Require(status == modstatus::kUnknownCommand);
        break;
    }
}

Module MakeModule(FuzzedDataProvider& in) {
    ModuleOptions options;
    options.typeName = in.ConsumeBool() ? "QV-817A " : "QV-815A ";
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        options.firmware = "2.10";
        break;
    case 1:
        // Up to four arbitrary bytes, possibly fewer, test how the firmware string is read.
        options.firmware = in.ConsumeBytesAsString(4);
        break;
    default:
        options.firmware = "3.00";
        break;
    }
    ModuleConfig stored;
    stored.Address = in.ConsumeIntegral<std::uint8_t>();
    // The ranges reach past the write maximums (Parity 3 against a maximum of 2, Protocol 2
    // against 1), so stored settings may hold values a write would refuse.
    stored.BaudCode = in.ConsumeIntegralInRange<std::uint8_t>(0, kMaxBaudCode + 1);
    stored.Parity = in.ConsumeIntegralInRange<std::uint8_t>(0, 3);
    stored.Protocol = in.ConsumeIntegralInRange<std::uint8_t>(0, 2);
    stored.ValidityTime = in.ConsumeIntegralInRange<std::uint8_t>(0, 3);
    for (std::size_t i = 0; i < 4; ++i) {
        stored.InitialState[i] = in.ConsumeIntegral<std::uint8_t>();
        stored.OutputNegation[i] = in.ConsumeIntegral<std::uint8_t>();
    }
    std::optional<ModuleConfig> active;
    // One module in eight starts with active settings whose address and protocol differ from the
    // stored ones.
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        active = stored;
        active->Address = in.ConsumeIntegral<std::uint8_t>();
        active->Protocol = in.ConsumeIntegralInRange<std::uint8_t>(0, 1);
    }
    return Module(options, stored, Millis{0}, active);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Module module = MakeModule(in);
    // One command refused with a chosen status, every time it comes in the right form.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> forced;
    // One input in eight adds faults: a refusal rule for one command, and corrupted read-back for
    // one item. The read checks compare only the status.
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        forced.emplace(in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>());
        if (forced->second != 0) { // a refusal with status 0 is no rule a person can give
            module.Faults().refusals.Add(
                FaultRule{forced->first, std::nullopt, 0, false, forced->second});
        }
        module.Faults().corruptReadBack.insert(PickItem(in));
    }
    Millis now{0};
    while (in.remaining_bytes() > 0) {
        // Time moves forward by up to 70 000 ms between requests, and it is passed to
        // PhysicalOutputs in the checks.
        now += Millis{in.ConsumeIntegralInRange(0, 70'000)};
        const LineSettings active = module.ActiveLine();
        Frame frame;
        // One frame in 16 uses a chosen protocol rather than the active one.
        frame.protocol = in.ConsumeIntegralInRange(0, 15) == 0
                             ? (in.ConsumeBool() ? Protocol::ModbusRtu : Protocol::Torlink2)
                             : active.protocol;
        std::uint32_t baud = active.baud;
        LineParity parity = active.parity;
        // One time in 16 the speed and parity are redrawn, so the module may be on a different
        // line and not hear the frame.
        if (in.ConsumeIntegralInRange(0, 15) == 0) {
            baud = BaudFromCode(in.ConsumeIntegralInRange<std::uint8_t>(0, kMaxBaudCode));
            parity = static_cast<LineParity>(in.ConsumeIntegralInRange(0, 2));
        }
        // One frame in eight is raw bytes with no request, so only the reply-frame check applies
        // to it.
        const bool raw = in.ConsumeIntegralInRange(0, 7) == 0;
        std::optional<Request> request;
        if (raw) {
            frame.bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 24));
        } else {
            request = MakeRequest(in, module);
            frame.bytes =
                CodecFor(frame.protocol).buildRequest(*request, in.ConsumeIntegral<std::uint8_t>());
        }
        LineSettings line;
        line.protocol = frame.protocol;
        line.baud = baud;
        line.parity = parity;
        // Hearing, the stored settings and the firmware are all captured before Serve, because a
        // restart can replace the active settings that hearing depends on.
        const bool hears = request && module.Hears(line, request->address);
        const ModuleConfig storedBefore = module.Stored();
        const std::string firmware = module.Options().firmware;
        const Served served = Serve(module, frame, baud, parity, now);
        CheckReplyFrame(frame.protocol, served.bytes);
        if (!request) {
            continue;
        }
        Require(served.request == request);
        // A heard request gets a reply with bytes, and an unheard one gets neither.
        Require(served.reply.has_value() == hears && served.bytes.empty() != hears);
        if (!hears) {
            Require(module.Stored() == storedBefore);
            continue;
        }
        // A request out of its command's form is refused before any fault is looked at.
        const std::uint8_t form = CheckRequestForm(*request);
        // The form check's kUnknownCommand is no form error; the request goes on to the model,
        // which expects that status for it.
        if (form != modstatus::kOk && form != modstatus::kUnknownCommand) {
            Require(served.reply->status == form);
            Require(module.Stored() == storedBefore);
            // A refused form must also report no pending stored change.
            Require(!module.TakeStoredChange());
            continue;
        }
        // A forced refusal only pins the status; the rest of the module's state is not modelled on
        // this path.
        if (forced && forced->first == request->command && forced->second != 0) {
            Require(served.reply->status == forced->second);
            continue;
        }
        // Firmware reads as "d.dd": the digits at positions 0, 2 and 3 give a number, so "2.10"
        // gives 210, which is below 300, and "3.00" gives 300, which is not. Any non-digit there
        // also counts as below 300.
        const bool below300 =
            !(firmware[0] >= '0' && firmware[0] <= '9' && firmware[2] >= '0' &&
              firmware[2] <= '9' && firmware[3] >= '0' && firmware[3] <= '9') ||
            (firmware[0] - '0') * 100 + (firmware[2] - '0') * 10 + (firmware[3] - '0') < 300;
        CheckOutcome(*request, served.reply->status, storedBefore, module, now, below300);
        // TakeStoredChange reports true exactly when the stored settings differ from before the
        // request.
        Require(module.TakeStoredChange() == !(module.Stored() == storedBefore));
    }
    return 0;
}
